/*
 * Builds the Options dialog and moves the options between ox::Options() and the controls through
 * an ox::OptionsPage. LoadPage fills the controls once every control exists. cmdOK_Click gathers
 * the page as typed and lets ox::StoreOptionsPage accept or refuse it. On acceptance the settings
 * are written and the dialog closes. Shown results are then solved again if a heat capacity
 * changed, or redrawn if only the speed unit changed. F1 and the Help button open the same help
 * topic.
 */
#include "ui/frm_options.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/help_topics.h"
#include "app/options.h"
#include "app/options_page.h"
#include "numerics/platform.h"
#include "ui/frm_main.h"
#include "ui/numeric_field.h"
#include "ui/output.h"

namespace oxui {

frmOptions::frmOptions(QWidget* parent) : QDialog(parent) {
  setObjectName("frmOptions");
  setWindowTitle("Options");
  auto* grid = new QGridLayout;

  auto* pressures = new QLabel("Model duct pressures in:", this);
  optPascals_ = new QRadioButton("&Pascals", this);
  optPascals_->setObjectName("optPascals");
  optCoefficients_ = new QRadioButton("&Coefficients", this);
  optCoefficients_->setObjectName("optCoefficients");
  // The button group is owned by the dialog and makes the two radio buttons exclusive.
  auto* group = new QButtonGroup(this);
  group->addButton(optPascals_);
  group->addButton(optCoefficients_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(optPascals_);
  buttons->addWidget(optCoefficients_);
  buttons->addStretch();
  grid->addWidget(pressures, 0, 0);
  grid->addLayout(buttons, 0, 1, 1, 2);

  auto* folderLabel = new QLabel("Project &folder:", this);  // Alt+P is Pascals
  txtDataPath_ = new QLineEdit(this);
  txtDataPath_->setObjectName("txtDataPath");
  txtDataPath_->setMinimumWidth(280);
  folderLabel->setBuddy(txtDataPath_);
  auto* browse = new QToolButton(this);
  browse->setObjectName("cmdBrowse");
  browse->setText("...");
  browse->setToolTip("Browse for folder");
  connect(browse, &QToolButton::clicked, this, &frmOptions::cmdBrowse_Click);
  grid->addWidget(folderLabel, 1, 0);
  grid->addWidget(txtDataPath_, 1, 1);
  grid->addWidget(browse, 1, 2);

  // Each entry carries the address of the member pointer it fills. One loop thus creates the three
  // boxes and stores each in its own field.
  struct Capacity {
    const char* caption;
    const char* name;
    QLineEdit** box;
  };
  // Rows 0 and 1 hold the pressures and the folder. The capacities take rows 2, 3 and 4, which
  // leaves row at 5 for the speed check box.
  int row = 2;
  for (const Capacity& c : {Capacity{"&Air specific heat capacity:", "txtCpAir", &txtCpAir_},
                            Capacity{"&Water specific heat capacity:", "txtCpWater", &txtCpWater_},
                            Capacity{"&Oil specific heat capacity:", "txtCpOil", &txtCpOil_}}) {
    auto* label = new QLabel(c.caption, this);
    // Red while the text is no number: OK would refuse it.
    *c.box = new NumericField(this);
    (*c.box)->setObjectName(c.name);
    (*c.box)->setMaximumWidth(100);
    label->setBuddy(*c.box);
    auto* units = new QHBoxLayout;
    units->addWidget(*c.box);
    units->addWidget(new QLabel("kJ/kg.C", this));
    units->addStretch();
    grid->addWidget(label, row, 0);
    grid->addLayout(units, row, 1, 1, 2);
    ++row;
  }

  chkSpeedInKmh_ = new QCheckBox("Show air speed in &km/h", this);
  chkSpeedInKmh_->setObjectName("chkSpeedInKmh");
  chkSpeedInKmh_->setToolTip("The chart, the table, the drawing and the printed pages; files and exports keep m/s");
  grid->addWidget(chkSpeedInKmh_, row, 1, 1, 2);

  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
  box->button(QDialogButtonBox::Ok)->setObjectName("cmdOK");
  box->button(QDialogButtonBox::Ok)->setText("OK");
  box->button(QDialogButtonBox::Cancel)->setObjectName("cmdCancel");
  box->button(QDialogButtonBox::Cancel)->setText("Cancel");
  box->button(QDialogButtonBox::Help)->setObjectName("cmdHelp");
  connect(box, &QDialogButtonBox::accepted, this, &frmOptions::cmdOK_Click);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(box, &QDialogButtonBox::helpRequested, this, &frmOptions::cmdHelp_Click);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(box);
  // Called last, once every control it fills has been created.
  LoadPage();
}

void frmOptions::LoadPage() {
  const ox::OptionsPage page = ox::OptionsPageFrom(ox::Options());
  optPascals_->setChecked(page.pascals);
  optCoefficients_->setChecked(!page.pascals);
  txtDataPath_->setText(QString::fromStdString(page.dataPath));
  txtCpAir_->setText(QString::fromStdString(page.cpAir));
  txtCpWater_->setText(QString::fromStdString(page.cpWater));
  txtCpOil_->setText(QString::fromStdString(page.cpOil));
  chkSpeedInKmh_->setChecked(page.speedInKmh);
}

void frmOptions::cmdOK_Click() {
  // The fields follow the OptionsPage order: pascals, data path, the three capacities as unparsed
  // text, then the speed flag. Checking the text is left to StoreOptionsPage.
  const ox::OptionsPage page{optPascals_->isChecked(), txtDataPath_->text().toStdString(),
                             txtCpAir_->text().toStdString(), txtCpWater_->text().toStdString(),
                             txtCpOil_->text().toStdString(), chkSpeedInKmh_->isChecked()};
  // A copy taken before the store, because StoreOptionsPage changes ox::Options() in place and the
  // two are compared afterwards.
  const ox::AppOptions before = ox::Options();
  // An empty answer means the page was accepted; any other text is the reason it was refused.
  const std::string refusal = ox::StoreOptionsPage(page, ox::Options());
  if (!refusal.empty()) {
    ox::Platform().MessageBox(refusal, ox::MsgIcon::Exclamation);
    return;  // the dialog stays open with the entry as typed
  }
  // Settings are written only after acceptance. The dialog is accepted before any solving, so it
  // closes first.
  ox::WriteSettings();
  accept();
  // The results shown were solved with the capacities as they were: solved again with the
  // new ones. Nothing shown, nothing to solve.
  const ox::AppOptions& after = ox::Options();
  // Compared by exact equality, so typing the same value again causes no new solve.
  const bool capacities =
      after.CpAir != before.CpAir || after.CpWater != before.CpWater || after.CpOil != before.CpOil;
  // When both a capacity and the speed unit changed, only the capacity branch runs.
  if (!ox::ResultsAvailable()) return;
  if (capacities) {
    // A reference compared with is solved with the same capacities as the document.
    if (frmMain* main = frmMain::Instance()) main->SolveReferenceAgain();
    RefreshOutput();
  }
  else if (after.SpeedInKmh != before.SpeedInKmh)
    ShowResults();  // the same results in the other unit
}

// The browser's heading comes from the stored folder, but it starts in the folder as typed. A
// cancelled or empty answer leaves the box as it was.
void frmOptions::cmdBrowse_Click() {
  const std::string current = ox::Options().DataPath;
  const auto chosen = ox::Platform().BrowseForFolder(ox::FolderBrowserHeading(current), txtDataPath_->text().toStdString());
  if (chosen && !chosen->empty()) txtDataPath_->setText(QString::fromStdString(*chosen));
}

void frmOptions::cmdHelp_Click() { ox::Platform().ShowHelp(ox::kHelpOptions); }

// Only an unmodified F1 is taken. Every other key, including Shift+F1, goes on to QDialog.
void frmOptions::keyPressEvent(QKeyEvent* event) {
  // F1 from whichever field has the focus.
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
    cmdHelp_Click();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace oxui
