/*
 * Varies one or two parameters of the current document over a range, solves every variant and
 * shows the chosen outputs as lines (one parameter) or as a contour (two), with a table of all
 * variants below. Load fills the parameter, output and point lists from the current document and
 * restores earlier choices where they still exist. Solve plans and runs the study, works out each
 * output's limit line and only then stores table_, axes_ and limits_, which FillTable, DrawCharts,
 * UseVariant, CopyTable and the exports all read. UseVariant copies the document, sets the
 * selected variant's values and hands the copy to frmMain::ApplyDocument. filling_ stops the
 * change handlers from reacting while combo boxes are refilled.
 */
#include "ui/frm_study.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <qcustomplot.h>

#include "app/app_state.h"
#include "app/document_copy.h"
#include "app/failure_report.h"
#include "app/sizing_page.h"
#include "model/cooling_system.h"
#include "model/parameters.h"
#include "numerics/error.h"
#include "numerics/numtext.h"
#include "numerics/platform.h"
#include "ui/frm_main.h"
#include "ui/numeric_field.h"
#include "ui/quiet_computation.h"
#include "ui/range_chart.h"
#include "ui/report.h"

namespace oxui {

namespace {

// Stands in for a point with no value: a failed variant in the line chart, or a variant whose
// output has no limit.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// More variants than this are a slip of the keyboard, not a study for a window.
constexpr std::size_t kMaxVariants = 250000;
// Upper end of each axis's Steps spin box, which runs from 0 to this.
constexpr int kMaxSteps = 1000;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Line colours of the outputs, as told apart on white.
QColor LineColour(std::size_t k) {
  // Colours repeat once there are more outputs than entries: for k = 9 the index is 9 % 8 = 1, the
  // second colour.
  static const QColor colours[] = {QColor(31, 119, 180), QColor(214, 39, 40),  QColor(44, 160, 44),
                                   QColor(148, 103, 189), QColor(255, 127, 14), QColor(140, 86, 75),
                                   QColor(227, 119, 194), QColor(127, 127, 127)};
  return colours[k % std::size(colours)];
}

// Appends the displayed unit in brackets, or gives the name alone when the unit displays as
// nothing: name "Width" with unit shown as "mm" gives "Width [mm]".
QString Label(const std::string& name, const std::string& unit) {
  const std::string shown = ox::DisplayUnit(unit);
  return Q(shown.empty() ? name : name + " [" + shown + "]");
}

}  // namespace

// Lays out the two axis rows on top, the outputs list beside a stack holding both charts, the
// variants table under a vertical splitter, and the status line with the buttons at the bottom.
frmStudy::frmStudy(frmMain& main, QWidget* parent) : QDialog(parent), main_(main) {
  setObjectName("frmStudy");
  setWindowTitle("Study");
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);

  auto* axes = new QGridLayout;
  axes->addWidget(new QLabel("Parameter", this), 0, 1);
  axes->addWidget(new QLabel("From", this), 0, 2);
  axes->addWidget(new QLabel("To", this), 0, 3);
  axes->addWidget(new QLabel("Steps", this), 0, 5);
  // Grid row 0 holds the headings, so the axes take rows 1 and 2; column 4 shows the unit and has
  // no heading.
  BuildAxisRow(0, *axes, 1);
  BuildAxisRow(1, *axes, 2);
  axes->setColumnStretch(1, 1);

  lstOutputs_ = new QListWidget(this);
  lstOutputs_->setObjectName("lstOutputs");
  lstOutputs_->setMinimumWidth(280);
  cboPoint_ = new QComboBox(this);
  cboPoint_->setObjectName("cboPoint");
  cboChartOutput_ = new QComboBox(this);
  cboChartOutput_->setObjectName("cboChartOutput");
  auto* outputs = new QVBoxLayout;
  auto* outputsLabel = new QLabel("&Outputs:", this);
  outputsLabel->setBuddy(lstOutputs_);
  outputs->addWidget(outputsLabel);
  outputs->addWidget(lstOutputs_, 1);
  auto* pointLabel = new QLabel("a&t:", this);
  pointLabel->setBuddy(cboPoint_);
  outputs->addWidget(pointLabel);
  outputs->addWidget(cboPoint_);
  auto* chartLabel = new QLabel("Co&ntour of:", this);
  chartLabel->setBuddy(cboChartOutput_);
  outputs->addWidget(chartLabel);
  outputs->addWidget(cboChartOutput_);

  // Both charts live in one stack; DrawCharts picks the page and ShowsContour reads it back.
  charts_ = new QStackedWidget(this);
  chtLines_ = new QCustomPlot(charts_);
  chtLines_->setObjectName("chtStudyLines");
  chtLines_->legend->setVisible(true);
  chtLines_->legend->setFont(QFont("Arial", 8));
  chtContour_ = new RangeChart(charts_);
  chtContour_->setObjectName("chtStudyContour");
  charts_->addWidget(chtLines_);
  charts_->addWidget(chtContour_);
  charts_->setMinimumSize(420, 300);

  tblVariants_ = new QTableWidget(this);
  tblVariants_->setObjectName("tblVariants");
  // Read-only, whole rows and one at a time, so UseVariant can take the row of the first selected
  // item as the variant.
  tblVariants_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tblVariants_->setSelectionBehavior(QAbstractItemView::SelectRows);
  tblVariants_->setSelectionMode(QAbstractItemView::SingleSelection);
  tblVariants_->verticalHeader()->setVisible(false);

  auto* upper = new QWidget(this);
  auto* upperLayout = new QHBoxLayout(upper);
  upperLayout->setContentsMargins(0, 0, 0, 0);
  upperLayout->addLayout(outputs);
  upperLayout->addWidget(charts_, 1);
  auto* split = new QSplitter(Qt::Vertical, this);
  split->addWidget(upper);
  split->addWidget(tblVariants_);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);

  lblStatus_ = new QLabel(this);
  lblStatus_->setObjectName("lblStatus");
  lblStatus_->setWordWrap(true);
  cmdSolve_ = new QPushButton("Sol&ve", this);
  cmdSolve_->setObjectName("cmdSolve");
  cmdSolve_->setDefault(true);
  cmdUse_ = new QPushButton("&Use this variant", this);
  cmdUse_->setObjectName("cmdUseVariant");
  cmdCopy_ = new QPushButton("Cop&y", this);
  cmdCopy_->setObjectName("cmdCopy");
  cmdCsv_ = new QPushButton("Export &CSV...", this);
  cmdCsv_->setObjectName("cmdExportCsv");
  cmdJson_ = new QPushButton("Export &JSON...", this);
  cmdJson_->setObjectName("cmdExportJson");
  auto* close = new QPushButton("Close", this);
  close->setObjectName("cmdClose");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(lblStatus_, 1);
  for (QPushButton* b : {cmdSolve_, cmdUse_, cmdCopy_, cmdCsv_, cmdJson_, close}) buttons->addWidget(b);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(axes);
  layout->addWidget(split, 1);
  layout->addLayout(buttons);

  connect(cmdSolve_, &QPushButton::clicked, this, [this] { Solve(); });
  connect(cmdUse_, &QPushButton::clicked, this, [this] { UseVariant(); });
  connect(cmdCopy_, &QPushButton::clicked, this, [this] { CopyTable(); });
  connect(cmdCsv_, &QPushButton::clicked, this, [this] { Export(ox::cli::StudyFormat::Csv); });
  connect(cmdJson_, &QPushButton::clicked, this, [this] { Export(ox::cli::StudyFormat::Json); });
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  // Solve refills this combo under filling_ and draws once itself, so the refill does not trigger
  // a redraw for each item.
  connect(cboChartOutput_, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_) DrawCharts();
  });
  // The Use button depends on a row being selected.
  connect(tblVariants_, &QTableWidget::itemSelectionChanged, this, [this] { EnableCommands(); });
  // No study yet, so Use, Copy and both exports start disabled.
  EnableCommands();
  resize(1000, 700);
}

// The first axis is always on and only labelled "Vary"; the second gets a checkbox, and its fields
// start disabled and follow that box. r.on stays null for the first axis, which Solve relies on to
// always include it.
void frmStudy::BuildAxisRow(int axis, QGridLayout& grid, int row) {
  AxisRow& r = rows_[axis];
  const QString n = QString::number(axis + 1);
  if (axis == 0) {
    grid.addWidget(new QLabel("Vary", this), row, 0);
  } else {
    r.on = new QCheckBox("&and", this);
    r.on->setObjectName("chkSecond");
    grid.addWidget(r.on, row, 0);
  }
  r.parameter = new QComboBox(this);
  r.parameter->setObjectName("cboParameter" + n);
  r.parameter->setMaxVisibleItems(25);
  r.from = new NumericField(this);
  r.from->setObjectName("txtFrom" + n);
  r.to = new NumericField(this);
  r.to->setObjectName("txtTo" + n);
  r.unit = new QLabel(this);
  r.steps = new QSpinBox(this);
  r.steps->setObjectName("spnSteps" + n);
  r.steps->setRange(0, kMaxSteps);
  // Default steps: 10 for the first axis, 4 for the second.
  r.steps->setValue(axis == 0 ? 10 : 4);
  grid.addWidget(r.parameter, row, 1);
  grid.addWidget(r.from, row, 2);
  grid.addWidget(r.to, row, 3);
  grid.addWidget(r.unit, row, 4);
  grid.addWidget(r.steps, row, 5);
  connect(r.parameter, &QComboBox::currentIndexChanged, this, [this, axis] { ParameterChanged(axis); });
  if (r.on) {
    // The contour output combo is enabled by EnableCommands partly on this checkbox, so every
    // toggle re-evaluates it.
    connect(r.on, &QCheckBox::toggled, this, [this] { EnableCommands(); });
    for (QWidget* w : std::initializer_list<QWidget*>{r.parameter, r.from, r.to, r.steps}) w->setEnabled(false);
    connect(r.on, &QCheckBox::toggled, this, [&r](bool on) {
      for (QWidget* w : std::initializer_list<QWidget*>{r.parameter, r.from, r.to, r.steps}) w->setEnabled(on);
    });
  }
}

// Without a document the window is only shown. With one, the lists are rebuilt under filling_, so
// ParameterChanged ignores the clears and additions, and the earlier choices are restored
// afterwards. The window is shown modelessly and brought to the front.
void frmStudy::Load() {
  ox::CCoolingSystem* doc = ox::App().CurrentSystem.get();
  if (doc) {
    filling_ = true;
    // The current parameter paths are saved before each combo is cleared, so they can be chosen
    // again if the new document still lists them.
    std::string kept[2];
    for (int a = 0; a < 2; ++a) {
      kept[a] = rows_[a].parameter->currentData().toString().toStdString();
      rows_[a].parameter->clear();
      for (const ox::ParameterInfo& p : ox::ListParameters(*doc)) rows_[a].parameter->addItem(Q(p.path), Q(p.path));
    }
    // Read before the outputs list is cleared, together with the point index.
    std::vector<std::string> checked = ChosenOutputs();
    const int point = cboPoint_->currentIndex();
    lstOutputs_->clear();
    for (const std::string& name : ox::DesignPointOutputs(*doc)) {
      auto* item = new QListWidgetItem(Q(name), lstOutputs_);
      item->setData(Qt::UserRole, Q(name));
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Unchecked);
    }
    cboPoint_->clear();
    for (const std::string& name : ox::OutputPoints(*doc)) cboPoint_->addItem(Q(name));
    // Turned off before choosing, so that the choice below reaches ParameterChanged and fills the
    // range boxes.
    filling_ = false;
    // The first time: the first matrix width by the air temperature, for the hottest coolant.
    auto choose = [&](int axis, const std::string& name, const char* fallback) {
      // A kept parameter is reselected through ChooseParameter, which also resets the From and To
      // boxes around the parameter's current value. Otherwise the first path ending in the
      // fallback is taken, and failing that, index 0 (max(-1, 0)).
      if (!name.empty() && ChooseParameter(axis, name)) return;
      QComboBox& list = *rows_[axis].parameter;
      int at = -1;
      for (int i = 0; i < list.count() && at < 0; ++i)
        if (list.itemData(i).toString().endsWith(fallback)) at = i;
      list.setCurrentIndex(std::max(at, 0));
      ParameterChanged(axis);
    };
    choose(0, kept[0], "/MatrixWidth");
    choose(1, kept[1], "Environment/AirTemperature");
    // When there were no earlier outputs, or not all of them can be checked again at the old
    // point, falls back to the first output ending in "/hottest_coolant", or else to the first
    // listed output.
    if (checked.empty() || !ChooseOutputs(checked, point > 0 ? static_cast<std::size_t>(point) : 0)) {
      std::vector<std::string> firsts;
      for (int i = 0; i < lstOutputs_->count() && firsts.empty(); ++i) {
        const std::string name = lstOutputs_->item(i)->data(Qt::UserRole).toString().toStdString();
        // 16 is the length of "/hottest_coolant"; the name must be longer than that suffix to
        // match.
        if (name.size() > 16 && name.compare(name.size() - 16, 16, "/hottest_coolant") == 0) firsts.push_back(name);
      }
      if (firsts.empty() && lstOutputs_->count() > 0)
        firsts.push_back(lstOutputs_->item(0)->data(Qt::UserRole).toString().toStdString());
      ChooseOutputs(firsts);
    }
  }
  show();
  raise();
  activateWindow();
}

// Finds the parameter by the path stored as item data. False leaves the combo as it was; true also
// resets the range boxes through ParameterChanged.
bool frmStudy::ChooseParameter(int axis, const std::string& parameter) {
  QComboBox& list = *rows_[axis].parameter;
  const int at = list.findData(Q(parameter));
  if (at < 0) return false;
  list.setCurrentIndex(at);
  ParameterChanged(axis);
  return true;
}

// Writes an axis's range and steps directly; the spin box clamps steps to 0..kMaxSteps.
void frmStudy::SetAxis(int axis, double from, double to, int steps) {
  rows_[axis].from->setText(Q(ox::FormatGeneral(from)));
  rows_[axis].to->setText(Q(ox::FormatGeneral(to)));
  rows_[axis].steps->setValue(steps);
}

// Only the second row has a checkbox, so this always addresses row 1.
void frmStudy::SetSecondParameter(bool on) { rows_[1].on->setChecked(on); }

// All or nothing: every name must be listed and the point must exist before any check state
// changes. After that, exactly the given names are checked and all others cleared. An empty list
// passes the test and unchecks everything.
bool frmStudy::ChooseOutputs(const std::vector<std::string>& outputs, std::size_t point) {
  bool all = true;
  for (const std::string& name : outputs) {
    bool listed = false;
    for (int i = 0; i < lstOutputs_->count(); ++i)
      if (lstOutputs_->item(i)->data(Qt::UserRole).toString().toStdString() == name) listed = true;
    all = all && listed;
  }
  // With an empty point combo, every point index fails here.
  if (!all || static_cast<int>(point) >= cboPoint_->count()) return false;
  for (int i = 0; i < lstOutputs_->count(); ++i) {
    QListWidgetItem* item = lstOutputs_->item(i);
    const std::string name = item->data(Qt::UserRole).toString().toStdString();
    item->setCheckState(std::find(outputs.begin(), outputs.end(), name) != outputs.end() ? Qt::Checked : Qt::Unchecked);
  }
  cboPoint_->setCurrentIndex(static_cast<int>(point));
  return true;
}

// The combo's items are the output names of the last solved study, so this is false until Solve
// has run.
bool frmStudy::ChooseChartOutput(const std::string& output) {
  const int at = cboChartOutput_->findData(Q(output));
  if (at < 0) return false;
  cboChartOutput_->setCurrentIndex(at);
  DrawCharts();
  return true;
}

// Each checked output is resolved to the selected point through OutputAtPoint; without a document
// the bare names are returned. An empty point combo (index -1) counts as point 0.
std::vector<std::string> frmStudy::ChosenOutputs() const {
  std::vector<std::string> names;
  ox::CCoolingSystem* doc = ox::App().CurrentSystem.get();
  const std::size_t point = static_cast<std::size_t>(std::max(cboPoint_->currentIndex(), 0));
  for (int i = 0; i < lstOutputs_->count(); ++i) {
    const QListWidgetItem* item = lstOutputs_->item(i);
    if (item->checkState() != Qt::Checked) continue;
    const std::string name = item->data(Qt::UserRole).toString().toStdString();
    names.push_back(doc ? ox::OutputAtPoint(*doc, name, point) : name);
  }
  return names;
}

// Proposes a range around the parameter's current value and shows its unit. A positive value of 20
// gives From 15 and To 30; zero or a negative value takes SeekRangeAround's range instead. A path
// the document rejects leaves the boxes as they were.
void frmStudy::ParameterChanged(int axis) {
  if (filling_) return;
  ox::CCoolingSystem* doc = ox::App().CurrentSystem.get();
  AxisRow& r = rows_[axis];
  const std::string path = r.parameter->currentData().toString().toStdString();
  if (!doc || path.empty()) return;
  try {
    const ox::ParameterInfo p = ox::GetParameter(*doc, path);
    const auto [from, to] = ox::SeekRangeAround(p.value);
    // Around the current value: three quarters to one and a half times it.
    const double lo = p.value > 0 ? p.value * 0.75 : from, hi = p.value > 0 ? p.value * 1.5 : to;
    r.from->setText(Q(ox::ReadableNumber(lo)));
    r.to->setText(Q(ox::ReadableNumber(hi)));
    r.unit->setText(Q(ox::DisplayUnit(p.unit)));
  } catch (const std::exception&) {
  }
}

bool frmStudy::ShowsContour() const { return charts_->currentWidget() == chtContour_; }

// Use needs results and a selected row; Copy and the exports need at least one variant. The
// contour output applies when the second axis is checked or when the last study had two
// parameters.
void frmStudy::EnableCommands() {
  const bool results = table_.has_value() && !table_->variants.empty();
  cmdUse_->setEnabled(results && !tblVariants_->selectedItems().isEmpty());
  for (QPushButton* b : {cmdCopy_, cmdCsv_, cmdJson_}) b->setEnabled(results);
  cboChartOutput_->setEnabled(rows_[1].on->isChecked() || (table_ && table_->parameters.size() == 2));
}

// Checks run in this order: a document, numbers in the enabled axes, at least one output, then the
// variant cap. Nothing is stored until planning, solving and the limit lines all succeed, so an
// error or a cancel leaves the previous results and charts in place.
bool frmStudy::Solve() {
  ox::CCoolingSystem* doc = ox::App().CurrentSystem.get();
  if (!doc) {
    ox::Platform().Beep();
    return false;
  }
  std::vector<ox::StudyAxis> axes;
  for (int a = 0; a < 2; ++a) {
    const AxisRow& r = rows_[a];
    // The first row has no checkbox and is always taken; an unchecked second row is left out.
    if (r.on && !r.on->isChecked()) continue;
    // The first box that does not hold a number gets the focus with its text selected, so the user
    // can retype it at once.
    for (NumericField* box : {r.from, r.to})
      if (!box->IsNumber()) {
        lblStatus_->setText("Enter a number.");
        box->setFocus();
        box->selectAll();
        return false;
      }
    ox::StudyAxis axis;
    axis.parameter = r.parameter->currentData().toString().toStdString();
    axis.from = ox::ToNumber(r.from->text().toStdString());
    axis.to = ox::ToNumber(r.to->text().toStdString());
    axis.steps = r.steps->value();
    axes.push_back(axis);
  }
  const std::vector<std::string> outputs = ChosenOutputs();
  if (outputs.empty()) {
    lblStatus_->setText("Choose the outputs to show.");
    return false;
  }
  // Checked before any planning or solving is done.
  if (ox::VariantCount(axes) > kMaxVariants) {
    lblStatus_->setText(Q("More than " + std::to_string(kMaxVariants) + " variants: take fewer steps."));
    return false;
  }
  ox::StudyTable table;
  std::vector<LimitLine> limits;
  try {
    table = ox::PlanStudy(*doc, axes, outputs);
    // Every variant index, 0 to n-1, is solved in this one run.
    std::vector<std::size_t> indices(table.variantCount);
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = i;
    QuietComputation quiet("Solving the variants...");
    // The progress callback returns whatever quiet.Progress returns; a false result from RunStudy
    // is reported as a cancel.
    if (!ox::RunStudy(*doc, axes, table, indices, 0, [&quiet](double done) { return quiet.Progress(done); })) {
      lblStatus_->setText("Cancelled.");
      return false;
    }
    // Builds one LimitLine per output, with one value per variant (NaN where that variant has no
    // limit). The first variant that has a limit sets the line's direction and label.
    for (const std::string& output : table.outputs) {
      LimitLine line;
      for (const ox::StudyVariant& v : table.variants) {
        const auto limit = ox::LimitOfOutput(*doc, output, table.parameters, v.parameters);
        line.values.push_back(limit ? limit->value : kNaN);
        if (limit && !line.any) {
          line.any = true;
          line.aboveIsBeyond = limit->aboveIsBeyond;
          line.label = limit->label;
        }
      }
      limits.push_back(std::move(line));
    }
  } catch (const ox::OxError& e) {
    lblStatus_->setText(Q(e.Description()));
    return false;
  } catch (const std::exception& e) {
    lblStatus_->setText(Q(e.what()));
    return false;
  }
  // Commit point: the table, the axes and the limits are replaced together.
  table_ = std::move(table);
  axes_ = axes;
  limits_ = std::move(limits);
  std::size_t failed = 0;
  for (const ox::StudyVariant& v : table_->variants) failed += v.failed ? 1 : 0;
  // Reports, for example, "44 variants, 3 without a solution"; the second part appears only when
  // something failed.
  lblStatus_->setText(Q(std::to_string(table_->variants.size()) + " variants" +
                        (failed ? ", " + std::to_string(failed) + " without a solution" : std::string())));
  // Keeps the previously charted output if the new study still has it, otherwise selects the first
  // output.
  filling_ = true;
  const QString chart = cboChartOutput_->currentData().toString();
  cboChartOutput_->clear();
  for (const std::string& name : table_->outputs) cboChartOutput_->addItem(Q(name), Q(name));
  const int at = cboChartOutput_->findData(chart);
  cboChartOutput_->setCurrentIndex(std::max(at, 0));
  filling_ = false;
  FillTable();
  DrawCharts();
  EnableCommands();
  return true;
}

// Columns are the variant number, then the parameters, then the outputs. Each cell also stores its
// number under UserRole, and cells of failed variants are drawn in orange. clear() removes the old
// items and headers before the new ones are set.
void frmStudy::FillTable() {
  tblVariants_->clear();
  if (!table_) return;
  const ox::StudyTable& t = *table_;
  QStringList header{"Variant"};
  for (std::size_t p = 0; p < t.parameters.size(); ++p) header << Label(t.parameters[p], t.parameterUnits[p]);
  for (std::size_t o = 0; o < t.outputs.size(); ++o) header << Label(t.outputs[o], t.outputUnits[o]);
  tblVariants_->setColumnCount(static_cast<int>(header.size()));
  tblVariants_->setHorizontalHeaderLabels(header);
  tblVariants_->setRowCount(static_cast<int>(t.variants.size()));
  const QColor failed(215, 110, 0);
  for (int r = 0; r < tblVariants_->rowCount(); ++r) {
    const ox::StudyVariant& v = t.variants[static_cast<std::size_t>(r)];
    int c = 0;
    auto cell = [&](const QString& text, double value) {
      auto* item = new QTableWidgetItem(text);
      item->setData(Qt::UserRole, value);
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      if (v.failed) item->setForeground(failed);
      tblVariants_->setItem(r, c++, item);
    };
    cell(QString::number(v.index), static_cast<double>(v.index));
    for (double value : v.parameters) cell(Q(ox::ReadableNumber(value)), value);
    for (double value : v.outputs) cell(Q(ox::ReadableNumber(value)), value);
  }
  tblVariants_->resizeColumnsToContents();
}

// Chooses by the solved table's parameter count, not by the checkbox.
void frmStudy::DrawCharts() {
  if (!table_) return;
  if (table_->parameters.size() == 2) {
    charts_->setCurrentWidget(chtContour_);
    DrawContour();
  } else {
    charts_->setCurrentWidget(chtLines_);
    DrawLines();
  }
}

// The x values are the first parameter of each variant. There is one graph per output, with NaN
// for failed variants. Each distinct limit gets one dashed dark-red line, counted in limitGraphs_.
// The y label lists the distinct units in the order they first appear.
void frmStudy::DrawLines() {
  QCustomPlot& plot = *chtLines_;
  plot.clearGraphs();
  limitGraphs_ = 0;
  const ox::StudyTable& t = *table_;
  QVector<double> x;
  for (const ox::StudyVariant& v : t.variants) x.push_back(v.parameters[0]);
  std::vector<std::string> units;
  for (std::size_t o = 0; o < t.outputs.size(); ++o) {
    QVector<double> y;
    for (const ox::StudyVariant& v : t.variants) y.push_back(v.failed ? kNaN : v.outputs[o]);
    QCPGraph* graph = plot.addGraph();
    graph->setName(Label(t.outputs[o], t.outputUnits[o]));
    graph->setPen(QPen(LineColour(o), 2));
    graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 5));
    graph->setData(x, y, true);
    if (std::find(units.begin(), units.end(), t.outputUnits[o]) == units.end()) units.push_back(t.outputUnits[o]);
    const LimitLine& limit = limits_[o];
    // Outputs held against the same limit share one line.
    bool drawn = false;
    // A limit counts as already drawn when an earlier output has the same label and exactly the
    // same values.
    for (std::size_t k = 0; k < o; ++k)
      drawn = drawn || (limits_[k].any && limits_[k].label == limit.label && limits_[k].values == limit.values);
    if (!limit.any || drawn) continue;
    QCPGraph* line = plot.addGraph();
    line->setName(Q(limit.label));
    line->setPen(QPen(QColor(150, 0, 0), 2, Qt::DashLine));
    line->setData(x, QVector<double>(limit.values.begin(), limit.values.end()), true);
    ++limitGraphs_;
  }
  plot.xAxis->setLabel(Label(t.parameters[0], t.parameterUnits[0]));
  std::string yLabel;
  for (const std::string& unit : units) yLabel += (yLabel.empty() ? "" : ", ") + ox::DisplayUnit(unit);
  plot.yAxis->setLabel(Q(yLabel));
  plot.rescaleAxes();
  // Some room above and below the lines.
  const QCPRange y = plot.yAxis->range();
  // Pads by 5% of the span: a range of 10 to 30 becomes 9 to 31. A span of zero pads by 1 so the
  // axis range is not empty.
  const double pad = y.size() > 0 ? y.size() * 0.05 : 1;
  plot.yAxis->setRange(y.lower - pad, y.upper + pad);
  plot.replot();
}

// Variants are ordered with the second parameter varying fastest, k = i * ny + j: with ny = 5, i =
// 2 and j = 3 give k = 13. The grid's origin and spacing come from the first and last values of
// each axis.
void frmStudy::DrawContour() {
  RangeChart& chart = *chtContour_;
  const ox::StudyTable& t = *table_;
  const std::size_t o = static_cast<std::size_t>(std::max(cboChartOutput_->currentIndex(), 0));
  if (o >= t.outputs.size()) return;
  const std::size_t nx = t.values[0].size(), ny = t.values[1].size();
  // The chart's axes run upwards: a range given from high to low is turned round.
  const bool flipX = nx > 1 && t.values[0].back() < t.values[0].front();
  const bool flipY = ny > 1 && t.values[1].back() < t.values[1].front();
  std::vector<std::vector<double>> z(nx, std::vector<double>(ny)), margin(nx, std::vector<double>(ny, kNaN));
  std::vector<std::vector<bool>> failed(nx, std::vector<bool>(ny, false)), none(nx, std::vector<bool>(ny, false));
  bool anyLimit = false;
  for (std::size_t i = 0; i < nx; ++i)
    for (std::size_t j = 0; j < ny; ++j) {
      const std::size_t k = i * ny + j;
      const std::size_t a = flipX ? nx - 1 - i : i, b = flipY ? ny - 1 - j : j;
      const ox::StudyVariant& v = t.variants[k];
      z[a][b] = v.outputs[o];
      // A cell is marked as having no solution if the variant failed or its value is NaN.
      failed[a][b] = v.failed || std::isnan(v.outputs[o]);
      const LimitLine& limit = limits_[o];
      if (limit.any && !std::isnan(limit.values[k]) && !std::isnan(v.outputs[o])) {
        // Positive when the output is within its limit: with above-is-beyond, a limit of 90 and a
        // value of 85 give 5.
        margin[a][b] = limit.aboveIsBeyond ? limit.values[k] - v.outputs[o] : v.outputs[o] - limit.values[k];
        anyLimit = true;
      }
    }
  auto start = [](const std::vector<double>& values, bool flip) { return flip ? values.back() : values.front(); };
  // Assumes evenly spaced values: 30 to 50 over 3 values gives a step of 10; a single value gives
  // 0.
  auto step = [](const std::vector<double>& values) {
    return values.size() > 1 ? std::fabs(values.back() - values.front()) / double(values.size() - 1) : 0.0;
  };
  chart.SetGrid(z, start(t.values[0], flipX), step(t.values[0]), start(t.values[1], flipY), step(t.values[1]));
  chart.SetLevels({}, 0, QString());
  chart.SetHeader(Label(t.outputs[o], t.outputUnits[o]));
  chart.SetAxisTitles(Label(t.parameters[0], t.parameterUnits[0]), Label(t.parameters[1], t.parameterUnits[1]));
  chart.SetPointNames(Q(t.parameters[0]), Q(ox::DisplayUnit(t.parameterUnits[0])), Q(t.parameters[1]),
                      Q(ox::DisplayUnit(t.parameterUnits[1])));
  chart.SetValueLabel(Q(t.outputs[o]), Q(ox::DisplayUnit(t.outputUnits[o])));
  // No cell is ever marked as extrapolated here; only the failed cells carry a mark.
  chart.SetMarks(none, failed, "extrapolated", "no solution");
  // An empty grid is passed when no variant of this output has a limit.
  chart.SetLimit(anyLimit ? margin : std::vector<std::vector<double>>{}, Q(limits_[o].label));
  chart.Rebuild();
}

// The table is not sorted, so the selected row equals the variant index. The values are set on a
// copy, so the current document stays untouched if any parameter is rejected.
bool frmStudy::UseVariant() {
  ox::CCoolingSystem* doc = ox::App().CurrentSystem.get();
  const QList<QTableWidgetItem*> selected = tblVariants_->selectedItems();
  if (!doc || !table_ || selected.isEmpty()) {
    ox::Platform().Beep();
    return false;
  }
  const int row = selected.front()->row();
  // A row outside the variants returns false without a beep.
  if (row < 0 || static_cast<std::size_t>(row) >= table_->variants.size()) return false;
  const ox::StudyVariant& v = table_->variants[static_cast<std::size_t>(row)];
  std::unique_ptr<ox::CCoolingSystem> next = ox::CopyDocument(*doc);
  try {
    for (std::size_t p = 0; p < table_->parameters.size(); ++p) ox::SetParameter(*next, table_->parameters[p], v.parameters[p]);
  } catch (const std::exception&) {
    ox::Platform().Beep();  // the document no longer has the parameter
    return false;
  }
  return main_.ApplyDocument(std::move(next), kStudyVariantStep);
}

// Puts the text form of the table on the clipboard; does nothing when no study has been solved.
void frmStudy::CopyTable() const {
  if (!table_) return;
  QApplication::clipboard()->setText(Q(ox::cli::StudyText(*table_, ox::cli::StudyFormat::Text)));
}

// Raises InvalidArgument when there is no study, otherwise writes the text in the requested format
// to the given path.
void frmStudy::ExportTo(ox::cli::StudyFormat format, const std::string& path) const {
  if (!table_) ox::Raise(ox::err::InvalidArgument, "frmStudy.Export", "There is no study to export");
  WriteFileBytes(path, ox::cli::StudyText(*table_, format), "frmStudy.Export");
}

// Proposes the current file's folder and name: "pump.ox" suggests "pump-study.csv" beside it. An
// untitled document uses DataPath and "Untitled". Any failure is shown in a message box; it names
// the target when one had already been chosen.
void frmStudy::Export(ox::cli::StudyFormat format) {
  if (!table_) {
    ox::Platform().Beep();
    return;
  }
  const bool csv = format == ox::cli::StudyFormat::Csv;
  const std::string extension = csv ? "csv" : "json";
  std::string target;
  try {
    std::string folder = ox::Options().DataPath;
    const std::string& current = ox::App().CurrentFileName;
    std::string base = "Untitled";
    if (!current.empty()) {
      const QFileInfo info(Q(current));
      folder = info.absolutePath().toStdString();
      base = info.completeBaseName().toStdString();
    }
    const auto chosen = ox::Platform().FileDialog(ox::FileDialogMode::Save, "Export",
                                                  csv ? "CSV files (*.CSV)|*.csv" : "JSON files (*.JSON)|*.json",
                                                  folder, base + "-study." + extension);
    // A cancelled dialog or an empty name returns silently.
    if (!chosen || chosen->empty()) return;
    target = *chosen;
    // The extension is compared case-insensitively: "out.CSV" is kept as it is, while "out"
    // becomes "out.csv".
    if (QFileInfo(Q(target)).suffix().toLower() != Q(extension)) target += "." + extension;
    ExportTo(format, target);
  } catch (const std::exception& e) {
    ox::Platform().MessageBox(ox::FailureReport(target.empty() ? std::string("Could not export")
                                                               : ox::CouldNot("export", target),
                                                e, "frmStudy.Export", target),
                              ox::MsgIcon::Exclamation);
  }
}

}  // namespace oxui
