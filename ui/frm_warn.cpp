/*
 * Shows a modal warning window that lists validation problems and asks whether to go on anyway.
 * Load resets the answer to No, fills the texts, and then does one of two things: it hands the
 * shown window to a responder, or it runs the modal loop. Only the Yes button's handler sets
 * applyAnyway_ to true. One responder, held in a function-local static, is shared by every
 * frmWarn. SetResponder swaps it and returns the previous one so that a caller can put it back.
 */
#include "ui/frm_warn.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/qt_platform.h"
#include "version.h"

namespace oxui {
namespace {

// Created on first use and empty until set; an empty responder makes Load run the modal loop.
frmWarn::Responder& TheResponder() {
  static frmWarn::Responder responder;
  return responder;
}

}  // namespace

frmWarn::frmWarn(QWidget* parent) : QDialog(parent) {
  setObjectName("frmWarn");
  setWindowTitle(ox::kProductName);
  setModal(true);
  // No help button in the title bar; the close button stays and answers No.
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  auto* icon = new QLabel(this);
  icon->setObjectName("imgWarn");
  // The icon takes the style's message-box size, so it matches the platform's own warning boxes.
  const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(side, side));
  icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

  labTopText_ = new QLabel(this);
  labTopText_->setObjectName("labTopText");
  labTopText_->setWordWrap(true);
  txtReport_ = new QPlainTextEdit(this);
  txtReport_->setObjectName("txtReport");
  txtReport_->setReadOnly(true);
  // Long messages (a file's path, a list of fields) wrap within the window rather than
  // hiding behind a horizontal scroll bar; a path without spaces breaks where it must.
  txtReport_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  txtReport_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  txtReport_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  txtReport_->setTabChangesFocus(true);
  labBottomText_ = new QLabel(this);
  labBottomText_->setObjectName("labBottomText");
  labBottomText_->setWordWrap(true);

  cmdYes_ = new QPushButton("&Yes", this);
  cmdYes_->setObjectName("cmdYes");
  cmdNo_ = new QPushButton("&No", this);
  cmdNo_->setObjectName("cmdNo");
  // Enter does not apply data with known problems by accident.
  cmdYes_->setAutoDefault(false);
  cmdNo_->setDefault(true);
  // The flag is set before accept(), so it is already true when exec() or the responder returns to
  // Load.
  connect(cmdYes_, &QPushButton::clicked, this, [this] {
    applyAnyway_ = true;
    accept();
  });
  connect(cmdNo_, &QPushButton::clicked, this, [this] {
    applyAnyway_ = false;
    reject();
  });

  auto* text = new QVBoxLayout;
  text->addWidget(labTopText_);
  text->addWidget(txtReport_, 1);
  text->addWidget(labBottomText_);
  auto* top = new QHBoxLayout;
  top->addWidget(icon, 0, Qt::AlignTop);
  top->addLayout(text, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdYes_);
  buttons->addWidget(cmdNo_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(buttons);
  resize(480, 300);
}

bool frmWarn::Load(const QString& topText, const QString& bottomText, const QString& report) {
  // Reset on each question: Escape and the title bar's close button call reject() without touching
  // the flag, so a reused window would otherwise keep an earlier Yes.
  applyAnyway_ = false;
  setWindowTitle(ox::kProductName);
  labTopText_->setText(topText);
  labBottomText_->setText(bottomText);
  // The report lines up in columns where its messages do.
  QFont mono("Courier New", 8);
  mono.setStyleHint(QFont::TypeWriter);
  mono.setFixedPitch(true);
  txtReport_->setFont(mono);
  txtReport_->setPlainText(report);
  cmdNo_->setFocus();
  if (const Responder& respond = TheResponder()) {
    show();
    respond(*this);
    // A responder that clicked nothing leaves the window shown; rejecting it closes the window
    // with the answer still No.
    if (isVisible()) reject();
  } else {
    exec();
  }
  return applyAnyway_;
}

bool frmWarn::Load(const std::string& topText, const std::string& bottomText, const std::string& report) {
  return Load(MessageText(topText), MessageText(bottomText), MessageText(report));
}

bool frmWarn::Ask(QWidget* owner, const std::string& topText, const std::string& bottomText,
                  const std::string& report) {
  // The window lives only for this call; with no owner it is parented to DialogParent().
  frmWarn warn(owner ? owner : DialogParent());
  return warn.Load(topText, bottomText, report);
}

frmWarn::Responder frmWarn::SetResponder(Responder responder) {
  // The previous responder is returned so that a test can restore it when it is done.
  Responder previous = std::move(TheResponder());
  TheResponder() = std::move(responder);
  return previous;
}

}  // namespace oxui
