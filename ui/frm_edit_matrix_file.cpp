/*
 * Implements the Matrix Data Editor: a description, a table size, heat transfer and pressure drop
 * grids, and a preview tab, with file, CSV and paste commands. The rules are left to ox functions
 * such as ApplyGridSize, ValidateMatrixGrids, PlanPaste and the read and write calls. The class
 * collects the widgets' texts into ox::MatrixGrids with Grids() and shows results with ShowGrids,
 * which also records rows_ and cols_. modified_, fileName_ and untitled_ drive the caption and
 * ConfirmDiscard, which each command that replaces the table calls first.
 */
#include "ui/frm_edit_matrix_file.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>

#include "app/failure_report.h"
#include "app/file_services.h"
#include "app/help_topics.h"
#include "app/settings.h"
#include "model/matrix_file.h"
#include "numerics/error.h"
#include "numerics/numtext.h"
#include "numerics/platform.h"
#include "ui/matrix_grid.h"
#include "ui/matrix_preview.h"
#include "ui/report.h"
#include "ui/frm_warn.h"
#include "ui/window_placement.h"

namespace oxui {
namespace {

constexpr const char* kCsvFilter = "CSV files (*.CSV)|*.csv";
// A CSV larger than this is no matrix table.
constexpr qint64 kMaxCsvBytes = 4 * 1024 * 1024;

// Splits on either kind of slash, so Windows and Unix paths both yield their last component; a
// path without a separator is returned whole.
std::string FileNameOnly(const std::string& path) {
  const auto separator = path.find_last_of("/\\");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

}  // namespace

frmEditMatrixFile::frmEditMatrixFile(QWidget* parent) : QDialog(parent) {
  setObjectName("frmEditMatrixFile");
  setWindowTitle("Matrix Data Editor");
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  auto* menus = new QMenuBar(this);
  menus->setObjectName("mnuBar");
  BuildMenus(menus);
  layout->setMenuBar(menus);
  auto* toolbar = new QToolBar(this);
  toolbar->setObjectName("tlbToolbar");
  toolbar->setIconSize(QSize(20, 20));
  BuildToolbar(toolbar);
  layout->addWidget(toolbar);

  auto* description = new QHBoxLayout;
  auto* descriptionLabel = new QLabel("Description:", this);
  txtDescription_ = new QLineEdit(this);
  txtDescription_->setObjectName("txtDescription");
  descriptionLabel->setBuddy(txtDescription_);
  description->addWidget(descriptionLabel);
  description->addWidget(txtDescription_);
  layout->addLayout(description);
  // Only user edits (textEdited, not setText) mark the table modified, so a loaded or imported
  // description leaves the mark alone.
  connect(txtDescription_, &QLineEdit::textEdited, this, [this] { SetModified(true); });

  auto* sizeFrame = new QGroupBox("1 Define table size", this);
  sizeFrame->setObjectName("fraSize");
  auto* sizeGrid = new QGridLayout(sizeFrame);
  txtRows_ = new QSpinBox(sizeFrame);
  txtRows_->setObjectName("txtRows");
  txtCols_ = new QSpinBox(sizeFrame);
  txtCols_->setObjectName("txtCols");
  for (QSpinBox* box : {txtRows_, txtCols_}) {
    // Out-of-range sizes are the rules' to refuse with a message, not the box's.
    box->setRange(0, 9999);
    // Without keyboard tracking the value is not committed on each keystroke; the size is applied
    // once, on editingFinished.
    box->setKeyboardTracking(false);
    box->setMaximumWidth(90);
    connect(box, &QSpinBox::editingFinished, this, &frmEditMatrixFile::ApplyGridSize);
  }
  sizeGrid->addWidget(new QLabel("Number of primary flow data values:", sizeFrame), 0, 0);
  sizeGrid->addWidget(txtRows_, 0, 1);
  sizeGrid->addWidget(new QLabel("Number of secondary flow data values:", sizeFrame), 1, 0);
  sizeGrid->addWidget(txtCols_, 1, 1);
  sizeGrid->setColumnStretch(2, 1);
  layout->addWidget(sizeFrame);

  auto* valuesFrame = new QGroupBox("2 Enter table values", this);
  valuesFrame->setObjectName("fraValues");
  auto* valuesLayout = new QVBoxLayout(valuesFrame);
  tabs_ = new QTabWidget(valuesFrame);
  tabs_->setObjectName("tabTables");
  // Created without parents; adding their pages to the tab widget reparents them.
  grdHeatTransfer_ = new MatrixGrid(true);
  grdPressureDrop_ = new MatrixGrid(false);
  auto* htPage = new QWidget;
  auto* htLayout = new QGridLayout(htPage);
  auto* secondary = new QLabel("Secondary flow data column", htPage);
  secondary->setObjectName("lblSecondary");
  auto* primary = new QLabel("Primary flow data row", htPage);
  primary->setObjectName("lblPrimary");
  primary->setWordWrap(true);
  primary->setMaximumWidth(70);
  primary->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  htLayout->addWidget(secondary, 0, 1);
  htLayout->addWidget(primary, 1, 0);
  htLayout->addWidget(grdHeatTransfer_, 1, 1);
  auto* pdPage = new QWidget;
  auto* pdLayout = new QGridLayout(pdPage);
  auto* pdPrimary = new QLabel("Primary flow data row", pdPage);
  pdPrimary->setWordWrap(true);
  pdPrimary->setMaximumWidth(70);
  pdPrimary->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  pdLayout->addWidget(pdPrimary, 0, 0);
  pdLayout->addWidget(grdPressureDrop_, 0, 1);
  preview_ = new MatrixPreview;
  tabs_->addTab(htPage, "Heat Transfer Coefficients");
  tabs_->addTab(pdPage, "Pressure Drop Values");
  tabs_->addTab(preview_, "Preview");
  valuesLayout->addWidget(tabs_);
  layout->addWidget(valuesFrame, 1);

  for (MatrixGrid* grid : {grdHeatTransfer_, grdPressureDrop_}) {
    // Any cell edit marks the table modified and refreshes the preview. RedrawPreview does the
    // latter only while the preview tab is showing.
    connect(grid, &MatrixGrid::Edited, this, [this] {
      SetModified(true);
      RedrawPreview();
    });
    // The grid reports the anchor cell, and the clipboard text is read here, so Paste itself can
    // be given any text.
    connect(grid, &MatrixGrid::PasteWanted, this, [this](int row, int col) {
      Paste(QApplication::clipboard()->text(), row, col);
    });
  }
  // Switching tabs redraws the preview when it becomes current, because edits made on the grid
  // tabs did not draw it.
  connect(tabs_, &QTabWidget::currentChanged, this, [this] { RedrawPreview(); });
  resize(680, 640);
}

void frmEditMatrixFile::BuildMenus(QMenuBar* bar) {
  // Shared helper for the menus: an empty key sequence means no shortcut, and slot is connected to
  // the action's triggered signal.
  auto add = [this](QMenu* menu, const char* name, const QString& caption, const QKeySequence& key, auto slot) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    if (!key.isEmpty()) action->setShortcut(key);
    connect(action, &QAction::triggered, this, slot);
    return action;
  };
  QMenu* file = bar->addMenu("&File");
  file->setObjectName("mnuFile");
  add(file, "mnuFNew", "&New", QKeySequence("Ctrl+N"), [this] { mnuFNew_Click(); });
  add(file, "mnuFOpen", "&Open...", QKeySequence("Ctrl+O"), [this] { mnuFOpen_Click(); });
  add(file, "mnuFSave", "&Save", QKeySequence("Ctrl+S"), [this] { mnuFSave_Click(); });
  add(file, "mnuFSaveAs", "Save &As...", QKeySequence(), [this] { mnuFSaveAs_Click(); });
  file->addSeparator();
  add(file, "mnuFImportCsv", "&Import CSV...", QKeySequence(), [this] { mnuFImportCsv_Click(); });
  add(file, "mnuFExportCsv", "&Export CSV...", QKeySequence(), [this] { mnuFExportCsv_Click(); });
  file->addSeparator();
  add(file, "mnuFClose", "Close", QKeySequence(), [this] { mnuFClose_Click(); });
  QMenu* help = bar->addMenu("&Help");
  help->setObjectName("mnuHelp");
  add(help, "mnuHelpMatrixFiles", "&Help on Matrix Files", QKeySequence(),
      [this] { mnuHelpMatrixFiles_Click(); });
}

void frmEditMatrixFile::BuildToolbar(QToolBar* bar) {
  struct Button {
    const char* key;
    const char* tip;
  };
  // The toolbar actions get the object names new, open, save and help and dispatch on that key to
  // the same handlers as the menus. Icons come from the resource path :/icons/<key>.svg.
  for (const Button& b : {Button{"new", "New File"}, Button{"open", "Open File"}, Button{"save", "Save File"},
                          Button{"help", "Help"}}) {
    const QString key = b.key;
    QAction* action = bar->addAction(QIcon(":/icons/" + key + ".svg"), b.tip);
    action->setObjectName(key);
    action->setToolTip(b.tip);
    connect(action, &QAction::triggered, this, [this, key] {
      if (key == "new") mnuFNew_Click();
      else if (key == "open") mnuFOpen_Click();
      else if (key == "save") mnuFSave_Click();
      else if (key == "help") mnuHelpMatrixFiles_Click();
    });
  }
}

// Searches all children by object name, toolbar actions included, and returns null when none
// matches.
QAction* frmEditMatrixFile::MenuItem(const QString& name) const { return findChild<QAction*>(name); }

void frmEditMatrixFile::Load() {
  RestorePlacement(*this, parentWidget(), ox::kMatrixEditorSection, "Left", "Top");
  tabs_->setCurrentIndex(0);
  // A hand-edited size beyond any table (or no number) gives way to the default.
  txtRows_->setValue(static_cast<int>(ox::SettingNumber(ox::kMatrixEditorSection, "NRows", ox::kMatrixDefaultRows,
                                                        1, ox::kMatrixMaxSize)));
  txtCols_->setValue(static_cast<int>(ox::SettingNumber(ox::kMatrixEditorSection, "NCols", ox::kMatrixDefaultCols,
                                                        1, ox::kMatrixMaxSize)));
  // Builds the first grids from the two boxes through the same size step the user's edits take.
  ApplyGridSize();
  // A stored size the rules refuse (0, or beyond the largest) still gives a grid.
  if (rows_ == 0) {
    txtRows_->setValue(ox::kMatrixDefaultRows);
    txtCols_->setValue(ox::kMatrixDefaultCols);
    ApplyGridSize();
  }
  // The first grid built counts as unmodified, even though the size step marked it modified.
  SetModified(false);
}

void frmEditMatrixFile::ApplyGridSize() {
  if (applyingSize_) return;  // the question's own focus change ends the edit again
  applyingSize_ = true;
  // Only Rebuild, or Ask answered Yes, replaces the grids with empty ones of step.rows by
  // step.cols. Refused shows step.message and keeps the grids, and so does a No.
  const ox::GridSizeStep step =
      ox::ApplyGridSize(rows_, cols_, txtRows_->text().toStdString(), txtCols_->text().toStdString());
  bool rebuild = step.kind == ox::GridSizeStep::Rebuild;
  if (step.kind == ox::GridSizeStep::Refused) {
    ox::Platform().MessageBox(step.message, ox::MsgIcon::None, ox::MsgButtons::OK);
  } else if (step.kind == ox::GridSizeStep::Ask) {
    rebuild = ox::Platform().MessageBox(ox::kMatrixSizeResetQuestion, ox::MsgIcon::Question,
                                        ox::MsgButtons::YesNo) == ox::MsgResult::Yes;
  }
  if (rebuild) {
    ShowGrids(ox::MatrixGrids::Empty(step.rows, step.cols));
    SetModified(true);
  }
  // The boxes are reset to rows_ and cols_, which ShowGrids updates on a rebuild, so a refused or
  // declined size shows the previous one again.
  txtRows_->setValue(rows_);
  txtCols_->setValue(cols_);
  applyingSize_ = false;
}

// Builds the model from the grids' cell texts and the recorded size; the rule functions work on
// this, not on the widgets.
ox::MatrixGrids frmEditMatrixFile::Grids() const {
  ox::MatrixGrids grids;
  grids.rows = rows_;
  grids.cols = cols_;
  grids.heatTransfer = grdHeatTransfer_->Texts();
  grids.pressureDrop = grdPressureDrop_->Texts();
  return grids;
}

std::string frmEditMatrixFile::Description() const { return txtDescription_->text().toStdString(); }

void frmEditMatrixFile::ShowGrids(const ox::MatrixGrids& grids) {
  rows_ = grids.rows;
  cols_ = grids.cols;
  grdHeatTransfer_->Show(grids.heatTransfer);
  grdPressureDrop_->Show(grids.pressureDrop);
  // Blocked so that bringing the boxes in line with the grids emits no valueChanged from them.
  QSignalBlocker quietRows(txtRows_), quietCols(txtCols_);
  txtRows_->setValue(rows_);
  txtCols_->setValue(cols_);
  RedrawPreview();
}

void frmEditMatrixFile::RedrawPreview() {
  // Nothing is computed while another tab is current; the tab switch draws it later.
  if (tabs_->currentWidget() == preview_) preview_->Show(ox::PreviewOf(Grids()));
}

void frmEditMatrixFile::SetModified(bool modified) {
  modified_ = modified;
  UpdateCaption();
}

void frmEditMatrixFile::UpdateCaption() {
  QString title = "Matrix Data Editor";
  // For example, a modified opened file gives "Matrix Data Editor - pump.mat *", New or an import
  // gives "- Untitled", and with neither a file nor the untitled flag the caption stays plain.
  if (!fileName_.empty()) title += " - " + QString::fromStdString(FileNameOnly(fileName_));
  else if (untitled_) title += " - Untitled";
  if (modified_) title += " *";
  setWindowTitle(title);
}

bool frmEditMatrixFile::ConfirmDiscard() {
  if (!modified_) return true;
  const std::string title = fileName_.empty() ? "Untitled" : FileNameOnly(fileName_);
  // Save answers Yes and saves, through Save As when there is no file yet; a cancelled or failed
  // save returns false and the caller stops. Discard answers No. Anything else counts as cancel.
  switch (ox::Platform().MessageBox("Save changes to " + title + "?", ox::MsgIcon::Exclamation,
                                    ox::MsgButtons::SaveDiscardCancel)) {
    case ox::MsgResult::Yes: return mnuFSave_Click();
    case ox::MsgResult::No: return true;
    default: return false;
  }
}

// Returns false when the user cancels the save question, leaving the table as it was.
bool frmEditMatrixFile::mnuFNew_Click() {
  if (!ConfirmDiscard()) return false;
  // The new table keeps the current size with every cell cleared.
  ShowGrids(ox::MatrixGrids::Empty(rows_, cols_));
  // A new table belongs to no file: Save asks for a name rather than writing over the
  // file opened before.
  Untitled();
  SetModified(false);
  return true;
}

bool frmEditMatrixFile::mnuFOpen_Click() {
  if (!ConfirmDiscard()) return false;
  std::string name;
  // When FileNameDialog returns false, nothing is opened and the current table stays.
  if (!ox::FileNameDialog("open", ox::kMatrixFilter, name)) return false;
  return OpenFile(name);
}

bool frmEditMatrixFile::OpenFile(const std::string& fileName) {
  ox::MatrixFileContent content;
  try {
    // Only OxError is caught here; when reading fails the table stays as it was.
    content = ox::ReadMatrixContent(fileName);
  } catch (const ox::OxError& e) {
    ox::Platform().MessageBox(ox::FailureReport(ox::CouldNot("open", fileName), e, "frmEditMatrixFile.OpenFile", fileName),
                              ox::MsgIcon::Exclamation);
    return false;
  }
  // A version mismatch is only reported: the content is still shown below.
  if (content.version != ox::kMatrixFileVersion)
    ox::Platform().MessageBox("Cannot load " + fileName + " since file version does not match required version: " +
                                  ox::kMatrixFileVersion,
                              ox::MsgIcon::None);
  // Records which tables the file held; Untitled clears both flags again.
  heatTransferLoaded_ = content.heatTransfer.has_value();
  pressureDropLoaded_ = content.pressureDrop.has_value();
  ShowGrids(ox::GridsFromContent(content));
  txtDescription_->setText(QString::fromStdString(content.description));
  // The cursor is put at the start so a long description shows from its beginning.
  txtDescription_->setCursorPosition(0);
  fileName_ = fileName;
  untitled_ = false;
  SetModified(false);
  return true;
}

bool frmEditMatrixFile::SaveTo(const std::string& fileName) {
  const ox::MatrixGrids grids = Grids();
  const std::string report = ox::ValidateMatrixGrids(grids);
  // A non-empty report lists problems, and frmWarn lets the user save anyway or stop before
  // anything is written.
  if (!report.empty() && !frmWarn::Ask(this, kWarnTopMatrix, kWarnBottomMatrix, report)) return false;
  try {
    ox::WriteMatrixContent(fileName, Description(), grids);
  } catch (const ox::OxError& e) {
    // The report's first sentence, then that nothing was lost, then the details.
    std::string text = ox::FailureReport(ox::CouldNot("save", fileName), e, "frmEditMatrixFile.SaveTo", fileName);
    // The note is inserted just in front of the line that starts with "Details: ".
    text.insert(text.find("\r\nDetails: "), " A file already there is left as it was.");
    ox::Platform().MessageBox(text, ox::MsgIcon::Exclamation);
    return false;
  }
  // Only a successful write binds the editor to that file and clears the modified mark.
  fileName_ = fileName;
  untitled_ = false;
  SetModified(false);
  return true;
}

void frmEditMatrixFile::Untitled() {
  fileName_.clear();
  untitled_ = true;
  heatTransferLoaded_ = pressureDropLoaded_ = false;
}

bool frmEditMatrixFile::mnuFSave_Click() {
  // With no file yet, Save behaves as Save As.
  if (fileName_.empty()) return mnuFSaveAs_Click();
  return SaveTo(fileName_);
}

bool frmEditMatrixFile::mnuFSaveAs_Click() {
  // The dialog starts from the current file's name.
  std::string name = fileName_;
  if (!ox::FileNameDialog("SAVE", ox::kMatrixFilter, name)) return false;
  // The file dialog asked about the name chosen; the file written may be another.
  const std::string target = ox::MatrixSaveName(name);
  // The replace question is asked only when MatrixSaveName changed the name and that other file
  // already exists; answering anything but Yes writes nothing.
  if (target != name && std::filesystem::exists(std::filesystem::path(target)) &&
      ox::Platform().MessageBox(FileNameOnly(target) + " already exists. Replace it?", ox::MsgIcon::Exclamation,
                                ox::MsgButtons::YesNo) != ox::MsgResult::Yes)
    return false;
  return SaveTo(target);
}

bool frmEditMatrixFile::mnuFImportCsv_Click() {
  if (!ConfirmDiscard()) return false;
  // Opens in the data folder with no proposed name; a cancel leaves the table untouched.
  const auto name = ox::Platform().FileDialog(ox::FileDialogMode::Open, "Import", kCsvFilter,
                                              ox::Options().DataPath, "");
  return name && ImportCsv(*name);
}

bool frmEditMatrixFile::ImportCsv(const std::string& fileName) {
  QFile file(QString::fromStdString(fileName));
  std::string refusal;
  ox::MatrixCsv csv;
  // Checks in order that the file opens, that it is at most 4 MiB, and that it parses; the first
  // failure becomes the refusal text.
  if (!file.open(QIODevice::ReadOnly)) {
    refusal = file.errorString().toStdString();
  } else if (file.size() > kMaxCsvBytes) {
    refusal = "the file is larger than a matrix table can be";
  } else {
    try {
      csv = ox::ParseMatrixCsv(file.readAll().toStdString());
    } catch (const ox::OxError& e) {
      refusal = e.Description();
    }
  }
  if (!refusal.empty()) {
    ox::Platform().MessageBox(FileNameOnly(fileName) + " cannot be imported." + "\r\n" + refusal,
                              ox::MsgIcon::Exclamation);
    return false;
  }
  ShowGrids(csv.grids);
  // The description is replaced only when the CSV carries one; otherwise the previous text stays.
  if (csv.hasDescription) txtDescription_->setText(QString::fromStdString(csv.description));
  // An imported table belongs to no file and counts as modified, so Save asks for a name and
  // closing asks whether to save.
  Untitled();
  SetModified(true);
  return true;
}

bool frmEditMatrixFile::mnuFExportCsv_Click() {
  std::string proposed;
  // Proposes the open file's folder and name with the extension .csv; with no file, no name is
  // proposed.
  if (!fileName_.empty()) {
    std::string folder, name, extension;
    ox::SplitPath(fileName_, folder, name, extension);
    proposed = folder + name + ".csv";
  }
  // The dialog starts in the data folder whatever name is proposed.
  const auto name = ox::Platform().FileDialog(ox::FileDialogMode::Save, "Export", kCsvFilter,
                                              ox::Options().DataPath, proposed);
  return name && ExportCsv(*name);
}

bool frmEditMatrixFile::ExportCsv(const std::string& fileName) {
  try {
    // Only OxError is caught, and nothing in the editor changes on success or failure.
    WriteFileBytes(fileName, ox::FormatMatrixCsv(Description(), Grids()), "frmEditMatrixFile.ExportCsv");
  } catch (const ox::OxError& e) {
    ox::Platform().MessageBox(
        ox::FailureReport(ox::CouldNot("export", fileName), e, "frmEditMatrixFile.ExportCsv", fileName),
        ox::MsgIcon::Exclamation);
    return false;
  }
  return true;
}

bool frmEditMatrixFile::Paste(const QString& text, int row, int col) {
  // Index 1, the second tab, selects the pressure drop table; the first tab and the preview both
  // paste into heat transfer.
  const ox::MatrixTable table =
      tabs_->currentWidget() && tabs_->currentIndex() == 1 ? ox::MatrixTable::PressureDrop : ox::MatrixTable::HeatTransfer;
  ox::CellBlock block;
  try {
    // Text the parser refuses shows its message and leaves the grids untouched.
    block = ox::ParsePastedBlock(text.toStdString());
  } catch (const ox::OxError& e) {
    ox::Platform().MessageBox(e.Description(), ox::MsgIcon::Exclamation);
    return false;
  }
  ox::MatrixGrids grids = Grids();
  // The plan is made on a copy, so a refusal, or a declined growth question, returns before
  // anything is shown.
  const ox::PastePlan plan = ox::PlanPaste(grids, table, row, col, block);
  if (!plan.refusal.empty()) {
    ox::Platform().MessageBox(plan.refusal, ox::MsgIcon::Exclamation);
    return false;
  }
  if (plan.grows) {
    if (ox::Platform().MessageBox(plan.question, ox::MsgIcon::Question, ox::MsgButtons::YesNo) != ox::MsgResult::Yes)
      return false;
    // The copy grows to plan.rows by plan.cols before the paste, so the block fits.
    grids.Resize(plan.rows, plan.cols);
  }
  ox::PasteInto(grids, table, row, col, block);
  MatrixGrid* grid = table == ox::MatrixTable::HeatTransfer ? grdHeatTransfer_ : grdPressureDrop_;
  ShowGrids(grids);
  // The pasted block stays selected, as in a spreadsheet.
  const int height = static_cast<int>(block.size());
  const int width = block.empty() ? 0 : static_cast<int>(block.front().size());
  // NoUpdate moves the current cell without touching the selection, which the next two lines
  // replace.
  grid->setCurrentCell(row, col, QItemSelectionModel::NoUpdate);
  grid->clearSelection();
  grid->setRangeSelected(QTableWidgetSelectionRange(row, col, std::min(row + height, grid->rowCount()) - 1,
                                                    std::min(col + width, grid->columnCount()) - 1),
                         true);
  // Set after ShowGrids, so the mark holds even though redisplaying the grids changes no flag.
  SetModified(true);
  return true;
}

void frmEditMatrixFile::mnuHelpMatrixFiles_Click() { ox::Platform().ShowHelp(ox::kHelpMatrixFiles); }

// close() on a dialog ends in reject, so File > Close asks about unsaved changes just as Escape
// does.
void frmEditMatrixFile::mnuFClose_Click() { close(); }

void frmEditMatrixFile::SaveSettings() {
  SavePlacement(*this, ox::kMatrixEditorSection, "Left", "Top");
  ox::SaveSetting(ox::kMatrixEditorSection, "NRows", txtRows_->text().toStdString());
  // The boxes' texts are stored as shown; Load reads them back and falls back to the defaults for
  // unusable ones.
  ox::SaveSetting(ox::kMatrixEditorSection, "NCols", txtCols_->text().toStdString());
}

void frmEditMatrixFile::keyPressEvent(QKeyEvent* event) {
  // F1 from anywhere in the window, whichever field has the focus.
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
    mnuHelpMatrixFiles_Click();
    return;
  }
  // Other keys, Escape included, go to QDialog, which turns Escape into reject.
  QDialog::keyPressEvent(event);
}

void frmEditMatrixFile::reject() {
  // Escape and the title bar's close button take the same way as File > Close.
  if (!ConfirmDiscard()) return;
  SaveSettings();
  QDialog::reject();
}

}  // namespace oxui
