#include "ui/frm_main.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <cmath>
#include <exception>
#include <filesystem>
#include <system_error>

#include "app/app_state.h"
#include "app/channel_selection.h"
#include "app/channel_tree.h"
#include "app/document_copy.h"
#include "app/command_messages.h"
#include "app/failure_report.h"
#include "app/file_services.h"
#include "app/settings.h"
#include "model/engine_circuit.h"
#include "model/file_kind.h"
#include "numerics/checked.h"
#include "numerics/error.h"
#include "numerics/numtext.h"
#include "numerics/platform.h"
#include "app/help_topics.h"
#include "ui/export_menu.h"
#include "ui/document_commands.h"
#include "ui/frm_about.h"
#include "ui/frm_edit_matrix_file.h"
#include "ui/frm_element_properties.h"
#include "ui/frm_goal_seek.h"
#include "ui/frm_operating_points.h"
#include "ui/frm_options.h"
#include "ui/frm_print.h"
#include "ui/frm_select_channels.h"
#include "ui/frm_study.h"
#include "ui/output.h"
#include "ui/output_grid.h"
#include "ui/range_chart.h"
#include "ui/system_view.h"
#include "version.h"

// Resources of a static library are registered by hand; the name is the .qrc's.
static void InitOxtavelResources() { Q_INIT_RESOURCE(oxtavel); }

namespace oxui {
namespace {

frmMain* g_instance = nullptr;
constexpr const char* kPositionSection = "Position";
// Far beyond the widest desktop (about 70 000 pixels at 96 dpi).
constexpr double kMaxPositionTwips = 1e6;

// An error's own description.
std::string DescriptionOf(const std::exception& e) {
  const auto* ox = dynamic_cast<const ox::OxError*>(&e);
  return ox ? ox->Description() : e.what();
}

// Menu texts take '&' as the access key marker; a path shows its own '&' as it is.
QString MenuEscaped(const std::string& text) { return QString::fromStdString(text).replace("&", "&&"); }

// The document's name as the caption and the questions show it.
std::string DocumentTitle() {
  std::string folder, name, extension;
  ox::SplitPath(ox::App().CurrentFileName, folder, name, extension);
  return name.empty() ? "Untitled" : name;
}

// Only a name that leads nowhere is "not found"; a folder, a symbolic link loop or a file
// that cannot be read goes on to the read, which says what is wrong with it.
bool IsMissingFile(const std::string& name) {
  std::error_code ec;
  return name.empty() || std::filesystem::status(std::filesystem::path(name), ec).type() ==
                             std::filesystem::file_type::not_found;
}

// The side of an element's cell, in pixels, when the document draws itself into a
// picture of `size`: the document's own rule for a picture surface (margin 0.25, row
// gap 0.1, rows of 2.25 cells).
double DrawingCell(ox::CCoolingSystem& document, QSize size) {
  int widest = 0, rows = 0;
  for (int i = 1; i <= document.ItemCount(); ++i)
    if (const auto* circuit = dynamic_cast<const ox::CEngineCircuit*>(&document.Item(i))) {
      widest = std::max(widest, static_cast<int>(circuit->Count()));
      if (circuit->Count() > 0) ++rows;
    }
  if (rows == 0) return 0;
  const double across = size.width() / (2 * 0.25 + widest + 0.5);
  const double down = size.height() / ((rows + 1) * 0.1 + rows * 2.25);
  return std::min(across, down);
}

}  // namespace

frmMain::frmMain(QWidget* parent) : QMainWindow(parent) {
  InitOxtavelResources();
  g_instance = this;
  setObjectName("frmMain");
  setWindowIcon(QIcon(":/icons/oxtavel.svg"));
  history_ = new QUndoStack(this);
  history_->setUndoLimit(kUndoSteps);
  connect(history_, &QUndoStack::cleanChanged, this, [this] { UpdateCaption(); });
  connect(history_, &QUndoStack::indexChanged, this, [this] { UpdateCaption(); });
  BuildMenus();
  BuildViews();
  tlbToolbar_ = addToolBar("Toolbar");
  tlbToolbar_->setObjectName("tlbToolbar");
  tlbToolbar_->setMovable(false);
  tlbToolbar_->setIconSize(QSize(24, 24));
  tmrTimer_.setObjectName("tmrTimer");
  connect(&tmrTimer_, &QTimer::timeout, this, &frmMain::LayoutTick);
  SetCaption("");
}

frmMain::~frmMain() {
  // The history is a child destroyed after this body; its last signals must not reach a
  // window that is already half gone.
  if (history_) history_->disconnect(this);
  delete about_;
  delete print_;
  if (g_instance == this) g_instance = nullptr;
}

frmMain* frmMain::Instance() { return g_instance; }

QAction* frmMain::AddMenuItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& key,
                              void (frmMain::*slot)()) {
  auto* action = menu->addAction(caption);
  action->setObjectName(name);
  if (!key.isEmpty()) action->setShortcut(key);
  connect(action, &QAction::triggered, this, slot);
  return action;
}

void frmMain::BuildMenus() {
  mnuFile_ = menuBar()->addMenu("&File");
  mnuFile_->setObjectName("mnuFile");
  mnuFile_->menuAction()->setObjectName("mnuFile");
  AddMenuItem(mnuFile_, "mnuFNew", "&New", QKeySequence("Ctrl+N"), &frmMain::mnuFNew_Click);
  AddMenuItem(mnuFile_, "mnuFOpen", "&Open...", QKeySequence("Ctrl+O"), &frmMain::mnuFOpen_Click);
  AddMenuItem(mnuFile_, "mnuFSave", "&Save", QKeySequence("Ctrl+S"), &frmMain::mnuFSave_Click);
  AddMenuItem(mnuFile_, "mnuFSaveAs", "Save &As...", QKeySequence(), &frmMain::mnuFSaveAs_Click);
  AddCompareItems(mnuFile_);
  mnuFile_->addSeparator()->setObjectName("mnuFSep1");
  mnuFExport_ = AddExportMenu(*mnuFile_);
  mnuFPrintPreview_ = AddMenuItem(mnuFile_, "mnuFPrintPreview", "Print Pre&view...", QKeySequence(),
                                  &frmMain::mnuFPrintPreview_Click);
  mnuFPrint_ = AddMenuItem(mnuFile_, "mnuFPrint", "&Print...", QKeySequence("Ctrl+P"), &frmMain::mnuFPrint_Click);
  for (QAction* item : {mnuFExport_->menuAction(), mnuFPrintPreview_, mnuFPrint_}) item->setEnabled(false);
  // The recent files: separators at 0 and max + 1, the files between them, hidden until
  // they hold a path.
  for (int i = 0; i <= kMruFiles + 1; ++i) {
    QAction* entry = nullptr;
    if (i == 0 || i == kMruFiles + 1) {
      entry = mnuFile_->addSeparator();
    } else {
      entry = mnuFile_->addAction(QString());
      entry->setVisible(false);
      connect(entry, &QAction::triggered, this, [this, i] { mnuFMRU_Click(i); });
    }
    entry->setObjectName(QString("mnuFMRU%1").arg(i));
    mnuFMRU_.push_back(entry);
  }
  mnuFExit_ = AddMenuItem(mnuFile_, "mnuFExit", "E&xit", QKeySequence(), &frmMain::mnuFExit_Click);

  BuildEditMenu();

  mnuView_ = menuBar()->addMenu("&View");
  mnuView_->setObjectName("mnuView");
  mnuView_->menuAction()->setObjectName("mnuView");
  mnuVSystem_ = AddMenuItem(mnuView_, "mnuVSystem", "&System", QKeySequence("Ctrl+Y"), &frmMain::mnuVSystem_Click);
  mnuVRange_ = AddMenuItem(mnuView_, "mnuVRange", "&Range", QKeySequence("Ctrl+R"), &frmMain::mnuVRange_Click);
  mnuVTable_ = AddMenuItem(mnuView_, "mnuVTable", "&Table", QKeySequence("Ctrl+T"), &frmMain::mnuVTable_Click);
  for (QAction* view : {mnuVSystem_, mnuVRange_, mnuVTable_}) view->setCheckable(true);
  mnuVRange_->setEnabled(false);
  mnuVTable_->setEnabled(false);
  mnuView_->addSeparator()->setObjectName("mnuVsep");
  AddMenuItem(mnuView_, "mnuVSelectChannels", "Select Channe&l", QKeySequence("Ctrl+L"),
              &frmMain::mnuVSelectChannels_Click);
  mnuVFitRange_ = AddMenuItem(mnuView_, "mnuVFitRange", "&Fit Range to Results", QKeySequence(),
                              &frmMain::mnuVFitRange_Click);
  mnuVFitRange_->setEnabled(false);
  AddCompareChoice(mnuView_);
  AddMenuItem(mnuView_, "mnuVSystemProperties", "System &Properties", QKeySequence(Qt::Key_F4),
              &frmMain::mnuVSystemProperties_Click);
  AddMenuItem(mnuView_, "mnuVOperatingPoints", "&Operating Points", QKeySequence(),
              &frmMain::mnuVOperatingPoints_Click);

  mnuTools_ = menuBar()->addMenu("&Tools");
  mnuTools_->setObjectName("mnuTools");
  mnuTools_->menuAction()->setObjectName("mnuTools");
  AddMenuItem(mnuTools_, "mnuTGoalSeek", "&Goal Seek...", QKeySequence(), &frmMain::mnuTGoalSeek_Click);
  AddMenuItem(mnuTools_, "mnuTStudy", "&Study...", QKeySequence(), &frmMain::mnuTStudy_Click);
  AddMenuItem(mnuTools_, "mnuTEditMatrixData", "&Matrix Data Editor", QKeySequence(),
              &frmMain::mnuTEditMatrixData_Click);
  AddMenuItem(mnuTools_, "mnuTOptions", "&Options...", QKeySequence(), &frmMain::mnuTOptions_Click);

  mnuHelp_ = menuBar()->addMenu("&Help");
  mnuHelp_->setObjectName("mnuHelp");
  mnuHelp_->menuAction()->setObjectName("mnuHelp");
  AddMenuItem(mnuHelp_, "mnuHelpContents", "&Help Contents", QKeySequence(), &frmMain::mnuHelpContents_Click);
  // F1 opens the help at its contents; the dialogs' own F1 opens their pages.
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(f1, &QShortcut::activated, this, &frmMain::mnuHelpContents_Click);
  mnuHelp_->addSeparator()->setObjectName("mnuHelpSep");
  AddMenuItem(mnuHelp_, "mnuHAbout", "&About...", QKeySequence(), &frmMain::mnuHAbout_Click);
}

void frmMain::BuildEditMenu() {
  mnuEdit_ = menuBar()->addMenu("&Edit");
  mnuEdit_->setObjectName("mnuEdit");
  mnuEdit_->menuAction()->setObjectName("mnuEdit");
  // The items carry the step's name: "&Undo System Properties", "&Redo Channel Range".
  QAction* undo = history_->createUndoAction(this, "&Undo");
  undo->setObjectName("mnuEUndo");
  undo->setShortcut(QKeySequence("Ctrl+Z"));
  QAction* redo = history_->createRedoAction(this, "&Redo");
  redo->setObjectName("mnuERedo");
  redo->setShortcut(QKeySequence("Ctrl+Shift+Z"));
  mnuEdit_->addAction(undo);
  mnuEdit_->addAction(redo);
}

void frmMain::BuildViews() {
  auto* area = new QWidget(this);
  area->setObjectName("viewArea");
  auto* layout = new QGridLayout(area);
  const int margin = static_cast<int>(std::lround(kMarginTwips / TwipsPerPixelX()));
  layout->setContentsMargins(margin, margin, margin, margin);

  picSystem_ = new SystemView(area);
  // Redrawn at the next settled tick, as after a resize.
  connect(picSystem_, &SystemView::RedrawWanted, this, [this] { resizePending_ = true; });
  picRange_ = new QWidget(area);
  picRange_->setObjectName("picRange");
  picRange_->setAutoFillBackground(true);
  picRange_->setBackgroundRole(QPalette::Window);
  auto* rangeLayout = new QGridLayout(picRange_);
  rangeLayout->setContentsMargins(0, 0, 0, 0);
  chtRange_ = new RangeChart(picRange_);
  rangeLayout->addWidget(chtRange_, 0, 0);
  grdOutput_ = new OutputGrid(area);

  // The three views share one place; only the current one is shown. Above them, while
  // comparing, a line saying what they show.
  lblCompare_ = new QLabel(area);
  lblCompare_->setObjectName("lblCompare");
  lblCompare_->setWordWrap(true);
  lblCompare_->hide();
  lblCompare_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  layout->addWidget(lblCompare_, 0, 0);
  layout->setRowStretch(1, 1);
  layout->addWidget(picSystem_, 1, 0);
  layout->addWidget(picRange_, 1, 0);
  layout->addWidget(grdOutput_, 1, 0);
  picRange_->hide();
  grdOutput_->hide();
  setCentralWidget(area);
  lblStatus_ = new QLabel(this);
  lblStatus_->setObjectName("lblStatus");
  statusBar()->addWidget(lblStatus_, 1);

  for (QWidget* view : std::initializer_list<QWidget*>{picSystem_, picRange_, chtRange_, grdOutput_}) {
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint& pos) { ShowViewMenu(view, pos); });
  }
}

void frmMain::ShowViewMenu(QWidget* source, const QPoint& pos) {
  // A scrolling view reports the position in its viewport.
  QWidget* origin = source;
  if (auto* scroller = qobject_cast<QAbstractScrollArea*>(source)) origin = scroller->viewport();
  if (source != grdOutput_) {
    mnuView_->popup(origin->mapToGlobal(pos));
    return;
  }
  // The Table's own command first, then the View menu's.
  auto* menu = new QMenu(this);
  menu->setObjectName("mnuTableContext");
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QAction* copy = menu->addAction("Copy with full precision");
  copy->setObjectName("mnuTCopyFullPrecision");
  connect(copy, &QAction::triggered, this, [this] { CopyTableFullPrecision(); });
  menu->addSeparator();
  menu->addActions(mnuView_->actions());
  menu->popup(origin->mapToGlobal(pos));
}

void frmMain::CopyTableFullPrecision() {
  ox::AppState& app = ox::App();
  if (!app.CurrentSystem || !ox::ResultsAvailable()) {
    ox::Platform().Beep();
    return;
  }
  try {
    QApplication::clipboard()->setText(QString::fromStdString(FullPrecisionTable(SelectedRange(*app.CurrentSystem))));
  } catch (const std::exception&) {
    ox::Platform().Beep();
  }
}

void frmMain::InitToolbar() {
  struct Button {
    const char* key;
    const char* tip;
  };
  static const Button buttons[] = {{nullptr, nullptr},          {"new", "New File"},
                                   {"open", "Open File"},       {"save", "Save File"},
                                   {"print", "Print Current View"}, {nullptr, nullptr},
                                   {"system", "View System"},   {"range", "View Range"},
                                   {"table", "View Table"},     {nullptr, nullptr},
                                   {"properties", "System Properties"}, {"channels", "Select Channel"}};
  tlbToolbar_->clear();
  for (const Button& b : buttons) {
    try {
      if (!b.key) {
        tlbToolbar_->addSeparator();
        continue;
      }
      const QString key = b.key;
      QAction* action = tlbToolbar_->addAction(QIcon(":/icons/" + key + ".svg"), b.tip);
      action->setObjectName(key);
      action->setToolTip(b.tip);
      connect(action, &QAction::triggered, this, [this, key] { ToolbarClick(key); });
      if (QWidget* button = tlbToolbar_->widgetForAction(action)) button->setObjectName(key);
      if (key == "print" || key == "range" || key == "table") action->setEnabled(false);
    } catch (const std::exception&) {
      // A button that cannot be made is left out; the menus still offer its command.
    }
  }
}

QAction* frmMain::MenuItem(const QString& name) const {
  for (QAction* action : findChildren<QAction*>(name))
    if (action->parent() != tlbToolbar_) return action;
  return nullptr;
}

QAction* frmMain::ToolButton(const QString& key) const {
  for (QAction* action : tlbToolbar_->actions())
    if (action->objectName() == key) return action;
  return nullptr;
}

void frmMain::ToolbarClick(const QString& key) {
  if (key == "new") mnuFNew_Click();
  else if (key == "open") mnuFOpen_Click();
  else if (key == "save") mnuFSave_Click();
  else if (key == "print") mnuFPrint_Click();
  else if (key == "properties") mnuVSystemProperties_Click();
  else if (key == "table") mnuVTable_Click();
  else if (key == "range") mnuVRange_Click();
  else if (key == "system") mnuVSystem_Click();
  else if (key == "channels") mnuVSelectChannels_Click();
}

frmAbout& frmMain::About() {
  // A window of its own, not a child: disabling this window must leave it usable.
  if (!about_) about_ = new frmAbout(nullptr);
  return *about_;
}

frmPrint& frmMain::PrintDialog() {
  if (!print_) print_ = new frmPrint(this);
  return *print_;
}

double frmMain::TwipsPerPixelX() const {
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  const double dpi = s ? s->logicalDotsPerInchX() : 96.0;
  return 1440.0 / (dpi > 0 ? dpi : 96.0);
}

double frmMain::TwipsPerPixelY() const {
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  const double dpi = s ? s->logicalDotsPerInchY() : 96.0;
  return 1440.0 / (dpi > 0 ? dpi : 96.0);
}

void frmMain::Load() {
  try {
    ox::StartUp();
    About().Load(kSplashMs, this, false);
    SetCaption("");
    RestorePosition();
    InitToolbar();
    mru_ = std::make_unique<ox::cMRUFileList>();
    try {
      mru_->Initialise(kMruFiles);
      ListFiles();
    } catch (const std::exception& e) {
      ox::Platform().MessageBox(std::string(kMruFailed) + "\r" + "Error was " + DescriptionOf(e),
                                ox::MsgIcon::Information);
    }
    tmrTimer_.setInterval(kLayoutTickMs);
    tmrTimer_.start();
    mnuVSystem_Click();
    // The first settled size after the window shows draws the system and shows the view.
    picSystem_->hide();
  } catch (const std::exception& e) {
    ox::Platform().MessageBox(kStartUpFailed + DescriptionOf(e), ox::MsgIcon::Critical);
  }
}

void frmMain::RestorePosition() {
  // Twips, as they were written in single precision; a hand-edited value beyond any
  // screen (or no number) gives way to its default before it is turned into pixels.
  auto number = [](const char* key, double fallback) {
    const double value = ox::ToNumber(ox::GetSetting(kPositionSection, key, ox::FormatGeneral(fallback)));
    if (!std::isfinite(value) || std::fabs(value) > kMaxPositionTwips) return fallback;
    return static_cast<double>(static_cast<float>(value));
  };
  const double tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
  const double left = number("Left", 0), top = number("Top", 0);
  double width = number("Width", 800 * tx), height = number("Height", 600 * ty);
  QSize size(static_cast<int>(std::lround(width / tx)), static_cast<int>(std::lround(height / ty)));
  // A size no one could work in (a damaged setting) gives way to the default.
  if (size.width() < 200 || size.height() < 150) size = QSize(800, 600);
  QPoint at(static_cast<int>(std::lround(left / tx)), static_cast<int>(std::lround(top / ty)));
  // A window stored on a screen that is gone comes back to the top-left corner.
  bool onScreen = false;
  for (const QScreen* s : QGuiApplication::screens())
    if (s->availableGeometry().intersects(QRect(at, size))) onScreen = true;
  if (!onScreen && !QGuiApplication::screens().isEmpty()) at = QPoint(0, 0);
  // Nor does a window larger than its screen (a small or strongly scaled one), whose
  // lower part would lie out of reach.
  const QScreen* target = QGuiApplication::screenAt(at);
  if (!target) target = QGuiApplication::primaryScreen();
  if (target && !target->availableGeometry().isEmpty())
    size = size.boundedTo(target->availableGeometry().size());
  move(at);
  resize(size);
  pendingOuterSize_ = size;
}

void frmMain::SavePosition() {
  const QRect outer = frameGeometry();
  const double tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
  auto text = [](double v) { return ox::FormatGeneral(static_cast<float>(v)); };
  ox::SaveSetting(kPositionSection, "Left", text(outer.x() * tx));
  ox::SaveSetting(kPositionSection, "Top", text(outer.y() * ty));
  ox::SaveSetting(kPositionSection, "Width", text(outer.width() * tx));
  ox::SaveSetting(kPositionSection, "Height", text(outer.height() * ty));
}

void frmMain::ListFiles() {
  if (!mru_) return;
  for (int i = 1; i < static_cast<int>(mnuFMRU_.size()) - 1; ++i) {
    QAction* entry = mnuFMRU_[static_cast<std::size_t>(i)];
    if (i > mru_->FileCount() || !mru_->FileExists(i)) {
      entry->setVisible(false);  // an entry taken off the list
      continue;
    }
    entry->setVisible(true);
    entry->setText("&" + QString::number(i) + "  " + MenuEscaped(ox::ShortenedPath(mru_->File(i))));
    entry->setData(QString::number(i));
    entry->setToolTip(QString::fromStdString(mru_->File(i)));
  }
}

void frmMain::SetCaption(const std::string& title) {
  setWindowTitle(QString("%1 %2.%3.%4 - [%5]")
                     .arg(ox::kProductName)
                     .arg(ox::kVersionMajor)
                     .arg(ox::kVersionMinor)
                     .arg(ox::kVersionRevision)
                     .arg(QString::fromStdString(title)));
}

void frmMain::ToggleViews(int viewCode) {
  ox::AppState& app = ox::App();
  if (ox::ResultsAvailable()) {
    mnuVRange_->setEnabled(true);
    mnuVTable_->setEnabled(true);
    mnuFPrint_->setEnabled(true);
  } else {
    app.CurrentView = ox::kViewSystem;
    picSystem_->Clear();
    mnuVRange_->setEnabled(false);
    mnuVTable_->setEnabled(false);
    mnuFPrint_->setEnabled(false);
  }
  auto check = [this](QAction* on) {
    for (QAction* view : {mnuVSystem_, mnuVRange_, mnuVTable_}) view->setChecked(view == on);
  };
  switch (viewCode) {
    case ox::kViewRange:
      if (mnuVRange_->isEnabled()) {
        check(mnuVRange_);
        app.CurrentView = ox::kViewRange;
      }
      break;
    case ox::kViewSystem:
      check(mnuVSystem_);
      app.CurrentView = ox::kViewSystem;
      break;
    case ox::kViewTable:
      if (mnuVTable_->isEnabled()) {
        check(mnuVTable_);
        app.CurrentView = ox::kViewTable;
      }
      break;
    default:
      break;
  }
  const bool systemWasHidden = picSystem_->isHidden();
  picSystem_->setVisible(mnuVSystem_->isChecked());
  // A hidden view is not laid out: the window may have changed size since the drawing
  // was made, so the System view is laid out and drawn again once its size settles.
  if (systemWasHidden && !picSystem_->isHidden()) resizePending_ = true;
  picRange_->setVisible(mnuVRange_->isChecked());
  grdOutput_->setVisible(mnuVTable_->isChecked());
  if (QAction* range = ToolButton("range")) range->setEnabled(mnuVRange_->isEnabled());
  if (QAction* table = ToolButton("table")) table->setEnabled(mnuVTable_->isEnabled());
  if (QAction* print = ToolButton("print")) print->setEnabled(ox::ResultsAvailable());
  mnuFPrintPreview_->setEnabled(mnuFPrint_->isEnabled());
  mnuFExport_->menuAction()->setEnabled(mnuFPrint_->isEnabled());
  UpdateCaption();
}

void frmMain::UpdateCaption() {
  const std::string compared = comparison_.Active() ? " \u2014 compared with " + comparison_.Name() : "";
  SetCaption(DocumentTitle() + (IsModified() ? " *" : "") + compared);
  UpdateStatus();
}

void frmMain::SetChannelHeading(const QString& heading) {
  channelHeading_ = heading;
  UpdateStatus();
}

QString frmMain::StatusText() const { return lblStatus_ ? lblStatus_->text() : QString(); }

void frmMain::mnuVFitRange_Click() {
  ox::AppState& app = ox::App();
  if (!app.CurrentSystem || !ox::ResultsAvailable()) {
    ox::Platform().Beep();
    return;
  }
  ox::CCoolingSystem& doc = *app.CurrentSystem;
  try {
    const RangeInputs in = SelectedRange(doc);
    ox::ChannelRange range;
    if (!ox::FitRange(FittedValues(in), range) || !ox::ChangesChannel(*in.channel, range)) {
      ox::Platform().Beep();  // nothing to fit, or the range fits already
      return;
    }
    const SelectionState chosen = CurrentSelection();
    std::unique_ptr<ox::CCoolingSystem> next = ox::CopyDocument(doc);
    ox::StoreRange(next->Circuit(in.circuitIndex == 1 ? "Water Circuit" : "Oil Circuit")
                       .Item(in.elementIndex)
                       .Channels()
                       ->Item(in.channel->Key),
                   range);
    ApplyDocument(std::move(next), kFitRangeStep, chosen);
  } catch (const std::exception&) {
    ox::Platform().Beep();
  }
}

void frmMain::UpdateStatus() {
  if (mnuVFitRange_) mnuVFitRange_->setEnabled(ox::ResultsAvailable());
  if (!lblStatus_) return;
  QString text;
  if (ox::ResultsAvailable()) {
    if (mnuVSystem_ && mnuVSystem_->isChecked())
      text = "System at the design point: full heat rejection at maximum air speed";
    else
      text = channelHeading_;
  }
  lblStatus_->setText(text);
}

bool frmMain::IsModified() const { return history_ && !history_->isClean(); }

void frmMain::mnuVSystem_Click() { ToggleViews(ox::kViewSystem); }
void frmMain::mnuVRange_Click() { ToggleViews(ox::kViewRange); }
void frmMain::mnuVTable_Click() { ToggleViews(ox::kViewTable); }

void frmMain::DrawSystem() {
  ox::AppState& app = ox::App();
  if (!app.CurrentSystem) {
    picSystem_->Clear();
    return;
  }
  picSystem_->FitLabels(DrawingCell(*app.CurrentSystem, picSystem_->size()), comparison_.Active());
  ox::CCoolingSystem* reference = comparison_.reference.get();
  picSystem_->Render([&app, reference](ox::DrawingSurface& surface) { app.CurrentSystem->Draw(surface, reference); });
  // An open Operating Points window follows the results.
  if (operatingPoints_ && operatingPoints_->isVisible()) operatingPoints_->Show(*app.CurrentSystem);
}

void frmMain::LayoutTick() {
  // Once the frame is known, the stored size is made the outer size it was saved as.
  // The window manager may take a moment to frame a new window; give it a second.
  if (pendingOuterSize_.isValid() && isVisible()) {
    const QSize frame = frameGeometry().size() - size();
    if (frame.width() > 0 || frame.height() > 0) {
      resize(pendingOuterSize_ - frame);
      pendingOuterSize_ = QSize();
    } else if (++frameWaitTicks_ >= 10) {
      pendingOuterSize_ = QSize();
    }
  }
  const QSize outer = frameGeometry().size();
  if (resizePending_ && outer == lastSize_) {
    resizePending_ = false;
    try {
      DrawSystem();
    } catch (const std::exception&) {
      // A drawing that fails leaves the picture as far as it got; the timer runs on.
    }
    try {
      ToggleViews(0);
    } catch (const std::exception&) {
    }
  }
  lastSize_ = outer;
}

void frmMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  resizePending_ = true;
}

void frmMain::FileNew() {
  ox::FileNew();
  history_->clear();
  NoteSelection();
}

void frmMain::mnuFNew_Click() {
  try {
    if (!QuerySave()) return;
    FileNew();
    ToggleViews(ox::kViewSystem);
  } catch (const std::exception&) {
  }
}

void frmMain::mnuFOpen_Click() {
  try {
    if (!QuerySave()) return;
    std::string name;
    if (ox::FileNameDialog("open", ox::kCoolingSystemFilter, name)) FileOpen(name);
  } catch (const std::exception&) {
  }
}

void frmMain::mnuFMRU_Click(int position) {
  try {
    if (mru_ && QuerySave()) FileOpen(mru_->File(position));
  } catch (const std::exception&) {
  }
}

void frmMain::FileOpen(const std::string& fileName) {
  ox::CommandMessages messages;  // a flood of one message becomes four boxes
  if (IsMissingFile(fileName)) {
    ox::Platform().MessageBox("File: " + fileName + " not found", ox::MsgIcon::Information);
    // A recent file that is gone is of no more use in the list.
    if (mru_) {
      mru_->RemoveFile(fileName);
      ListFiles();
    }
    return;
  }
  // The file is read into a document of its own, which replaces the current one only
  // when the whole file was read: a damaged file leaves the open document untouched.
  std::unique_ptr<ox::CCoolingSystem> document;
  try {
    document = ox::CCoolingSystem::MakeDefault();
    document->ReadData(fileName);
  } catch (const std::exception& e) {
    // A file of another kind is told as just that, not as a failed read.
    const auto* ox = dynamic_cast<const ox::OxError*>(&e);
    ox::Platform().MessageBox(ox && ox->Number() == ox::err::OtherKindOfFile
                                  ? ox->Description()
                                  : ox::FailureReport(ox::CouldNot("open", fileName), e, "CCoolingSystem.ReadData",
                                                      fileName),
                              ox::MsgIcon::Exclamation);
    return;
  }
  ox::AppState& app = ox::App();
  app.CurrentSystem = std::move(document);
  history_->clear();
  if (mru_) {
    mru_->AddFile(fileName);
    ListFiles();
  }
  app.CurrentFileName = fileName;
  ox::Selection().ResetSelection(*app.CurrentSystem);
  NoteSelection();
  RefreshOutput(*this);
}

bool frmMain::ApplyDocument(std::unique_ptr<ox::CCoolingSystem> next, const QString& stepName) {
  return ApplyDocument(std::move(next), stepName, CurrentSelection());
}

bool frmMain::ApplyDocument(std::unique_ptr<ox::CCoolingSystem> next, const QString& stepName,
                            const SelectionState& selection) {
  if (!next) return false;
  {
    ox::CommandMessages messages;  // a flood of one message becomes four boxes
    // Solved aside: only a document with results of its own grid becomes current.
    if (!ComputeResults(*next)) return false;
  }
  history_->push(new ReplaceDocumentCommand(std::move(next), shownSelection_, selection, stepName,
                                            [this](bool first) { ShowDocument(first); }));
  return true;
}

void frmMain::ShowDocument(bool firstApplication) {
  ox::CommandMessages messages;  // a flood of one message becomes four boxes
  NoteSelection();
  ox::CCoolingSystem* doc = ox::App().CurrentSystem.get();
  if (firstApplication) {
    ox::ResultsAvailable() = true;
    ShowResults(*this);
    return;
  }
  // Undone back to a system without elements (a new document): nothing to compute, as
  // after File New.
  if (doc && doc->GetFirstCircuit() == 0) {
    ox::ResultsAvailable() = false;
    ToggleViews(ox::kViewSystem);
    return;
  }
  RefreshOutput(*this);
}

bool frmMain::QuerySave() {
  if (!IsModified()) return true;
  const ox::MsgResult answer = ox::Platform().MessageBox("Save changes to " + DocumentTitle() + "?",
                                                         ox::MsgIcon::Exclamation, ox::MsgButtons::SaveDiscardCancel);
  if (answer == ox::MsgResult::No) return true;
  if (answer != ox::MsgResult::Yes) return false;
  const std::string current = ox::App().CurrentFileName;
  return current.empty() ? FileSaveAs() : FileSave(current);
}

bool frmMain::FileSave(const std::string& fileName) {
  ox::AppState& app = ox::App();
  if (!app.CurrentSystem) return false;
  // A matrix file or any other file that is no cooling system is only replaced on a Yes.
  if (ox::IsOtherKindOfFile(fileName) &&
      ox::Platform().MessageBox(ox::ReplaceOtherFileQuestion(fileName), ox::MsgIcon::Exclamation,
                                ox::MsgButtons::YesNo) != ox::MsgResult::Yes)
    return false;
  try {
    app.CurrentSystem->WriteData(fileName);
  } catch (const std::exception& e) {
    ox::Platform().MessageBox(
        ox::FailureReport(ox::CouldNot("save", fileName), e, "CCoolingSystem.WriteData", fileName),
        ox::MsgIcon::Exclamation);
    return false;
  }
  if (mru_) {
    mru_->AddFile(fileName);
    ListFiles();
  }
  app.CurrentFileName = fileName;
  history_->setClean();
  UpdateCaption();
  return true;
}

void frmMain::mnuFSave_Click() {
  const std::string current = ox::App().CurrentFileName;
  if (!current.empty())
    FileSave(current);
  else
    FileSaveAs();
}

void frmMain::mnuFSaveAs_Click() { FileSaveAs(); }

bool frmMain::FileSaveAs() {
  bool saved = false;
  try {
    std::string name = ox::App().CurrentFileName;
    if (ox::FileNameDialog("save as", ox::kCoolingSystemFilter, name)) saved = FileSave(name);
    ToggleViews(0);
  } catch (const std::exception&) {
  }
  return saved;
}

void frmMain::mnuFPrint_Click() {
  if (!ox::ResultsAvailable()) {
    ox::Platform().Beep();
    return;
  }
  try {
    PrintDialog().Show();
  } catch (const std::exception& e) {
    ox::Platform().MessageBox(ox::FailureReport(kPrintFailed, e, "frmMain.mnuFPrint_Click"),
                              ox::MsgIcon::Exclamation);
  }
}

void frmMain::mnuFPrintPreview_Click() { ShowPrintPreview(PrintDialog().Printer(), this); }

void frmMain::mnuFExit_Click() { close(); }

// The dialogs and editors of these commands open here.
void frmMain::mnuVSelectChannels_Click() {
  try {
    SelectChannels().Load();
  } catch (const std::exception&) {
  }
}

void frmMain::mnuVOperatingPoints_Click() {
  if (!operatingPoints_) operatingPoints_ = new frmOperatingPoints(this);
  if (ox::App().CurrentSystem) operatingPoints_->Show(*ox::App().CurrentSystem);
  operatingPoints_->show();
  operatingPoints_->raise();
}

frmSelectChannels& frmMain::SelectChannels() {
  if (!selectChannels_) selectChannels_ = new frmSelectChannels(*this, this);
  return *selectChannels_;
}

void frmMain::mnuTEditMatrixData_Click() {
  frmEditMatrixFile editor(this);
  editor.Load();
  editor.exec();
}

frmGoalSeek& frmMain::GoalSeek() {
  if (!goalSeek_) goalSeek_ = new frmGoalSeek(*this, this);
  return *goalSeek_;
}

frmStudy& frmMain::Study() {
  if (!study_) study_ = new frmStudy(*this, this);
  return *study_;
}

void frmMain::mnuTGoalSeek_Click() { GoalSeek().Load(); }
void frmMain::mnuTStudy_Click() { Study().Load(); }

void frmMain::mnuTOptions_Click() {
  frmOptions options(this);
  options.exec();
}

void frmMain::mnuHelpContents_Click() { ox::Platform().ShowHelp(ox::kHelpContents); }

void frmMain::mnuVSystemProperties_Click() { frmElementProperties::Open(*this); }

void frmMain::mnuHAbout_Click() { About().Load(0, this, true); }

void frmMain::closeEvent(QCloseEvent* event) {
  if (!unloaded_ && !QuerySave()) {
    event->ignore();
    return;
  }
  Unload();
  event->accept();
}

void frmMain::Unload() {
  if (unloaded_) return;
  unloaded_ = true;
  tmrTimer_.stop();
  SavePosition();
  ox::App().CurrentSystem.reset();
  if (mru_) mru_->SaveList();
  mru_.reset();
  if (about_ && about_->IsShowing()) about_->Unload();
  // Whichever way the window closes, the program ends with it.
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window != this && window->isVisible()) window->close();
}

}  // namespace oxui
