/*
 * Edits the system properties of a copy of the current cooling system: a tree of its elements on
 * the left, and one of five pages (environment, circuit, ducted exchanger, intercooled exchanger,
 * heat source) for the node selected in it. ShowPage fills a page from the element and keeps what
 * it loaded in a loaded*_ struct. StorePage reads the fields into a fresh struct and hands both
 * structs to the matching ox::Store*Page, then rebuilds the copy. Moving to another node stores
 * the page first, and Add, Remove and Move change the copy and rebuild the tree. Apply validates
 * the copy and hands a second copy to the main window, while Cancel leaves the current document as
 * it was.
 */
#include "ui/frm_element_properties.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <optional>

#include "app/app_state.h"
#include "app/channel_selection.h"
#include "app/document_copy.h"
#include "app/file_services.h"
#include "app/matrix_editor.h"
#include "model/ducted_heat_exchanger.h"
#include "model/engine_circuit.h"
#include "model/environment.h"
#include "model/heat_source.h"
#include "model/intercooled_heat_exchanger.h"
#include "numerics/platform.h"
#include "ui/frm_add_element.h"
#include "ui/frm_main.h"
#include "ui/frm_warn.h"
#include "ui/matrix_grid.h"
#include "ui/numeric_field.h"
#include "ui/output.h"
#include "ui/window_placement.h"

namespace oxui {
namespace {

// Small converters between the widgets' QString and the model's std::string.
std::string Std(const QLineEdit* field) { return field->text().toStdString(); }
QString Q(const std::string& text) { return QString::fromStdString(text); }

// The rows of a page: label, field, unit.
class PageGrid {
 public:
  // Column 0 holds captions, column 1 the fields and column 2 the units. Only the field column
  // stretches, and it is at least 150 pixels wide.
  explicit PageGrid(QWidget* owner) : owner_(owner), grid_(new QGridLayout) {
    grid_->setColumnStretch(1, 1);
    grid_->setColumnMinimumWidth(1, 150);
  }
  QGridLayout* Layout() const { return grid_; }

  // Makes a field of type Field parented to the page, names it so it can be looked up by name, and
  // puts it in the next free row. Field needs a constructor that takes a QWidget*.
  template <typename Field>
  Field* Row(const char* label, const char* name, const char* unit = nullptr) {
    auto* field = new Field(owner_);
    field->setObjectName(name);
    Add(label, field, unit);
    return field;
  }
  // Each call takes one row, with or without a unit, so a row's unit label sits at (row, 2).
  // BuildDuctedPage relies on this when it looks the pressure units up. The caption is the field's
  // buddy, so a mnemonic in the label moves focus to the field. Returns nullptr when no unit is
  // given.
  QLabel* Add(const char* label, QWidget* field, const char* unit = nullptr) {
    auto* caption = new QLabel(label, owner_);
    caption->setBuddy(field);
    grid_->addWidget(caption, row_, 0);
    grid_->addWidget(field, row_, 1);
    QLabel* unitLabel = nullptr;
    if (unit) {
      unitLabel = new QLabel(unit, owner_);
      grid_->addWidget(unitLabel, row_, 2);
    }
    ++row_;
    return unitLabel;
  }

 private:
  QWidget* owner_;
  QGridLayout* grid_;
  int row_ = 0;
};

// The group box takes the layout, and with it the widgets that layout holds.
QGroupBox* Frame(const char* title, QWidget* owner, QLayout* content) {
  auto* frame = new QGroupBox(title, owner);
  frame->setLayout(content);
  return frame;
}

// A named, empty page. Callers lay their rows out on it.
QWidget* Page(const char* name, QWidget* parent) {
  auto* page = new QWidget(parent);
  page->setObjectName(name);
  return page;
}

}  // namespace

// With no parent given, the dialog is parented to the main window, which it also keeps for Apply.
// Every widget is built here, so Load only has to fill them.
frmElementProperties::frmElementProperties(frmMain& main, QWidget* parent)
    : QDialog(parent ? parent : &main), main_(main) {
  setObjectName("frmElementProperties");
  setWindowTitle("System Properties");
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  BuildWindow();
}

frmElementProperties::~frmElementProperties() = default;

// Builds the tree, the buttons and the five pages. The pages must be built before the combo box
// loop at the end, because that loop reads the matrix boxes' pointers, which only the page
// builders set.
void frmElementProperties::BuildWindow() {
  tvwSystem_ = new QTreeWidget(this);
  tvwSystem_->setObjectName("tvwSystem");
  tvwSystem_->setHeaderHidden(true);
  tvwSystem_->setColumnCount(1);
  tvwSystem_->setMinimumWidth(140);
  // currentItemChanged also fires when code changes the selection. TreeSelectionChanged ignores
  // those calls while selecting_ is set.
  connect(tvwSystem_, &QTreeWidget::currentItemChanged, this, [this] { TreeSelectionChanged(); });

  // autoDefault is off on every button, so a focused button never takes over Enter from Apply.
  auto button = [this](QPushButton*& b, const char* name, const char* caption) {
    b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
  };
  button(cmdAdd_, "cmdAdd", "&Add...");
  button(cmdRemove_, "cmdRemove", "&Remove");
  button(cmdMoveUp_, "cmdMoveUp", "Move &Up");
  button(cmdMoveDown_, "cmdMoveDown", "Move &Down");
  button(cmdOk_, "cmdOk", "OK");
  button(cmdApply_, "cmdApply", "A&pply");  // Alt+A is Add
  button(cmdCancel_, "cmdCancel", "Cancel");
  // Enter applies and keeps the dialog open; Escape cancels.
  cmdApply_->setDefault(true);
  // Every button reaches its handler through a member slot. Each handler catches its own
  // exceptions and beeps.
  connect(cmdAdd_, &QPushButton::clicked, this, &frmElementProperties::cmdAdd_Click);
  connect(cmdRemove_, &QPushButton::clicked, this, &frmElementProperties::cmdRemove_Click);
  connect(cmdMoveUp_, &QPushButton::clicked, this, &frmElementProperties::cmdMoveUp_Click);
  connect(cmdMoveDown_, &QPushButton::clicked, this, &frmElementProperties::cmdMoveDown_Click);
  connect(cmdOk_, &QPushButton::clicked, this, &frmElementProperties::cmdOk_Click);
  connect(cmdApply_, &QPushButton::clicked, this, &frmElementProperties::cmdApply_Click);
  connect(cmdCancel_, &QPushButton::clicked, this, &frmElementProperties::cmdCancel_Click);

  // ShowPage uses the ox::kPage* constant directly as the tab index. The order of the addTab calls
  // must therefore stay in step with those constants.
  tabSystem_ = new QTabWidget(this);
  tabSystem_->setObjectName("tabSystem");
  tabSystem_->setUsesScrollButtons(false);  // all five page names in sight
  tabSystem_->addTab(BuildEnvironmentPage(), "Environment");
  tabSystem_->addTab(BuildCircuitPage(), "Circuit");
  tabSystem_->addTab(BuildDuctedPage(), "Ducted Heat Exchanger");
  tabSystem_->addTab(BuildIntercooledPage(), "Intercooled Heat Exchanger");
  tabSystem_->addTab(BuildHeatSourcePage(), "Heat Source");

  // The tree beside the pages; below them the tree's buttons and the dialog's, so the
  // dialog fits a screen 800 pixels wide.
  auto* top = new QHBoxLayout;
  // The pages take all the extra width, and the tree keeps its 140-pixel minimum.
  top->addWidget(tvwSystem_);
  top->addWidget(tabSystem_, 1);
  auto* bottom = new QHBoxLayout;
  for (QPushButton* b : {cmdAdd_, cmdRemove_, cmdMoveUp_, cmdMoveDown_}) bottom->addWidget(b);
  bottom->addStretch();
  for (QPushButton* b : {cmdOk_, cmdApply_, cmdCancel_}) bottom->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(bottom);

  // A file picked from a list is stored even when it is the entry shown before.
  for (QComboBox* box : {cboM1CarVKQ_, cboM1ModelVKQ_, cboM3CarVKQ_})
    connect(box, &QComboBox::activated, this, [this, box] {
      // activated fires on every pick by the user, even a pick of the entry already shown, and
      // never when code sets the index. Membership in chosen_ is what Chosen takes as "picked by
      // the user". A box is listed at most once.
      if (std::find(chosen_.begin(), chosen_.end(), box) == chosen_.end()) chosen_.push_back(box);
    });
}

// Environment page: the fields, two range rows, and the table of operating points.
QWidget* frmElementProperties::BuildEnvironmentPage() {
  QWidget* page = Page("pageEnvironment", this);
  PageGrid rows(page);
  txtNameEnvironment_ = rows.Row<QLineEdit>("Name:", "txtNameEnvironment");
  txtNameEnvironment_->setReadOnly(true);  // the environment keeps its name
  txtDescriptionEnvironment_ = rows.Row<QLineEdit>("Description:", "txtDescriptionEnvironment");
  txtTtrackC_ = rows.Row<NumericField>("Air temperature:", "txtTtrackC", "deg C");
  txtVCar_ = rows.Row<NumericField>("Car velocity:", "txtVCar", "m/s");

  // The two range rows each hold a percentage and a step count, with their captions and units
  // around them in five columns.
  auto* range = new QGridLayout;
  // Creates both fields of one row and hands them back through the reference parameters, so the
  // members are set by the two calls below.
  auto rangeRow = [page, range](int row, const char* label, NumericField*& percent, const char* percentName,
                                NumericField*& steps, const char* stepsName) {
    percent = new NumericField(page);
    percent->setObjectName(percentName);
    steps = new NumericField(page);
    steps->setObjectName(stepsName);
    auto* caption = new QLabel(label, page);
    caption->setBuddy(percent);
    range->addWidget(caption, row, 0);
    range->addWidget(percent, row, 1);
    range->addWidget(new QLabel("%      in:", page), row, 2);
    range->addWidget(steps, row, 3);
    range->addWidget(new QLabel("steps", page), row, 4);
  };
  rangeRow(0, "Range car velocity from 100% to:", txtVMinPC_, "txtVMinPC", txtVSteps_, "txtVSteps");
  rangeRow(1, "Range heat rejection from 100% to:", txtHMinPC_, "txtHMinPC", txtHSteps_, "txtHSteps");
  // The four range fields are capped at 70 pixels, so both rows fit in one line.
  for (NumericField* f : {txtVMinPC_, txtVSteps_, txtHMinPC_, txtHSteps_}) f->setMaximumWidth(70);

  // Conditions the design must meet, each solved directly and checked against the
  // circuits' coolant limits.
  tblOperatingPoints_ = new QTableWidget(0, 4, page);
  tblOperatingPoints_->setObjectName("tblOperatingPoints");
  tblOperatingPoints_->setHorizontalHeaderLabels({"Name", "Car velocity [m/s]", "Heat rejection [%]", "Air temperature [deg C]"});
  tblOperatingPoints_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  tblOperatingPoints_->verticalHeader()->setVisible(false);
  tblOperatingPoints_->setMinimumHeight(110);
  cmdAddPoint_ = new QPushButton("Add point", page);
  cmdAddPoint_->setObjectName("cmdAddPoint");
  cmdRemovePoint_ = new QPushButton("Remove point", page);
  cmdRemovePoint_->setObjectName("cmdRemovePoint");
  // Appends a row named "New point" with heat rejection at 100 and the other cells empty, then
  // selects its name cell for typing.
  connect(cmdAddPoint_, &QPushButton::clicked, this, [this] {
    const int row = tblOperatingPoints_->rowCount();
    tblOperatingPoints_->insertRow(row);
    const char* cells[] = {"New point", "", "100", ""};
    for (int c = 0; c < 4; ++c) tblOperatingPoints_->setItem(row, c, new QTableWidgetItem(cells[c]));
    tblOperatingPoints_->setCurrentCell(row, 0);
  });
  // currentRow is -1 when no row is current, and then nothing is removed.
  connect(cmdRemovePoint_, &QPushButton::clicked, this, [this] {
    const int row = tblOperatingPoints_->currentRow();
    if (row >= 0) tblOperatingPoints_->removeRow(row);
  });
  auto* points = new QVBoxLayout;
  points->addWidget(tblOperatingPoints_);
  auto* pointButtons = new QHBoxLayout;
  pointButtons->addWidget(cmdAddPoint_);
  pointButtons->addWidget(cmdRemovePoint_);
  pointButtons->addStretch();
  points->addLayout(pointButtons);

  auto* layout = new QVBoxLayout(page);
  layout->addLayout(rows.Layout());
  layout->addWidget(Frame("Range variables", page, range));
  layout->addWidget(Frame("Operating points", page, points));
  layout->addStretch();
  return page;
}

// Circuit page: a plain column of rows, with no frames.
QWidget* frmElementProperties::BuildCircuitPage() {
  QWidget* page = Page("pageCircuit", this);
  PageGrid rows(page);
  txtNameCircuit_ = rows.Row<QLineEdit>("Name:", "txtNameCircuit");
  txtDescriptionEngine_ = rows.Row<QLineEdit>("Description:", "txtDescriptionEngine");
  txtHR_ = rows.Row<NumericField>("Heat rejection to coolant:", "txtHR", "kW");
  txtMassflowW_ = rows.Row<NumericField>("Coolant flow rate:", "txtMassflowW", "kg/s");
  txtCoolantLimit_ = rows.Row<NumericField>("Coolant limit:", "txtCoolantLimit", "deg C");
  txtCoolantLimit_->setToolTip("The highest coolant temperature allowed anywhere in the loop (top tank); empty for no limit");
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(rows.Layout());
  layout->addStretch();
  return page;
}

// Ducted exchanger page: the common rows, a "Car" frame, a "Model" frame and the fan frame. The
// tab receives the scroll area that wraps the page, not the page itself.
QWidget* frmElementProperties::BuildDuctedPage() {
  QWidget* page = Page("pageDucted", this);
  PageGrid rows(page);
  txtNameDHE_ = rows.Row<QLineEdit>("Name:", "txtNameDHE");
  txtDescriptionDHE_ = rows.Row<QLineEdit>("Description:", "txtDescriptionDHE");
  // Filled by ShowDuctChoices. Each item's data is the reference of the exchanger whose duct it
  // names, and its UserRole+1 data is that exchanger's name.
  cboInDuctOf_ = rows.Row<QComboBox>("In the duct of:", "cboInDuctOf");
  cboInDuctOf_->setToolTip("An exchanger behind another in one duct takes the air that leaves it");
  // Hidden until ShowDuctOf finds that the exchanger uses another's duct.
  lblDuctOf_ = new QLabel(page);
  lblDuctOf_->setObjectName("lblDuctOf");
  lblDuctOf_->setWordWrap(true);
  lblDuctOf_->hide();
  // Changes made by the user reach ShowDuctOf here. ShowDuctChoices blocks this signal while it
  // refills the box, then calls ShowDuctOf itself.
  connect(cboInDuctOf_, &QComboBox::currentIndexChanged, this, [this] { ShowDuctOf(); });

  PageGrid car(page);
  txtAngle_ = car.Row<NumericField>("Angle:", "txtAngle", "deg");
  txtAngle_->setToolTip("0 degrees = normal to car centreline");
  txtHeight_ = car.Row<NumericField>("Height:", "txtHeight", "mm");
  txtWidth_ = car.Row<NumericField>("Width:", "txtWidth", "mm");
  // A read-only result, recomputed from width and height on every keystroke.
  labFaceArea_ = new QLabel(page);
  labFaceArea_->setObjectName("labFaceArea");
  car.Add("Face area:", labFaceArea_, "m^2");
  cboM1CarVKQ_ = car.Row<QComboBox>("Matrix data file:", "cboM1CarVKQ");

  PageGrid model(page);
  cboM1ModelVKQ_ = model.Row<QComboBox>("Matrix data file:", "cboM1ModelVKQ");
  txtVtun_ = model.Row<NumericField>("Tunnel velocity:", "txtVtun", "m/s");
  txtTtunC_ = model.Row<NumericField>("Tunnel air temperature:", "txtTtunC", "deg C");
  txtP2_ = model.Row<NumericField>("Front pressure:", "txtP2", "Pa");
  // Row returns the field, not its unit label, so the label is looked up in the grid. Rows 0 to 2
  // are the matrix file, tunnel velocity and tunnel temperature, so the front pressure is row 3,
  // the rear pressure row 4 and the blanked pressure row 5, each with its unit in column 2. Load
  // later sets these three labels to "Pa" or "Cp".
  labPressure_.push_back(qobject_cast<QLabel*>(model.Layout()->itemAtPosition(3, 2)->widget()));
  txtP3_ = model.Row<NumericField>("Rear pressure:", "txtP3", "Pa");
  labPressure_.push_back(qobject_cast<QLabel*>(model.Layout()->itemAtPosition(4, 2)->widget()));
  txtP1b_ = model.Row<NumericField>("Blanked front pressure:", "txtP1b", "Pa");
  labPressure_.push_back(qobject_cast<QLabel*>(model.Layout()->itemAtPosition(5, 2)->widget()));
  // All three labels share one object name.
  for (QLabel* unit : labPressure_) unit->setObjectName("labPressure");

  // Width or height changing recomputes the face area label from both fields.
  auto area = [this] { ShowFaceArea(txtWidth_, txtHeight_, labFaceArea_); };
  connect(txtWidth_, &QLineEdit::textChanged, this, area);
  connect(txtHeight_, &QLineEdit::textChanged, this, area);

  auto* layout = new QVBoxLayout(page);
  layout->addLayout(rows.Layout());
  layout->addWidget(lblDuctOf_);
  layout->addWidget(Frame("Car", page, car.Layout()));
  // Kept in a member so ShowDuctOf can disable the model data while the exchanger sits in
  // another's duct.
  fraModel_ = Frame("Model", page, model.Layout());
  fraModel_->setObjectName("fraModel");
  layout->addWidget(fraModel_);
  // Frame returns a QGroupBox, so this cast always succeeds. The member is kept for the same
  // enabling as the model frame.
  fraFan_ = qobject_cast<QGroupBox*>(BuildFanFrame(page));
  fraFan_->setObjectName("fraFan");
  layout->addWidget(fraFan_);
  layout->addStretch();
  // The fan makes the page taller than the others: it scrolls rather than making the
  // window outgrow a small screen.
  auto* scroll = new QScrollArea(this);
  // The frame shape is removed, so the scroll area shows no border of its own.
  scroll->setObjectName("scrDucted");
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(page);
  return scroll;
}

// Builds the fan frame: a tick box, then the curve grid, efficiency, mode and switch speed.
// Everything below the tick box is enabled only while it is ticked.
QWidget* frmElementProperties::BuildFanFrame(QWidget* page) {
  chkFan_ = new QCheckBox("Fan in the duct", page);
  chkFan_->setToolTip("A fan adds its pressure rise to the ram pressure; it moves air with the car standing still");
  chkFan_->setObjectName("chkFan");
  fraFanFields_ = new QWidget(page);
  auto* fields = new QGridLayout(fraFanFields_);
  fields->setContentsMargins(0, 0, 0, 0);
  auto* curveLabel = new QLabel("Air flow [m3/s], pressure rise [Pa] at 1.2 kg/m3:", fraFanFields_);
  // Two columns: air flow and pressure rise.
  grdFan_ = new MatrixGrid(false, fraFanFields_);
  grdFan_->setObjectName("grdFan");
  grdFan_->setColumnCount(2);
  grdFan_->setMinimumHeight(90);
  grdFan_->setToolTip("Type the points, flows ascending, or paste two columns from a spreadsheet (Ctrl+V)");
  // A paste request carries the cell it starts from, which becomes PasteFanCurve's row and column.
  connect(grdFan_, &MatrixGrid::PasteWanted, this, &frmElementProperties::PasteFanCurve);
  cmdAddFanPoint_ = new QPushButton("Add point", fraFanFields_);
  cmdAddFanPoint_->setObjectName("cmdAddFanPoint");
  cmdRemoveFanPoint_ = new QPushButton("Remove point", fraFanFields_);
  cmdRemoveFanPoint_->setObjectName("cmdRemoveFanPoint");
  // The grid is rebuilt from its texts with one more row, so typed values are kept. Example: with
  // 2 points the grid gets 3 rows and the cursor goes to (2, 0).
  connect(cmdAddFanPoint_, &QPushButton::clicked, this, [this] {
    ox::TextGrid texts = grdFan_->Texts();
    texts.Resize(texts.Rows() + 1, 2);
    grdFan_->Show(texts);
    grdFan_->setCurrentCell(texts.Rows() - 1, 0);
  });
  // A row is removed only when one is current.
  connect(cmdRemoveFanPoint_, &QPushButton::clicked, this, [this] {
    const int row = grdFan_->currentRow();
    if (row >= 0) grdFan_->removeRow(row);
  });
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(cmdAddFanPoint_);
  buttons->addWidget(cmdRemoveFanPoint_);
  buttons->addStretch();
  // The caption spans all three columns, the grid the first two, and the buttons sit in the third.
  fields->addWidget(curveLabel, 0, 0, 1, 3);
  fields->addWidget(grdFan_, 1, 0, 1, 2);
  fields->addLayout(buttons, 1, 2);
  fields->addWidget(new QLabel("Efficiency:", fraFanFields_), 2, 0);
  txtFanEfficiency_ = new NumericField(fraFanFields_);
  txtFanEfficiency_->setObjectName("txtFanEfficiency");
  txtFanEfficiency_->setToolTip("Electrical power = pressure rise x flow / efficiency");
  fields->addWidget(txtFanEfficiency_, 2, 1);
  fields->addWidget(new QLabel("Runs:", fraFanFields_), 3, 0);
  cboFanMode_ = new QComboBox(fraFanFields_);
  cboFanMode_->setObjectName("cboFanMode");
  cboFanMode_->addItems({"off", "always on", "on below"});
  fields->addWidget(cboFanMode_, 3, 1);
  fields->addWidget(new QLabel("Switch speed:", fraFanFields_), 4, 0);
  txtFanSwitchSpeed_ = new NumericField(fraFanFields_);
  txtFanSwitchSpeed_->setObjectName("txtFanSwitchSpeed");
  fields->addWidget(txtFanSwitchSpeed_, 4, 1);
  fields->addWidget(new QLabel("m/s", fraFanFields_), 4, 2);
  // The switch speed only matters in the mode whose index equals ox::kFanBelowSpeed, so only then
  // can it be typed.
  auto modeShown = [this] { txtFanSwitchSpeed_->setEnabled(cboFanMode_->currentIndex() == ox::kFanBelowSpeed); };
  connect(cboFanMode_, &QComboBox::currentIndexChanged, this, modeShown);
  // Enables only the fields under the tick box. The box itself stays usable.
  connect(chkFan_, &QCheckBox::toggled, fraFanFields_, &QWidget::setEnabled);
  auto* content = new QVBoxLayout;
  content->addWidget(chkFan_);
  content->addWidget(fraFanFields_);
  return Frame("Fan", page, content);
}

// Fills the fan frame from a page struct. It sets every field, whether or not the element has a
// fan.
void frmElementProperties::ShowFan(const ox::DuctedPage& page) {
  chkFan_->setChecked(page.hasFan);
  fraFanFields_->setEnabled(page.hasFan);
  // A new fan starts from two empty points and the usual efficiency.
  ox::TextGrid texts(std::max<int>(2, static_cast<int>(page.fanCurve.size())), 2);
  for (std::size_t i = 0; i < page.fanCurve.size(); ++i)
    for (int c = 0; c < 2; ++c) texts.At(static_cast<int>(i), c) = page.fanCurve[i][static_cast<std::size_t>(c)];
  grdFan_->Show(texts);
  // Without a fan the element's efficiency text is not shown. "0.35" is shown in its place.
  txtFanEfficiency_->setText(Q(page.hasFan ? page.fanEfficiency : "0.35"));
  // The clamp keeps a stored mode inside the three items: 5 becomes 2 and -1 becomes 0.
  cboFanMode_->setCurrentIndex(std::clamp(page.fanMode, 0, 2));
  txtFanSwitchSpeed_->setText(Q(page.fanSwitchSpeed));
  // Set directly as well, because setCurrentIndex emits no change when the index is already the
  // one shown, and then modeShown would not run.
  txtFanSwitchSpeed_->setEnabled(cboFanMode_->currentIndex() == ox::kFanBelowSpeed);
}

// Writes the fan fields of the frame into page. When the box is unticked, only hasFan and the now
// empty curve are written, and efficiency, mode and switch speed keep whatever page already held.
void frmElementProperties::ReadFan(ox::DuctedPage& page) const {
  page.hasFan = chkFan_->isChecked();
  page.fanCurve.clear();
  if (!page.hasFan) return;
  const ox::TextGrid texts = grdFan_->Texts();
  for (int r = 0; r < texts.Rows(); ++r)
    page.fanCurve.push_back({texts.At(r, 0), texts.Cols() > 1 ? texts.At(r, 1) : std::string()});
  // Empty rows are no points: the page compares as loaded when only they were added.
  while (!page.fanCurve.empty() && page.fanCurve.back()[0].empty() && page.fanCurve.back()[1].empty())
    page.fanCurve.pop_back();
  page.fanEfficiency = txtFanEfficiency_->text().toStdString();
  page.fanMode = cboFanMode_->currentIndex();
  page.fanSwitchSpeed = txtFanSwitchSpeed_->text().toStdString();
}

// Lists the ducts this exchanger can take, as given by ox::DuctChoices for the copy. Signals are
// blocked while the box is cleared and refilled, so ShowDuctOf runs once at the end instead of
// once per item.
void frmElementProperties::ShowDuctChoices(const ox::CDuctedHeatExchanger& dhe, const std::string& ref) {
  const QSignalBlocker quiet(cboInDuctOf_);
  cboInDuctOf_->clear();
  for (const ox::DuctChoice& choice : ox::DuctChoices(*editSystem_, dhe)) {
    cboInDuctOf_->addItem(Q(choice.text), Q(choice.ref));
    cboInDuctOf_->setItemData(cboInDuctOf_->count() - 1, Q(choice.name), Qt::UserRole + 1);
  }
  // findData returns -1 for a reference that is not listed, and max turns that into the first
  // entry.
  cboInDuctOf_->setCurrentIndex(std::max(0, cboInDuctOf_->findData(Q(ref))));
  ShowDuctOf();
}

void frmElementProperties::ShowDuctOf() {
  // The front's duct: the fields keep the rear's own values, unused while it is behind.
  const bool own = cboInDuctOf_->currentData().toString().isEmpty();
  fraModel_->setEnabled(own);
  fraFan_->setEnabled(own);
  lblDuctOf_->setVisible(!own);
  // The name shown comes from the UserRole+1 data that ShowDuctChoices stored with the entry.
  lblDuctOf_->setText(own ? QString() : "Uses the duct of " + cboInDuctOf_->currentData(Qt::UserRole + 1).toString() +
                                            ": its model data and fan");
}

// A block copied from a spreadsheet goes in from the current cell, the curve growing to
// hold its rows; columns beyond the two are left out.
void frmElementProperties::PasteFanCurve(int row, int col) {
  // A clipboard text that cannot be parsed as a block shows ox's message and leaves the grid as it
  // was.
  ox::CellBlock block;
  try {
    block = ox::ParsePastedBlock(QApplication::clipboard()->text().toStdString());
  } catch (const ox::OxError& e) {
    ox::Platform().MessageBox(e.Description(), ox::MsgIcon::Exclamation, ox::MsgButtons::OK);
    return;
  }
  // An empty block changes nothing.
  if (block.empty()) return;
  ox::TextGrid texts = grdFan_->Texts();
  // Rows grow to hold the block, and the columns stay at two. Example: pasting 3 rows at row 1
  // into a 2-row grid gives 4 rows.
  texts.Resize(std::max(texts.Rows(), row + static_cast<int>(block.size())), 2);
  for (std::size_t i = 0; i < block.size(); ++i)
    for (std::size_t j = 0; j < block[i].size() && col + static_cast<int>(j) < 2; ++j)
      texts.At(row + static_cast<int>(i), col + static_cast<int>(j)) = block[i][j];
  grdFan_->Show(texts);
}

// Intercooled exchanger page: common rows, the fluid options and a "Car" frame.
QWidget* frmElementProperties::BuildIntercooledPage() {
  QWidget* page = Page("pageIntercooled", this);
  PageGrid rows(page);
  txtNameIHE_ = rows.Row<QLineEdit>("Name:", "txtNameIHE");
  txtDescriptionIHE_ = rows.Row<QLineEdit>("Description:", "txtDescriptionIHE");
  txtHeatRejectionIHE_ = rows.Row<NumericField>("Heat rejection to coolant:", "txtHeatRejectionIHE", "kW");
  // The two options share one row through a widget of their own, so PageGrid can place them as one
  // field.
  auto* fluids = new QWidget(page);
  auto* fluidLayout = new QHBoxLayout(fluids);
  fluidLayout->setContentsMargins(0, 0, 0, 0);
  optWater_ = new QRadioButton("&Water", fluids);
  optWater_->setObjectName("optWater");
  optOil_ = new QRadioButton("&Oil", fluids);
  optOil_->setObjectName("optOil");
  fluidLayout->addWidget(optWater_);
  fluidLayout->addWidget(optOil_);
  fluidLayout->addStretch();
  // A fluid picked is stored, even the one the options showed.
  for (QRadioButton* option : {optWater_, optOil_})
    connect(option, &QRadioButton::clicked, this, [this] { coolantPicked_ = true; });
  rows.Add("&Intercooling fluid:", fluids);

  PageGrid car(page);
  txtHeightIHE_ = car.Row<NumericField>("Height:", "txtHeightIHE", "mm");
  txtWidthIHE_ = car.Row<NumericField>("Width:", "txtWidthIHE", "mm");
  labFaceAreaIHE_ = new QLabel(page);
  labFaceAreaIHE_->setObjectName("labFaceAreaIHE");
  car.Add("Face area:", labFaceAreaIHE_, "m^2");
  cboM3CarVKQ_ = car.Row<QComboBox>("Matrix data file:", "cboM3CarVKQ");
  txtMassflowO_ = car.Row<NumericField>("Intercooling fluid flow rate:", "txtMassflowO", "kg/s");

  // Same recomputation as on the ducted page, from this page's own fields.
  auto area = [this] { ShowFaceArea(txtWidthIHE_, txtHeightIHE_, labFaceAreaIHE_); };
  connect(txtWidthIHE_, &QLineEdit::textChanged, this, area);
  connect(txtHeightIHE_, &QLineEdit::textChanged, this, area);

  auto* layout = new QVBoxLayout(page);
  layout->addLayout(rows.Layout());
  layout->addWidget(Frame("Car", page, car.Layout()));
  layout->addStretch();
  return page;
}

// Heat source page: the common rows, plus a note shown only for engine blocks.
QWidget* frmElementProperties::BuildHeatSourcePage() {
  QWidget* page = Page("pageHeatSource", this);
  PageGrid rows(page);
  txtNameHS_ = rows.Row<QLineEdit>("Name:", "txtNameHS");
  txtDescriptionHS_ = rows.Row<QLineEdit>("Description:", "txtDescriptionHS");
  txtHSHeatRejection_ = rows.Row<NumericField>("Heat rejection to coolant:", "txtHSHeatRejection", "kW");
  // Its text is ox::kEngineBlockDescription. ShowPage shows it when the heat rejection field is
  // disabled.
  labDerived_ = new QLabel(ox::kEngineBlockDescription, page);
  labDerived_->setObjectName("labDerived");
  labDerived_->hide();
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(rows.Layout());
  layout->addWidget(labDerived_);
  layout->addStretch();
  return page;
}

// The text comes from ox::FaceAreaText, given the two fields as typed.
void frmElementProperties::ShowFaceArea(QLineEdit* width, QLineEdit* height, QLabel* area) {
  area->setText(Q(ox::FaceAreaText(Std(width), Std(height))));
}

// The first matrixEntries_.size() items are the data folder's files, and any item after them is an
// extra left by the last element shown. Extras are removed first, so at most one exists at a time.
// The match is exact and case-sensitive. Example: with 4 files listed and an element using "x.vkq"
// from elsewhere, "x.vkq" becomes item 5 and is selected.
void frmElementProperties::ShowEntry(QComboBox* box, const std::string& text) {
  // The entry of a file the data folder does not hold belongs to the element shown.
  while (box->count() > static_cast<int>(matrixEntries_.size())) box->removeItem(box->count() - 1);
  int at = box->findText(Q(text), Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (at < 0) {
    box->addItem(Q(text));
    at = box->count() - 1;
  }
  box->setCurrentIndex(at);
}

// Gives 0 when neither option is checked.
int frmElementProperties::CheckedCoolant() const {
  return optWater_->isChecked() ? ox::kCoolantWater : optOil_->isChecked() ? ox::kCoolantOil : 0;
}

// setText clears a QLineEdit's modified flag, so isModified is true only after the user has edited
// the field since ShowPage. Only then is the loaded copy's text passed to ox::TypedAgain together
// with the new text.
std::string frmElementProperties::Typed(const QLineEdit* field, std::string& loadedText) const {
  const std::string text = Std(field);
  if (field->isModified()) ox::TypedAgain(loadedText, text);
  return text;
}

// The combo box counterpart of Typed: a box counts as picked when activated listed it in chosen_.
std::string frmElementProperties::Chosen(const QComboBox* box, std::string& loadedText) const {
  const std::string text = box->currentText().toStdString();
  if (std::find(chosen_.begin(), chosen_.end(), box) != chosen_.end()) ox::TypedAgain(loadedText, text);
  return text;
}

// ---------------------------------------------------------------------------------------
// Opening

void frmElementProperties::Open(frmMain& main) {
  // The dialog lives on the stack and is modal. Load must run before exec, so the first page is
  // filled when the window appears.
  frmElementProperties dialog(main);
  dialog.Load();
  dialog.exec();
}

// Any failure while loading ends in a beep, and the dialog still opens with whatever was filled.
void frmElementProperties::Load() {
  try {
    RestorePlacement(*this, &main_, kElementPropertiesSection, "Left", "Top");
    // Must come before ShowPage, because ShowEntry counts on matrixEntries_ to know where the
    // folder's files end.
    FillMatrixLists();
    // All three pressure unit labels follow the option for pressures in pascals.
    for (QLabel* unit : labPressure_) unit->setText(ox::Options().IsPascals ? "Pa" : "Cp");
    // With no current system, a default one is created and becomes current before the copy is
    // taken.
    if (!ox::App().CurrentSystem) ox::App().CurrentSystem = ox::CCoolingSystem::MakeDefault();
    // A copy with every element's channels copied too: a document's clone gives heat
    // sources fresh channels, which would reset their ranges on the next apply.
    editSystem_ = ox::CopyDocument(*ox::App().CurrentSystem);
    // A fresh copy starts with nothing to apply.
    structureChanged_ = false;
    pendingChange_ = false;
    BuildTree();
    // Outline nodes count from 1, so node 1 is the first one listed.
    SelectTreeItem(1);
    SetEditObject(1);
    ShowPage();
  } catch (const std::exception&) {
    ox::Platform().Beep();
  }
}

// All three matrix boxes get the same list of *.vkq files and the same selected index from
// ox::FillFileList.
void frmElementProperties::FillMatrixLists() {
  int selected = 0;
  ox::FillFileList(ox::Options().DataPath, matrixEntries_, selected, "*.vkq");
  for (QComboBox* box : {cboM1CarVKQ_, cboM1ModelVKQ_, cboM3CarVKQ_}) {
    box->clear();
    for (const std::string& entry : matrixEntries_) box->addItem(Q(entry));
    box->setCurrentIndex(selected);
  }
}

// ---------------------------------------------------------------------------------------
// The tree

void frmElementProperties::BuildTree() {
  // Rebuilds the tree from the copy. A node with parent 0 is top level; any other parent must be a
  // node listed earlier, since its item is looked up in treeNodes_ by that 1-based number.
  outline_.Build(*editSystem_);
  // Clearing and refilling the tree changes the current item. selecting_ keeps
  // TreeSelectionChanged from reacting to that.
  selecting_ = true;
  tvwSystem_->clear();
  treeNodes_.clear();
  for (int i = 1; i <= outline_.Count(); ++i) {
    const ox::OutlineNode& node = outline_.Node(i);
    QTreeWidgetItem* item = node.parent == 0
                                ? new QTreeWidgetItem(tvwSystem_)
                                : new QTreeWidgetItem(treeNodes_[static_cast<std::size_t>(node.parent - 1)]);
    item->setText(0, Q(node.text));
    item->setData(0, Qt::UserRole, Q(node.key));
    treeNodes_.push_back(item);
  }
  tvwSystem_->expandAll();
  selecting_ = false;
}

// Renames the items in place, keeping the selection and expansion. It stops at the shorter of
// outline and item list.
void frmElementProperties::RefreshTreeNames() {
  outline_.RefreshNames(*editSystem_);
  for (int i = 1; i <= outline_.Count() && i <= static_cast<int>(treeNodes_.size()); ++i)
    treeNodes_[static_cast<std::size_t>(i - 1)]->setText(0, Q(outline_.Node(i).text));
}

// Converts a 1-based node number to its item, or nullptr outside 1..size.
QTreeWidgetItem* frmElementProperties::TreeNode(int index) const {
  if (index < 1 || index > static_cast<int>(treeNodes_.size())) return nullptr;
  return treeNodes_[static_cast<std::size_t>(index - 1)];
}

// selectedNode_ is updated even when no item exists for index.
void frmElementProperties::SelectTreeItem(int index) {
  selecting_ = true;
  if (QTreeWidgetItem* item = TreeNode(index)) tvwSystem_->setCurrentItem(item);
  selectedNode_ = index;
  selecting_ = false;
}

// An item not in treeNodes_, or no current item, gives size+1 and is rejected, and so is a click
// on the node already selected.
void frmElementProperties::TreeSelectionChanged() {
  if (selecting_) return;
  const int index = static_cast<int>(
      std::find(treeNodes_.begin(), treeNodes_.end(), tvwSystem_->currentItem()) - treeNodes_.begin()) + 1;
  if (index < 1 || index > static_cast<int>(treeNodes_.size()) || index == selectedNode_) return;
  SelectNode(index);
}

// The page shown is stored before leaving it. If storing fails, the tree goes back to the previous
// node, so tree and page keep matching.
void frmElementProperties::SelectNode(int index) {
  const int previous = selectedNode_;
  try {
    StorePage();
  } catch (const std::exception&) {
    // A field that cannot be stored (a step count beyond any grid): the page stays, so
    // the user sees what to mend.
    ox::Platform().Beep();
    SelectTreeItem(previous);
    return;
  }
  SelectTreeItem(index);
  try {
    SetEditObject(index);
    ShowPage();
    RefreshTreeNames();
  } catch (const std::exception&) {
    ox::Platform().Beep();
  }
}

// Sets the element the pages edit, and the node number that goes with it.
void frmElementProperties::SetEditObject(int index) {
  editObject_ = outline_.Target(*editSystem_, index);
  selectedNode_ = index;
}

// ---------------------------------------------------------------------------------------
// Pages

void frmElementProperties::ShowPage() {
  // Every tab and tree button is disabled first. Only the page of the selected element, and the
  // buttons its kind allows, are enabled again.
  for (int i = 0; i < tabSystem_->count(); ++i) tabSystem_->setTabEnabled(i, false);
  for (QPushButton* b : {cmdAdd_, cmdRemove_, cmdMoveUp_, cmdMoveDown_}) b->setEnabled(false);
  const int page = ox::PageOf(editObject_);
  // A node with no page leaves everything disabled and pageIndex_ unchanged. StorePage then sees
  // that the page does not match and stores nothing.
  if (page == ox::kNoPage) {
    ox::Platform().MessageBox(ox::kNoEditableProperties, ox::MsgIcon::Information);
    return;
  }
  pageIndex_ = page;
  // Picks made on the previous page do not count for this one.
  chosen_.clear();
  coolantPicked_ = false;
  // A circuit only takes Add. Each page at or after kPageDucted (both exchangers and heat sources)
  // gets all four tree buttons.
  if (page == ox::kPageCircuit) cmdAdd_->setEnabled(true);
  if (page >= ox::kPageDucted)
    for (QPushButton* b : {cmdAdd_, cmdRemove_, cmdMoveUp_, cmdMoveDown_}) b->setEnabled(true);
  tabSystem_->setTabEnabled(page, true);
  tabSystem_->setCurrentIndex(page);

  const bool isPascals = ox::Options().IsPascals;
  switch (page) {
    case ox::kPageEnvironment: {
      // The loaded struct stays as the base that StorePage compares the fields with.
      loadedEnvironment_ = ox::LoadEnvironmentPage(*editObject_.environment);
      const ox::EnvironmentPage& p = loadedEnvironment_;
      txtNameEnvironment_->setText(Q(p.name));
      txtDescriptionEnvironment_->setText(Q(p.description));
      txtTtrackC_->setText(Q(p.airTemperature));
      txtVCar_->setText(Q(p.carVelocity));
      txtVMinPC_->setText(Q(p.speedMinPC));
      txtVSteps_->setText(Q(p.speedSteps));
      txtHMinPC_->setText(Q(p.heatMinPC));
      txtHSteps_->setText(Q(p.heatSteps));
      // Each operating point fills its four cells in the order of the column headers.
      tblOperatingPoints_->setRowCount(static_cast<int>(p.operatingPoints.size()));
      for (int r = 0; r < tblOperatingPoints_->rowCount(); ++r)
        for (int c = 0; c < 4; ++c)
          tblOperatingPoints_->setItem(r, c, new QTableWidgetItem(Q(p.operatingPoints[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)])));
      break;
    }
    case ox::kPageCircuit: {
      loadedCircuit_ = ox::LoadCircuitPage(*editObject_.circuit);
      const ox::CircuitPage& p = loadedCircuit_;
      txtNameCircuit_->setText(Q(p.name));
      txtDescriptionEngine_->setText(Q(p.description));
      txtHR_->setText(Q(p.heatRejection));
      txtMassflowW_->setText(Q(p.massFlow));
      txtCoolantLimit_->setText(Q(p.coolantLimit));
      break;
    }
    case ox::kPageDucted: {
      // A reference dynamic_cast throws std::bad_cast when the element is of another kind. Callers
      // catch std::exception and beep.
      const auto& dhe = dynamic_cast<const ox::CDuctedHeatExchanger&>(*editObject_.element);
      loadedDucted_ = ox::LoadDuctedPage(dhe, isPascals, matrixEntries_);
      const ox::DuctedPage& p = loadedDucted_;
      txtNameDHE_->setText(Q(p.name));
      txtDescriptionDHE_->setText(Q(p.description));
      txtAngle_->setText(Q(p.angle));
      txtHeight_->setText(Q(p.height));
      txtWidth_->setText(Q(p.width));
      labFaceArea_->setText(Q(p.faceArea));
      // The file names go through ShowEntry, so a file missing from the data folder is still
      // shown.
      ShowEntry(cboM1CarVKQ_, p.carFile);
      ShowEntry(cboM1ModelVKQ_, p.modelFile);
      txtVtun_->setText(Q(p.tunnelVelocity));
      txtTtunC_->setText(Q(p.tunnelTemperature));
      txtP2_->setText(Q(p.pressureFront));
      txtP3_->setText(Q(p.pressureBack));
      txtP1b_->setText(Q(p.pressureFrontBlanked));
      // ShowFan fills the grid before ReadFan reads it back into loadedDucted_ below.
      ShowFan(p);
      ShowDuctChoices(dhe, p.inDuctOf);
      // What the page shows for a duct without a fan is not the element's: it compares as
      // loaded until the box is ticked.
      ReadFan(loadedDucted_);
      break;
    }
    case ox::kPageIntercooled: {
      const auto& ihe = dynamic_cast<const ox::CIntercooledHeatExchanger&>(*editObject_.element);
      loadedIntercooled_ = ox::LoadIntercooledPage(ihe, matrixEntries_);
      const ox::IntercooledPage& p = loadedIntercooled_;
      txtNameIHE_->setText(Q(p.name));
      txtDescriptionIHE_->setText(Q(p.description));
      txtHeatRejectionIHE_->setText(Q(p.heatRejection));
      // Each option is checked only for its own code, and checking one clears the other.
      if (p.coolant == ox::kCoolantWater) optWater_->setChecked(true);
      if (p.coolant == ox::kCoolantOil) optOil_->setChecked(true);
      // A fluid code of neither kind leaves the options as they were: what they show then
      // is not the element's, and stays unstored unless the user picks one.
      loadedIntercooled_.coolant = CheckedCoolant();
      txtHeightIHE_->setText(Q(p.height));
      txtWidthIHE_->setText(Q(p.width));
      labFaceAreaIHE_->setText(Q(p.faceArea));
      ShowEntry(cboM3CarVKQ_, p.file);
      txtMassflowO_->setText(Q(p.massFlow));
      break;
    }
    case ox::kPageHeatSource: {
      const auto& source = dynamic_cast<const ox::CHeatSource&>(*editObject_.element);
      loadedHeatSource_ = ox::LoadHeatSourcePage(source);
      const ox::HeatSourcePage& p = loadedHeatSource_;
      txtNameHS_->setText(Q(p.name));
      txtDescriptionHS_->setText(Q(p.description));
      txtHSHeatRejection_->setText(Q(p.heatRejection));
      // An engine block's name and description are its own; its heat rejection is its
      // share of the circuit's.
      txtHSHeatRejection_->setEnabled(p.enabled);
      labDerived_->setVisible(!p.enabled);
      break;
    }
    default:
      break;
  }
}

// Reads the shown page back into the element. It returns whether ox reported a change. Nothing is
// stored when there is no copy, or when the selected element is not of the page's kind.
bool frmElementProperties::StorePage() {
  if (!editSystem_ || ox::PageOf(editObject_) != pageIndex_) return false;
  const bool isPascals = ox::Options().IsPascals;
  bool changed = false;
  switch (pageIndex_) {
    case ox::kPageEnvironment: {
      // shown is a copy of the loaded struct that Typed may update through ox::TypedAgain. p
      // starts empty and takes every field. The name field is read-only, so the loaded name is
      // copied.
      ox::EnvironmentPage shown = loadedEnvironment_, p;
      p.name = shown.name;
      p.description = Typed(txtDescriptionEnvironment_, shown.description);
      p.airTemperature = Typed(txtTtrackC_, shown.airTemperature);
      p.carVelocity = Typed(txtVCar_, shown.carVelocity);
      p.speedMinPC = Typed(txtVMinPC_, shown.speedMinPC);
      p.speedSteps = Typed(txtVSteps_, shown.speedSteps);
      p.heatMinPC = Typed(txtHMinPC_, shown.heatMinPC);
      p.heatSteps = Typed(txtHSteps_, shown.heatSteps);
      // A cell with no item reads as empty text.
      for (int r = 0; r < tblOperatingPoints_->rowCount(); ++r) {
        ox::OperatingPointRow row;
        for (int c = 0; c < 4; ++c) {
          const QTableWidgetItem* item = tblOperatingPoints_->item(r, c);
          row[static_cast<std::size_t>(c)] = item ? item->text().toStdString() : std::string();
        }
        p.operatingPoints.push_back(std::move(row));
      }
      // The store works on the copy's environment. What was read becomes the base for the next
      // store on this page.
      changed = ox::StoreEnvironmentPage(p, shown, *editObject_.environment);
      loadedEnvironment_ = p;
      break;
    }
    case ox::kPageCircuit: {
      ox::CircuitPage shown = loadedCircuit_, p;
      p.name = Typed(txtNameCircuit_, shown.name);
      p.description = Typed(txtDescriptionEngine_, shown.description);
      p.heatRejection = Typed(txtHR_, shown.heatRejection);
      p.massFlow = Typed(txtMassflowW_, shown.massFlow);
      p.coolantLimit = Typed(txtCoolantLimit_, shown.coolantLimit);
      changed = ox::StoreCircuitPage(p, shown, *editObject_.circuit);
      loadedCircuit_ = p;
      break;
    }
    case ox::kPageDucted: {
      ox::DuctedPage shown = loadedDucted_, p;
      p.name = Typed(txtNameDHE_, shown.name);
      p.description = Typed(txtDescriptionDHE_, shown.description);
      p.angle = Typed(txtAngle_, shown.angle);
      p.height = Typed(txtHeight_, shown.height);
      p.width = Typed(txtWidth_, shown.width);
      p.carFile = Chosen(cboM1CarVKQ_, shown.carFile);
      p.modelFile = Chosen(cboM1ModelVKQ_, shown.modelFile);
      p.tunnelVelocity = Typed(txtVtun_, shown.tunnelVelocity);
      p.tunnelTemperature = Typed(txtTtunC_, shown.tunnelTemperature);
      p.pressureFront = Typed(txtP2_, shown.pressureFront);
      p.pressureBack = Typed(txtP3_, shown.pressureBack);
      p.pressureFrontBlanked = Typed(txtP1b_, shown.pressureFrontBlanked);
      ReadFan(p);
      // The duct is stored by its reference from the item data, not by the text shown.
      p.inDuctOf = cboInDuctOf_->currentData().toString().toStdString();
      changed = ox::StoreDuctedPage(p, shown, dynamic_cast<ox::CDuctedHeatExchanger&>(*editObject_.element), isPascals);
      loadedDucted_ = p;
      break;
    }
    case ox::kPageIntercooled: {
      ox::IntercooledPage shown = loadedIntercooled_, p;
      p.name = Typed(txtNameIHE_, shown.name);
      p.description = Typed(txtDescriptionIHE_, shown.description);
      p.heatRejection = Typed(txtHeatRejectionIHE_, shown.heatRejection);
      p.coolant = CheckedCoolant();
      // After a click, the loaded fluid is set to 0, so the picked fluid is compared with 0 rather
      // than with the loaded code.
      if (coolantPicked_) shown.coolant = 0;
      p.height = Typed(txtHeightIHE_, shown.height);
      p.width = Typed(txtWidthIHE_, shown.width);
      p.file = Chosen(cboM3CarVKQ_, shown.file);
      p.massFlow = Typed(txtMassflowO_, shown.massFlow);
      changed = ox::StoreIntercooledPage(p, shown, dynamic_cast<ox::CIntercooledHeatExchanger&>(*editObject_.element));
      loadedIntercooled_ = p;
      break;
    }
    case ox::kPageHeatSource: {
      ox::HeatSourcePage shown = loadedHeatSource_, p;
      p.name = Typed(txtNameHS_, shown.name);
      p.description = Typed(txtDescriptionHS_, shown.description);
      p.heatRejection = Typed(txtHSHeatRejection_, shown.heatRejection);
      changed = ox::StoreHeatSourcePage(p, shown, dynamic_cast<ox::CHeatSource&>(*editObject_.element));
      loadedHeatSource_ = p;
      break;
    }
    default:
      return false;
  }
  // What the fields show now is what the element holds: the next store compares with it.
  chosen_.clear();
  coolantPicked_ = false;
  // pendingChange_ stays set once any store has reported a change, until Apply succeeds.
  pendingChange_ = pendingChange_ || changed;
  // The copy is rebuilt after every store, so the tree and the next page read the values just
  // stored.
  editSystem_->Build();
  return changed;
}

// ---------------------------------------------------------------------------------------
// Buttons

void frmElementProperties::cmdAdd_Click() {
  // Asks for the kind of element, then adds it after the selected node. No result from
  // ox::AddElement means nothing was added.
  try {
    const int kind = frmAddElement::Ask(this);
    const std::optional<int> added = ox::AddElement(*editSystem_, outline_, selectedNode_, kind);
    if (!added) return;
    structureChanged_ = true;
    // The tree is rebuilt around the page still shown; selecting the new element stores
    // that page first.
    BuildTree();
    // The rebuilt tree first shows the current node again, so SelectNode can store its page and
    // fall back to it on failure.
    SelectTreeItem(selectedNode_);
    SelectNode(*added);
  } catch (const std::exception&) {
    ox::Platform().Beep();
  }
}

// No next node means nothing was removed, and the user hears a beep.
void frmElementProperties::cmdRemove_Click() {
  try {
    const std::optional<int> next = ox::RemoveElement(*editSystem_, outline_, selectedNode_);
    if (!next) {
      ox::Platform().Beep();
      return;
    }
    structureChanged_ = true;
    // The removed element's page is dropped unstored.
    BuildTree();
    SelectTreeItem(*next);
    SetEditObject(*next);
    ShowPage();
  } catch (const std::exception&) {
    ox::Platform().Beep();
  }
}

// Beeps when nothing moved. An outcome is still followed by a rebuild and reselection. The page
// and editObject_ stay as they were, so no store is needed.
void frmElementProperties::cmdMoveUp_Click() {
  try {
    const std::optional<ox::MoveOutcome> outcome = ox::MoveElement(*editSystem_, outline_, selectedNode_, true);
    if (!outcome || !outcome->moved) ox::Platform().Beep();
    if (!outcome) return;
    if (outcome->moved) structureChanged_ = true;
    BuildTree();
    SelectTreeItem(outcome->selected);
  } catch (const std::exception&) {
    ox::Platform().Beep();
  }
}

// Same steps as Move Up, in the other direction.
void frmElementProperties::cmdMoveDown_Click() {
  try {
    const std::optional<ox::MoveOutcome> outcome = ox::MoveElement(*editSystem_, outline_, selectedNode_, false);
    if (!outcome || !outcome->moved) ox::Platform().Beep();
    if (!outcome) return;
    if (outcome->moved) structureChanged_ = true;
    BuildTree();
    SelectTreeItem(outcome->selected);
  } catch (const std::exception&) {
    ox::Platform().Beep();
  }
}

// Stores the page, validates the copy and hands a copy of it to the main window. It returns false
// when the user stops at the warning, when the main window refuses, or on an exception, and the
// dialog then keeps every change.
bool frmElementProperties::Apply() {
  if (!editSystem_) return false;
  try {
    // The result is not needed here: pendingChange_ already holds whether any store changed
    // something.
    StorePage();
    RefreshTreeNames();
    if (!pendingChange_ && !structureChanged_) {
      // Nothing differs from the current document: no step, no mark, no recomputing.
      SavePlacement(*this, kElementPropertiesSection, "Left", "Top");
      return true;
    }
    std::string report;
    // IsValid fills report with the doubtful values. The user may still go on from the warning
    // window.
    if (!editSystem_->IsValid(report) &&
        !frmWarn::Ask(this, kWarnTopProperties, kWarnBottomProperties, report))
      return false;
    // The main window receives a copy: the editor goes on with its own, so a later
    // Apply is a change of its own and Cancel never touches the current document.
    std::unique_ptr<ox::CCoolingSystem> next = ox::CopyDocument(*editSystem_);
    // Elements added, removed or moved: the shown channel starts again from the first.
    // The selection in force stays until the new document is current.
    SelectionState shown = CurrentSelection();
    // ResetSelection works on the global selection. The selection it gives for the new document is
    // kept for ApplyDocument, and the old one is put back so the current document is never shown
    // with it.
    if (structureChanged_) {
      const SelectionState before = shown;
      ox::Selection().ResetSelection(*next);
      shown = CurrentSelection();
      RestoreSelection(before);
    }
    // A document that cannot be computed is not applied: the dialog stays open with the
    // changes, the main window as it was.
    if (!main_.ApplyDocument(std::move(next), kApplyStepName, shown)) return false;
    // The flags are cleared only after the main window took the document, so a failed Apply can be
    // repeated.
    structureChanged_ = false;
    pendingChange_ = false;
    SavePlacement(*this, kElementPropertiesSection, "Left", "Top");
    return true;
  } catch (const std::exception& e) {
    // A value the document cannot hold: the page stays as typed, to be mended.
    ox::Platform().MessageBox(ApplyFailure(e), ox::MsgIcon::Information);
    return false;
  }
}

// The Enter key also lands here, since Apply is the default button.
void frmElementProperties::cmdApply_Click() { Apply(); }

// OK closes the dialog only when Apply went through.
void frmElementProperties::cmdOk_Click() {
  if (Apply()) accept();
}

// reject closes the dialog without storing anything. Only Apply hands a copy to the main window.
void frmElementProperties::cmdCancel_Click() { reject(); }

}  // namespace oxui
