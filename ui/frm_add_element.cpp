/*
 * Builds the Add Element dialog, with four radio options and OK and Cancel, and runs one choice
 * with it. Choose resets the options and restores the saved position. It then either hands the
 * shown dialog to the process-wide responder or runs the modal loop, saves the position and
 * returns selectedItem_. OK maps the checked option to its ox::kAdd value; Cancel, Escape and
 * closing set kAddNothing.
 */
#include "ui/frm_add_element.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/element_properties.h"
#include "ui/window_placement.h"

namespace oxui {
namespace {

constexpr const char* kPlacementSection = "Position";

// Function-local static created on first use. It is empty until SetResponder installs a function,
// and it is shared by every dialog.
frmAddElement::Responder& TheResponder() {
  static frmAddElement::Responder responder;
  return responder;
}

}  // namespace

frmAddElement::frmAddElement(QWidget* parent) : QDialog(parent) {
  setObjectName("frmAddElement");
  setWindowTitle("Add Element");
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  auto* layout = new QVBoxLayout(this);
  auto option = [this, layout](QRadioButton*& button, const char* name, const char* caption) {
    button = new QRadioButton(caption, this);
    button->setObjectName(name);
    layout->addWidget(button);
  };
  option(optHeatSource_, "optHeatSource", "&Heat source");
  option(optEngineBlock_, "optEngineBlock", "&Engine block");
  option(optDuctedHeatExchanger_, "optDuctedHeatExchanger", "&Ducted heat exchanger");
  option(optIntercooledHeatExchanger_, "optIntercooledHeatExchanger", "&Intercooled heat exchanger");
  // The buttons share one parent, so they are auto-exclusive, and checking this one unchecks the
  // others.
  optHeatSource_->setChecked(true);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  cmdOk_ = new QPushButton("OK", this);
  cmdOk_->setObjectName("cmdOk");
  cmdOk_->setDefault(true);
  cmdOk_->setAutoDefault(true);
  cmdCancel_ = new QPushButton("Cancel", this);
  cmdCancel_->setObjectName("cmdCancel");
  cmdCancel_->setAutoDefault(false);
  buttons->addWidget(cmdOk_);
  buttons->addWidget(cmdCancel_);
  layout->addSpacing(6);
  layout->addLayout(buttons);
  connect(cmdOk_, &QPushButton::clicked, this, &frmAddElement::cmdOk_Click);
  connect(cmdCancel_, &QPushButton::clicked, this, &frmAddElement::cmdCancel_Click);
  // Escape, like the title bar's close button, is Cancel.
  connect(this, &QDialog::rejected, this, [this] { selectedItem_ = ox::kAddNothing; });
  // The dialog is fixed at its layout's natural size.
  setFixedSize(sizeHint());
}

void frmAddElement::cmdOk_Click() {
  // The first option that is selected decides; with none selected the choice stays.
  if (optHeatSource_->isChecked()) selectedItem_ = ox::kAddHeatSource;
  else if (optEngineBlock_->isChecked()) selectedItem_ = ox::kAddEngineBlock;
  else if (optDuctedHeatExchanger_->isChecked()) selectedItem_ = ox::kAddDucted;
  else if (optIntercooledHeatExchanger_->isChecked()) selectedItem_ = ox::kAddIntercooled;
  accept();
}

void frmAddElement::cmdCancel_Click() {
  selectedItem_ = ox::kAddNothing;
  reject();
}

int16_t frmAddElement::Choose() {
  optHeatSource_->setChecked(true);
  optHeatSource_->setFocus();
  // Centred on the main window the first time, then where the user left it.
  RestorePlacement(*this, nullptr, kPlacementSection, "AddElementLeft", "AddElementTop");
  // With a responder the dialog is shown non-modally and the responder acts on it. If the dialog
  // is still visible afterwards, reject closes it, and the rejected handler sets kAddNothing.
  if (TheResponder()) {
    show();
    TheResponder()(*this);
    if (isVisible()) reject();
  } else {
    exec();
  }
  // The position is saved whether the user chose a kind or cancelled.
  SavePlacement(*this, kPlacementSection, "AddElementLeft", "AddElementTop");
  return selectedItem_;
}

int16_t frmAddElement::Ask(QWidget* owner) {
  // Without an owner, the active window becomes the parent; the dialog lives only for this call.
  frmAddElement dialog(owner ? owner : QApplication::activeWindow());
  return dialog.Choose();
}

frmAddElement::Responder frmAddElement::SetResponder(Responder responder) {
  // Returns the responder it replaces so that a caller can restore it; installing an empty
  // function brings back the modal loop.
  Responder previous = std::move(TheResponder());
  TheResponder() = std::move(responder);
  return previous;
}

}  // namespace oxui
