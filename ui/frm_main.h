#pragma once
// frmMain: the program's one document window. Menus, toolbar and the three views of the
// current cooling system (System drawing, Range chart, Table), of which exactly one
// shows; the file commands; the window's place kept in the settings store.
#include <QMainWindow>
#include <QSize>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "app/comparison.h"
#include "app/mru_file_list.h"
#include "model/cooling_system.h"
#include "ui/document_commands.h"

class QAction;
class QLabel;
class QMenu;
class QToolBar;
class QUndoStack;

namespace oxui {

class frmAbout;
class frmPrint;
class OutputGrid;
class RangeChart;
class SystemView;
class frmOperatingPoints;
class frmSelectChannels;
class frmGoalSeek;
class frmStudy;

// The texts of the failure reports; failed commands on files are told by
// ox::FailureReport (app/failure_report.h).
inline constexpr const char* kStartUpFailed = "There was an error while starting up. Error was: ";
inline constexpr const char* kPrintFailed = "Could not print";
inline constexpr const char* kMruFailed = "There was an error while initialising the MRU object.";

class frmMain : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr int kMruFiles = 4;
  static constexpr int kLayoutTickMs = 100;
  static constexpr int kSplashMs = 4000;
  static constexpr double kMarginTwips = 120;
  static constexpr int kUndoSteps = 100;

  explicit frmMain(QWidget* parent = nullptr);
  ~frmMain() override;
  // The main window while one exists.
  static frmMain* Instance();

  // The start-up sequence: options and a new document, the splash, the stored window
  // rectangle, the recent files and the layout timer; ends showing the System view.
  void Load();
  // 0 keeps the view and refreshes enabling, visibility and caption; 1 Range, 2 System,
  // 3 Table (Range and Table only when results exist).
  void ToggleViews(int viewCode);
  void FileOpen(const std::string& fileName);
  // Makes `next` the current document as one applied change named `stepName` (the
  // editors' Apply, a stored channel range) and redraws the views. `next` is computed
  // first: a sweep that fails (told to the user) or is stopped leaves the current
  // document, its results and views, the history and the caption as they were, and
  // answers false. The change is one step of the undo history and marks the document as
  // changed. Undo brings back the document and the channel selection it was last shown
  // with. The selection shown with `next` is the one in force at the call or `selection`.
  bool ApplyDocument(std::unique_ptr<ox::CCoolingSystem> next, const QString& stepName);
  bool ApplyDocument(std::unique_ptr<ox::CCoolingSystem> next, const QString& stepName,
                     const SelectionState& selection);
  // The undo history; clean while the document equals its file (or the new document).
  QUndoStack& History() { return *history_; }
  bool IsModified() const;
  // The channel selection now shown with the current document: the one an undo of the
  // next step brings back. The views note it themselves after every step, New and Open.
  void NoteSelection() { shownSelection_ = CurrentSelection(); }
  // With unsaved changes asks "Save changes to <title>?" (Save, Discard, Cancel) and
  // saves on Save (Save As for an untitled document). True when the command that asked
  // may go on: nothing to save, Discard, or a successful save.
  bool QuerySave();
  void FileNew();
  // Returns true when the document was written.
  bool FileSave(const std::string& fileName);
  // Returns true when the document was written.
  bool FileSaveAs();
  void SetCaption(const std::string& title);
  void mnuVSystem_Click();
  // Draws the current document onto the System view.
  void DrawSystem();
  // One tick of the layout timer: redraws once the window size has settled.
  void LayoutTick();

  // Commands of the menus and the toolbar.
  void mnuFNew_Click();
  void mnuFOpen_Click();
  void mnuFSave_Click();
  void mnuFSaveAs_Click();
  void mnuFPrint_Click();
  void mnuFPrintPreview_Click();
  void mnuFMRU_Click(int position);
  void mnuFExit_Click();
  void mnuVRange_Click();
  void mnuVTable_Click();
  void mnuVSelectChannels_Click();
  void mnuVOperatingPoints_Click();
  // Sets the shown channel's Min, Max and contour step to fit its results, as one step of
  // the undo history; beeps when there is nothing to fit or it fits already.
  void mnuVFitRange_Click();
  void mnuVSystemProperties_Click();
  void mnuTEditMatrixData_Click();
  // Tools > Goal Seek and Tools > Study: windows of their own, made on first use and kept.
  void mnuTGoalSeek_Click();
  void mnuTStudy_Click();
  frmGoalSeek& GoalSeek();
  frmStudy& Study();
  void mnuTOptions_Click();
  void mnuHelpContents_Click();
  void mnuHAbout_Click();
  // Runs the command of a toolbar button key ("new", "open", ...); others do nothing.
  void ToolbarClick(const QString& key);

  // Comparison with a reference (File > Compare With..., File > Stop Comparing, View >
  // Compare): CompareWith reads `fileName` read-only and solves it on its own grid; a
  // failed read or sweep is told and changes nothing. The comparison lasts through
  // recalculations, Open and New until StopComparing.
  bool CompareWith(const std::string& fileName);
  void StopComparing();
  // Solves the reference again (after the options' heat capacities changed); a sweep that
  // fails ends the comparison.
  void SolveReferenceAgain();
  // What Range and Table show of the selected channel; a choice the channel does not allow
  // falls back to Current with the reason shown above the views.
  void SetCompareShow(ox::CompareShow show);
  ox::Comparison& Comparison() { return comparison_; }
  // The line above the views while comparing: what they show, or why not what was chosen.
  void SetComparisonNote(const QString& note);
  QString ComparisonNote() const;
  void mnuFCompare_Click();

  SystemView& System() { return *picSystem_; }
  QWidget& RangePicture() { return *picRange_; }
  RangeChart& Chart() { return *chtRange_; }
  OutputGrid& Table() { return *grdOutput_; }
  // The heading of the channel the Range and Table views show ("" without results); the
  // status bar names what the current view shows.
  void SetChannelHeading(const QString& heading);
  QString StatusText() const;
  // The Table's right-click command: the selected channel's axes and values with every
  // digit on the clipboard.
  void CopyTableFullPrecision();
  QMenu& ViewMenu() { return *mnuView_; }
  QToolBar& Toolbar() { return *tlbToolbar_; }
  frmAbout& About();
  frmPrint& PrintDialog();
  // The channel selection dialog, made on first use and kept.
  frmSelectChannels& SelectChannels();
  // The recent files list (nullptr before Load and after the window closed).
  ox::cMRUFileList* RecentFiles() { return mru_.get(); }
  // A menu item by its name ("mnuFOpen") or a toolbar button's action by its key.
  QAction* MenuItem(const QString& name) const;
  QAction* ToolButton(const QString& key) const;
  bool ResizePending() const { return resizePending_; }
  // The 100 ms layout timer that calls LayoutTick; tests stop it and tick by hand.
  QTimer& LayoutTimer() { return tmrTimer_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenus();
  void BuildEditMenu();
  void AddCompareItems(QMenu* file);
  void AddCompareChoice(QMenu* view);
  void UpdateCompareMenus();
  // The caption from the file name, with " *" while there are unsaved changes.
  void UpdateCaption();
  // The views after the document was replaced by a step of the history; the first
  // application brings results computed before the step was made.
  void ShowDocument(bool firstApplication);
  void InitToolbar();
  void BuildViews();
  void ListFiles();
  void RestorePosition();
  void SavePosition();
  void Unload();
  void ShowViewMenu(QWidget* source, const QPoint& pos);
  QAction* AddMenuItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& key,
                       void (frmMain::*slot)());
  double TwipsPerPixelX() const;
  double TwipsPerPixelY() const;

  QMenu* mnuFile_ = nullptr;
  QMenu* mnuEdit_ = nullptr;
  QMenu* mnuView_ = nullptr;
  QMenu* mnuTools_ = nullptr;
  QMenu* mnuHelp_ = nullptr;
  QAction* mnuFPrint_ = nullptr;
  QAction* mnuFPrintPreview_ = nullptr;
  QMenu* mnuFExport_ = nullptr;
  QAction* mnuFExit_ = nullptr;
  QAction* mnuVSystem_ = nullptr;
  QAction* mnuVRange_ = nullptr;
  QAction* mnuVTable_ = nullptr;
  std::vector<QAction*> mnuFMRU_;  // 0 and max + 1 are the separators around the files
  QToolBar* tlbToolbar_ = nullptr;
  SystemView* picSystem_ = nullptr;
  QWidget* picRange_ = nullptr;
  RangeChart* chtRange_ = nullptr;
  OutputGrid* grdOutput_ = nullptr;
  QLabel* lblStatus_ = nullptr;
  QAction* mnuVFitRange_ = nullptr;
  QString channelHeading_;
  void UpdateStatus();
  QTimer tmrTimer_;
  frmAbout* about_ = nullptr;
  frmPrint* print_ = nullptr;
  frmSelectChannels* selectChannels_ = nullptr;
  frmOperatingPoints* operatingPoints_ = nullptr;  // View > Operating Points, once opened
  frmGoalSeek* goalSeek_ = nullptr;
  frmStudy* study_ = nullptr;
  QUndoStack* history_ = nullptr;
  SelectionState shownSelection_;
  std::unique_ptr<ox::cMRUFileList> mru_;
  bool resizePending_ = false;
  QSize lastSize_;
  QSize pendingOuterSize_;  // restored outer size, applied once the frame is known
  int frameWaitTicks_ = 0;
  bool unloaded_ = false;
  ox::Comparison comparison_;
  QAction* mnuFStopComparing_ = nullptr;
  QMenu* mnuVCompare_ = nullptr;
  std::vector<QAction*> mnuVCompareShow_;  // Current, Reference, Difference
  QLabel* lblCompare_ = nullptr;
};

}  // namespace oxui
