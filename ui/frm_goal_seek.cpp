/*
 * A goal-seek dialog. The user picks an output of the current document at one of its points, a
 * target, a parameter and a range; Solve asks ox::Seek for the parameter value that meets the
 * target, under a progress window, and shows the answer; Apply sets that value on a copy of the
 * document and hands it to the main window as one applied change. Load refills the three lists
 * from the current document and keeps the earlier choices where they still exist. Changing a
 * choice or editing a number forgets the solved result, so Apply only uses a value solved for what
 * is on screen. filling_ silences the change handlers while code fills or sets the lists.
 */
#include "ui/frm_goal_seek.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <exception>

#include "app/app_state.h"
#include "app/document_copy.h"
#include "app/sizing_page.h"
#include "model/cooling_system.h"
#include "model/parameters.h"
#include "numerics/error.h"
#include "numerics/numtext.h"
#include "numerics/platform.h"
#include "ui/frm_main.h"
#include "ui/numeric_field.h"
#include "ui/quiet_computation.h"

namespace oxui {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The current item's name as stored with it (the path or output name).
std::string Chosen(const QComboBox& list) { return list.currentData().toString().toStdString(); }

void SetNumber(NumericField& box, double value) { box.setText(Q(ox::ReadableNumber(value))); }

}  // namespace

frmGoalSeek::frmGoalSeek(frmMain& main, QWidget* parent) : QDialog(parent), main_(main) {
  setObjectName("frmGoalSeek");
  setWindowTitle("Goal Seek");
  cboOutput_ = new QComboBox(this);
  cboOutput_->setObjectName("cboOutput");
  cboPoint_ = new QComboBox(this);
  cboPoint_->setObjectName("cboPoint");
  cboParameter_ = new QComboBox(this);
  cboParameter_->setObjectName("cboParameter");
  // Only these two lists widen to their longest entry and show 25 rows; the point list keeps the
  // default size.
  for (QComboBox* list : {cboOutput_, cboParameter_}) {
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    list->setMaxVisibleItems(25);
  }
  txtTarget_ = new NumericField(this);
  txtTarget_->setObjectName("txtTarget");
  txtFrom_ = new NumericField(this);
  txtFrom_->setObjectName("txtFrom");
  txtTo_ = new NumericField(this);
  txtTo_->setObjectName("txtTo");
  lblOutputUnit_ = new QLabel(this);
  lblParameterUnit_ = new QLabel(this);
  lblCurrent_ = new QLabel(this);
  lblCurrent_->setObjectName("lblCurrent");
  lblAnswer_ = new QLabel(this);
  lblAnswer_->setObjectName("lblAnswer");
  lblAnswer_->setWordWrap(true);
  lblAnswer_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lblAnswer_->setMinimumHeight(60);
  lblAnswer_->setAlignment(Qt::AlignTop | Qt::AlignLeft);

  auto* grid = new QGridLayout;
  int row = 0;
  // The '&' gives each label an Alt shortcut that moves focus to its buddy field.
  auto* setLabel = new QLabel("&Set", this);
  setLabel->setBuddy(cboOutput_);
  grid->addWidget(setLabel, row, 0);
  grid->addWidget(cboOutput_, row, 1, 1, 3);
  auto* atLabel = new QLabel("a&t", this);
  atLabel->setBuddy(cboPoint_);
  grid->addWidget(atLabel, ++row, 0);
  grid->addWidget(cboPoint_, row, 1, 1, 3);
  auto* toLabel = new QLabel("t&o", this);
  toLabel->setBuddy(txtTarget_);
  grid->addWidget(toLabel, ++row, 0);
  grid->addWidget(txtTarget_, row, 1);
  grid->addWidget(lblOutputUnit_, row, 2);
  auto* byLabel = new QLabel("&by changing", this);
  byLabel->setBuddy(cboParameter_);
  grid->addWidget(byLabel, ++row, 0);
  grid->addWidget(cboParameter_, row, 1, 1, 3);
  grid->addWidget(lblCurrent_, ++row, 1, 1, 3);
  auto* withinLabel = new QLabel("&within", this);
  withinLabel->setBuddy(txtFrom_);
  grid->addWidget(withinLabel, ++row, 0);
  auto* range = new QHBoxLayout;
  range->addWidget(txtFrom_);
  range->addWidget(new QLabel("..", this));
  range->addWidget(txtTo_);
  range->addWidget(lblParameterUnit_);
  grid->addLayout(range, row, 1, 1, 3);
  grid->setColumnStretch(3, 1);

  cmdSolve_ = new QPushButton("Sol&ve", this);
  cmdSolve_->setObjectName("cmdSolve");
  // Enter in any field runs Solve.
  cmdSolve_->setDefault(true);
  cmdApply_ = new QPushButton("&Apply", this);
  cmdApply_->setObjectName("cmdApply");
  // Stays off until a Solve finds a value.
  cmdApply_->setEnabled(false);
  auto* close = new QPushButton("Close", this);
  close->setObjectName("cmdClose");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdSolve_);
  buttons->addWidget(cmdApply_);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(lblAnswer_, 1);
  layout->addLayout(buttons);

  connect(cmdSolve_, &QPushButton::clicked, this, [this] { Solve(); });
  connect(cmdApply_, &QPushButton::clicked, this, [this] { Apply(); });
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  connect(cboParameter_, &QComboBox::currentIndexChanged, this, [this] { ParameterChanged(); });
  connect(cboOutput_, &QComboBox::currentIndexChanged, this, [this] { OutputChanged(); });
  // The output name depends on the point (see OutputName), so a new point is handled like a new
  // output.
  connect(cboPoint_, &QComboBox::currentIndexChanged, this, [this] { OutputChanged(); });
  // textEdited fires only on typing, not on setText, so SetNumber filling a field does not trigger
  // Forget.
  for (NumericField* box : {txtTarget_, txtFrom_, txtTo_})
    connect(box, &QLineEdit::textEdited, this, [this] { Forget(); });
  resize(560, 330);
}

void frmGoalSeek::Load() {
  ox::CCoolingSystem* doc = ox::App().CurrentSystem.get();
  if (doc) {
    // Taken before clear(), which drops the current entries.
    const std::string output = Chosen(*cboOutput_), parameter = Chosen(*cboParameter_);
    const int point = cboPoint_->currentIndex();
    filling_ = true;
    cboOutput_->clear();
    cboPoint_->clear();
    cboParameter_->clear();
    for (const std::string& name : ox::DesignPointOutputs(*doc)) cboOutput_->addItem(Q(name), Q(name));
    for (const std::string& name : ox::OutputPoints(*doc)) cboPoint_->addItem(Q(name));
    for (const ox::ParameterInfo& p : ox::ListParameters(*doc)) cboParameter_->addItem(Q(p.path), Q(p.path));
    filling_ = false;
    // The first time: the first circuit's hottest coolant by the first matrix width.
    const bool kept = !output.empty() && ChooseOutput(output, point > 0 ? static_cast<std::size_t>(point) : 0);
    if (!kept) {
      int hottest = -1;
      for (int i = 0; i < cboOutput_->count() && hottest < 0; ++i)
        if (cboOutput_->itemData(i).toString().endsWith("/hottest_coolant")) hottest = i;
      // The first match wins; with no match, max(-1, 0) selects the first entry.
      cboOutput_->setCurrentIndex(std::max(hottest, 0));
      OutputChanged();
    }
    if (parameter.empty() || !ChooseParameter(parameter)) {
      int width = -1;
      for (int i = 0; i < cboParameter_->count() && width < 0; ++i)
        if (cboParameter_->itemData(i).toString().endsWith("/MatrixWidth")) width = i;
      cboParameter_->setCurrentIndex(std::max(width, 0));
      ParameterChanged();
    }
    ShowUnits();
  }
  // Without a document the lists keep their old contents; the dialog is still shown and brought to
  // the front.
  show();
  raise();
  activateWindow();
}

std::string frmGoalSeek::OutputName() const {
  ox::CCoolingSystem* doc = ox::App().CurrentSystem.get();
  const std::string output = Chosen(*cboOutput_);
  if (!doc || output.empty()) return output;
  // A negative index (empty point list) is clamped to point 0 before the output is named at that
  // point.
  return ox::OutputAtPoint(*doc, output, static_cast<std::size_t>(std::max(cboPoint_->currentIndex(), 0)));
}

std::string frmGoalSeek::ParameterName() const { return Chosen(*cboParameter_); }

bool frmGoalSeek::ChooseOutput(const std::string& output, std::size_t point) {
  const int at = cboOutput_->findData(Q(output));
  if (at < 0 || static_cast<int>(point) >= cboPoint_->count()) return false;
  // Both lists are set with the handlers silenced, then OutputChanged runs once on the complete
  // pair instead of on a half-set one.
  filling_ = true;
  cboOutput_->setCurrentIndex(at);
  cboPoint_->setCurrentIndex(static_cast<int>(point));
  filling_ = false;
  OutputChanged();
  return true;
}

bool frmGoalSeek::ChooseParameter(const std::string& parameter) {
  const int at = cboParameter_->findData(Q(parameter));
  if (at < 0) return false;
  filling_ = true;
  cboParameter_->setCurrentIndex(at);
  filling_ = false;
  ParameterChanged();
  return true;
}

void frmGoalSeek::ShowUnits() {
  ox::CCoolingSystem* doc = ox::App().CurrentSystem.get();
  // Cleared first so a lookup that throws leaves a blank label rather than a stale one.
  lblOutputUnit_->clear();
  lblParameterUnit_->clear();
  lblCurrent_->clear();
  if (!doc) return;
  try {
    lblOutputUnit_->setText(Q(ox::DisplayUnit(ox::OutputUnit(*doc, OutputName()))));
  } catch (const std::exception&) {
  }
  // A separate try, so an output that cannot be looked up still lets the parameter's unit and
  // present value show.
  try {
    const ox::ParameterInfo p = ox::GetParameter(*doc, ParameterName());
    lblParameterUnit_->setText(Q(ox::DisplayUnit(p.unit)));
    lblCurrent_->setText(Q("now " + ox::WithUnit(p.value, p.unit)));
  } catch (const std::exception&) {
  }
}

void frmGoalSeek::ParameterChanged() {
  if (filling_) return;
  Forget();
  ox::CCoolingSystem* doc = ox::App().CurrentSystem.get();
  if (!doc || ParameterName().empty()) return;
  try {
    // The range is rebuilt around the parameter's present value; if the lookup throws, the range
    // fields keep their previous text.
    const auto [from, to] = ox::SeekRangeAround(ox::GetParameter(*doc, ParameterName()).value);
    SetNumber(*txtFrom_, from);
    SetNumber(*txtTo_, to);
  } catch (const std::exception&) {
  }
  ShowUnits();
}

void frmGoalSeek::OutputChanged() {
  if (filling_) return;
  Forget();
  ox::CCoolingSystem* doc = ox::App().CurrentSystem.get();
  if (!doc || Chosen(*cboOutput_).empty()) return;
  const double target = ox::DefaultSeekTarget(*doc, OutputName());
  // A non-finite default target leaves the field empty for the user to fill; Solve then stops at
  // "Enter a number."
  if (std::isfinite(target))
    SetNumber(*txtTarget_, target);
  else
    txtTarget_->clear();
  ShowUnits();
}

void frmGoalSeek::Forget() {
  result_.reset();
  cmdApply_->setEnabled(false);
  lblAnswer_->clear();
}

bool frmGoalSeek::Solve() {
  Forget();
  ox::CCoolingSystem* doc = ox::App().CurrentSystem.get();
  if (!doc || ParameterName().empty() || Chosen(*cboOutput_).empty()) {
    ox::Platform().Beep();
    return false;
  }
  // The first field that is not a number gets focus with its text selected, so the user can retype
  // it at once.
  for (NumericField* box : {txtTarget_, txtFrom_, txtTo_})
    if (!box->IsNumber()) {
      lblAnswer_->setText("Enter a number.");
      box->setFocus();
      box->selectAll();
      return false;
    }
  ox::SeekQuestion q;
  q.parameter = ParameterName();
  q.output = OutputName();
  q.target = ox::ToNumber(txtTarget_->text().toStdString());
  q.from = ox::ToNumber(txtFrom_->text().toStdString());
  q.to = ox::ToNumber(txtTo_->text().toStdString());
  // Equal ends give the search no interval to work in.
  if (q.from == q.to) {
    lblAnswer_->setText("The range needs two different ends.");
    txtTo_->setFocus();
    return false;
  }
  ox::SeekResult result;
  try {
    // Both units are looked up inside the try, so a parameter or output the document no longer has
    // shows the error text instead of escaping.
    q.parameterUnit = ox::GetParameter(*doc, q.parameter).unit;
    q.outputUnit = ox::OutputUnit(*doc, q.output);
    // The progress window lives only in this block and closes before the answer is shown.
    QuietComputation quiet("Seeking the value...");
    result = ox::Seek(*doc, q.parameter, q.output, q.target, q.from, q.to,
                      [&quiet](double done) { return quiet.Progress(done); });
  } catch (const ox::OxError& e) {
    lblAnswer_->setText(Q(e.Description()));
    return false;
  } catch (const std::exception& e) {
    lblAnswer_->setText(Q(e.what()));
    return false;
  }
  // Every outcome gets its answer text, but only Found keeps the result and enables Apply.
  lblAnswer_->setText(Q(ox::SeekAnswerText(q, result)));
  if (result.outcome != ox::SeekResult::Outcome::Found) return false;
  result_ = result;
  // The parameter solved for is kept with the result, and Apply sets it rather than rereading the
  // list.
  solvedParameter_ = q.parameter;
  cmdApply_->setEnabled(true);
  return true;
}

bool frmGoalSeek::Apply() {
  ox::CCoolingSystem* doc = ox::App().CurrentSystem.get();
  if (!doc || !result_ || result_->outcome != ox::SeekResult::Outcome::Found) {
    ox::Platform().Beep();
    return false;
  }
  // The change goes into a copy, so the current document stays as it was when the setter throws or
  // the main window refuses the copy.
  std::unique_ptr<ox::CCoolingSystem> next = ox::CopyDocument(*doc);
  try {
    ox::SetParameter(*next, solvedParameter_, result_->value);
  } catch (const std::exception&) {
    ox::Platform().Beep();  // the document no longer has the parameter
    return false;
  }
  // On refusal, the result and the Apply button stay as they were, so Apply can be tried again.
  if (!main_.ApplyDocument(std::move(next), kGoalSeekStep)) return false;
  // Disabled so the same value is not applied twice; ShowUnits rereads the "now" value from the
  // current document.
  cmdApply_->setEnabled(false);
  ShowUnits();
  return true;
}

}  // namespace oxui
