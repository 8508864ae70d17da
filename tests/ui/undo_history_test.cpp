// Unsaved changes and the undo history: the caption's mark, the question before New,
// Open, a recent file, Exit and closing the window, and undo/redo of applied changes.
#include <gtest/gtest.h>

#include <QAction>
#include <QUndoStack>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/app_state.h"
#include "app/channel_selection.h"
#include "app/document_copy.h"
#include "model/heat_source.h"
#include "ui/document_commands.h"
#include "ui/output.h"
#include "ui_fixtures.h"

namespace {

using oxtest::Fake;

class UndoHistory : public oxtest::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    path = SaveSmallSystem("small.csy");
    window->FileOpen(path);
    Fake().Reset();
  }
  // An edit as an editor applies it: a changed copy of the current document.
  void ChangeAirTemperature(double t, const char* step = "System Properties") {
    auto next = ox::CopyDocument(*ox::App().CurrentSystem);
    next->Environment().AirTemperature = t;
    window->ApplyDocument(std::move(next), step);
  }
  double AirTemperature() { return ox::App().CurrentSystem->Environment().AirTemperature; }
  // The current document as its file would hold it.
  std::string Written(const std::string& name) {
    const std::string file = dir.File(name);
    ox::App().CurrentSystem->WriteData(file);
    return oxtest::FileContents(file);
  }
  std::string UndoText() { return Menu("mnuEUndo")->text().toStdString(); }
  std::string RedoText() { return Menu("mnuERedo")->text().toStdString(); }
  oxui::SelectionState Selected() { return oxui::CurrentSelection(); }

  // Each command answered Discard or Save: it goes on, and the file holds the change
  // exactly when the answer was Save.
  void EveryPathAnswered(bool save);

  std::string path;
};

TEST_F(UndoHistory, EditMenuSitsBetweenFileAndViewWithItsKeys) {
  ASSERT_TRUE(Menu("mnuEUndo") && Menu("mnuERedo"));
  EXPECT_EQ(UndoText(), "&Undo");
  EXPECT_EQ(RedoText(), "&Redo");
  EXPECT_EQ(Menu("mnuEUndo")->shortcut().toString().toStdString(), "Ctrl+Z");
  EXPECT_EQ(Menu("mnuERedo")->shortcut().toString().toStdString(), "Ctrl+Shift+Z");
  EXPECT_FALSE(Menu("mnuEUndo")->isEnabled());
  EXPECT_FALSE(Menu("mnuERedo")->isEnabled());
}

TEST_F(UndoHistory, UndoAndRedoGiveBackTheDocumentsAndSelectionsExactly) {
  const std::string before = Written("before.csy");
  const oxui::SelectionState selectedBefore = Selected();
  ChangeAirTemperature(31);
  const std::string afterFirst = Written("first.csy");
  // A channel range stored with another channel chosen.
  auto next = ox::CopyDocument(*ox::App().CurrentSystem);
  next->Circuit("Water Circuit").Item(2).Channels()->Item("VAir").Max = 70;
  const oxui::SelectionState chosen{1, 2, "VAir"};
  window->ApplyDocument(std::move(next), "Channel Range", chosen);
  const std::string afterSecond = Written("second.csy");
  EXPECT_EQ(Selected(), chosen);
  EXPECT_EQ(window->Table().Text(0, 0).toStdString(), "Water Circuit \u00b7 Radiator \u00b7 Face velocity");
  ASSERT_NE(before, afterFirst);
  ASSERT_NE(afterFirst, afterSecond);

  EXPECT_EQ(UndoText(), "&Undo Channel Range");
  Menu("mnuEUndo")->trigger();
  EXPECT_EQ(UndoText(), "&Undo System Properties");
  EXPECT_EQ(RedoText(), "&Redo Channel Range");
  EXPECT_EQ(Written("undone1.csy"), afterFirst);
  EXPECT_EQ(Selected(), selectedBefore);
  Menu("mnuEUndo")->trigger();
  EXPECT_EQ(Written("undone2.csy"), before);
  EXPECT_EQ(Selected(), selectedBefore);
  EXPECT_FALSE(Menu("mnuEUndo")->isEnabled());
  // The views show the document they hold, recomputed.
  EXPECT_TRUE(ox::ResultsAvailable());
  EXPECT_EQ(window->Table().Text(0, 0).toStdString(), "Water Circuit \u00b7 Engine \u00b7 Coolant out");

  Menu("mnuERedo")->trigger();
  Menu("mnuERedo")->trigger();
  EXPECT_EQ(Written("redone.csy"), afterSecond);
  EXPECT_EQ(Selected(), chosen);
  EXPECT_EQ(window->Table().Text(0, 0).toStdString(), "Water Circuit \u00b7 Radiator \u00b7 Face velocity");
  EXPECT_TRUE(Fake().messages.empty()) << Fake().Texts().front();
}

TEST_F(UndoHistory, AtLeastFiftyStepsGoBack) {
  // The window's own history, with steps that skip the recomputation (a whole sweep and
  // chart per step would only make the test slow).
  const std::string before = Written("before.csy");
  const oxui::SelectionState selection = Selected();
  for (int i = 1; i <= 60; ++i) {
    auto next = ox::CopyDocument(*ox::App().CurrentSystem);
    next->Environment().AirTemperature = 25 + i * 0.25;
    window->History().push(new oxui::ReplaceDocumentCommand(std::move(next), selection, selection, "Step", {}));
  }
  EXPECT_EQ(AirTemperature(), 40);
  int undone = 0;
  while (window->History().canUndo()) {
    window->History().undo();
    ++undone;
  }
  EXPECT_GE(undone, 50);
  EXPECT_EQ(undone, 60);
  EXPECT_EQ(Written("after.csy"), before);
}

TEST_F(UndoHistory, TheCaptionIsMarkedWhileTheDocumentDiffersFromItsFile) {
  EXPECT_EQ(Caption(), oxtest::ProductAndVersion() + " - [small]");
  ChangeAirTemperature(30);
  EXPECT_EQ(Caption(), oxtest::ProductAndVersion() + " - [small *]");
  EXPECT_TRUE(window->IsModified());
  Menu("mnuEUndo")->trigger();
  EXPECT_EQ(Caption(), oxtest::ProductAndVersion() + " - [small]");  // back to the file's state
  Menu("mnuERedo")->trigger();
  EXPECT_EQ(Caption(), oxtest::ProductAndVersion() + " - [small *]");
  Menu("mnuFSave")->trigger();
  EXPECT_EQ(Caption(), oxtest::ProductAndVersion() + " - [small]");
  EXPECT_FALSE(window->IsModified());
  Menu("mnuEUndo")->trigger();  // now the file holds the change
  EXPECT_EQ(Caption(), oxtest::ProductAndVersion() + " - [small *]");
}

TEST_F(UndoHistory, NewAndOpenStartAFreshHistory) {
  ChangeAirTemperature(30);
  Fake().answers.push_back(ox::MsgResult::No);  // discard
  Menu("mnuFNew")->trigger();
  EXPECT_EQ(window->History().count(), 0);
  EXPECT_FALSE(Menu("mnuEUndo")->isEnabled());
  EXPECT_EQ(Caption(), oxtest::ProductAndVersion() + " - [Untitled]");

  ChangeAirTemperature(35);
  Fake().answers.push_back(ox::MsgResult::No);
  Fake().fileAnswers.push_back(path);
  Menu("mnuFOpen")->trigger();
  EXPECT_EQ(window->History().count(), 0);
  EXPECT_EQ(AirTemperature(), 25);
  EXPECT_EQ(Caption(), oxtest::ProductAndVersion() + " - [small]");
}

TEST_F(UndoHistory, UndoneBackToANewDocumentShowsItAsFileNewDoes) {
  Menu("mnuFNew")->trigger();
  auto next = ox::CopyDocument(*ox::App().CurrentSystem);
  auto source = std::make_unique<ox::CHeatSource>();
  source->SetName("Engine");
  source->SetIsEngine(true);
  next->AddHex("Water Circuit", std::move(source));
  next->Circuit("Water Circuit").MassFlowPrimary = 1;
  next->Circuit("Water Circuit").HeatRejection = 50;
  ox::Selection().ResetSelection(*next);  // as the editor does when it adds an element
  window->ApplyDocument(std::move(next), "Add Element");
  EXPECT_TRUE(ox::ResultsAvailable());
  Menu("mnuEUndo")->trigger();
  EXPECT_EQ(ox::App().CurrentSystem->CountHex("Water Circuit"), 0);
  EXPECT_FALSE(ox::ResultsAvailable());
  EXPECT_EQ(Visible(), "S");
  EXPECT_FALSE(Menu("mnuVRange")->isEnabled());
  EXPECT_TRUE(Fake().messages.empty()) << Fake().Texts().front();
  Menu("mnuERedo")->trigger();
  EXPECT_EQ(ox::App().CurrentSystem->CountHex("Water Circuit"), 1);
  EXPECT_TRUE(ox::ResultsAvailable());
}

// Whatever a step held, undoing and redoing it leave every view showing the results of
// the document brought back, also a step that changed nothing.
TEST_F(UndoHistory, UndoAndRedoLeaveTheViewsShowingTheRestoredDocumentsResults) {
  ChangeAirTemperature(31);
  window->ApplyDocument(ox::CopyDocument(*ox::App().CurrentSystem), "System Properties");
  window->ToggleViews(ox::kViewTable);
  const std::string shown = window->Table().Text(2, 1).toStdString();
  for (const char* step : {"mnuEUndo", "mnuEUndo", "mnuERedo", "mnuERedo", "mnuEUndo"}) {
    SCOPED_TRACE(step);
    Menu(step)->trigger();
    EXPECT_TRUE(ox::ResultsAvailable());
    EXPECT_TRUE(Menu("mnuVTable")->isEnabled());
    EXPECT_EQ(Visible(), "T");
    EXPECT_FALSE(window->Table().Text(2, 1).isEmpty());
  }
  EXPECT_EQ(AirTemperature(), 31);
  EXPECT_EQ(window->Table().Text(2, 1).toStdString(), shown);
  EXPECT_TRUE(Fake().messages.empty()) << Fake().Texts().front();
}

// A document that cannot be computed (a range the sweep refuses) is not applied: no
// step, and the views keep the results of the current document.
TEST_F(UndoHistory, ADocumentThatCannotBeComputedIsNotApplied) {
  window->ToggleViews(ox::kViewTable);
  const std::string shown = window->Table().Text(2, 1).toStdString();
  auto next = ox::CopyDocument(*ox::App().CurrentSystem);
  next->Environment().RangeSpeedSteps = -1;
  EXPECT_FALSE(window->ApplyDocument(std::move(next), "System Properties"));
  ASSERT_EQ(Fake().Texts(), (std::vector<std::string>{
                                "The system could not be calculated. The number of steps in the speed range must be 0 "
                                "or greater."}));
  EXPECT_EQ(window->History().count(), 0);
  EXPECT_FALSE(window->IsModified());
  EXPECT_TRUE(ox::ResultsAvailable());
  EXPECT_EQ(Visible(), "T");
  EXPECT_EQ(window->Table().Text(2, 1).toStdString(), shown);
}

// A step whose document is stopped while it is recomputed shows no results rather than
// the ones of the document it replaced.
TEST_F(UndoHistory, AStepStoppedWhileRecomputingShowsNoResultsOfAnother) {
  ChangeAirTemperature(31);
  window->ToggleViews(ox::kViewTable);
  Fake().stopSweeps = true;
  Menu("mnuEUndo")->trigger();
  EXPECT_FALSE(ox::ResultsAvailable());
  EXPECT_EQ(Visible(), "S");
  EXPECT_FALSE(Menu("mnuVTable")->isEnabled());
  EXPECT_FALSE(Menu("mnuFPrint")->isEnabled());
  Fake().stopSweeps = false;
  Menu("mnuERedo")->trigger();
  EXPECT_TRUE(ox::ResultsAvailable());
  EXPECT_TRUE(Menu("mnuVTable")->isEnabled());
  EXPECT_EQ(AirTemperature(), 31);
}

// Each command that would lose the changes, as a user starts it.
struct Path {
  const char* name;
  std::function<void(oxui::frmMain&, oxtest::FakePlatform&, const std::string& other)> start;
  // Whether the command went on (the document or the window replaced).
  std::function<bool(oxui::frmMain&)> wentOn;
};

std::vector<Path> Paths() {
  auto replaced = [](oxui::frmMain&) { return ox::App().CurrentSystem->Environment().AirTemperature != 30; };
  return {
      {"File New", [](oxui::frmMain& w, oxtest::FakePlatform&, const std::string&) { w.MenuItem("mnuFNew")->trigger(); },
       replaced},
      {"toolbar New", [](oxui::frmMain& w, oxtest::FakePlatform&, const std::string&) { w.ToolbarClick("new"); },
       replaced},
      {"File Open",
       [](oxui::frmMain& w, oxtest::FakePlatform& f, const std::string& other) {
         f.fileAnswers.push_back(other);
         w.MenuItem("mnuFOpen")->trigger();
       },
       replaced},
      {"recent file", [](oxui::frmMain& w, oxtest::FakePlatform&, const std::string&) { w.mnuFMRU_Click(2); },
       replaced},
      {"Exit", [](oxui::frmMain& w, oxtest::FakePlatform&, const std::string&) { w.MenuItem("mnuFExit")->trigger(); },
       [](oxui::frmMain& w) { return !w.isVisible(); }},
      {"closing the window", [](oxui::frmMain& w, oxtest::FakePlatform&, const std::string&) { w.close(); },
       [](oxui::frmMain& w) { return !w.isVisible(); }},
  };
}

TEST_F(UndoHistory, EveryCommandThatWouldLoseChangesAsksFirstAndCancelKeepsEverything) {
  const std::string other = SaveSmallSystem("other.csy");
  window->FileOpen(other);  // recent file 2 is other.csy
  window->FileOpen(path);
  for (const Path& p : Paths()) {
    ChangeAirTemperature(30);
    Fake().Reset();
    Fake().answers.push_back(ox::MsgResult::Cancel);
    p.start(*window, Fake(), other);
    ASSERT_EQ(Fake().messages.size(), 1u) << p.name;
    EXPECT_EQ(Fake().messages[0].text, "Save changes to small?") << p.name;
    EXPECT_EQ(Fake().messages[0].buttons, ox::MsgButtons::SaveDiscardCancel) << p.name;
    EXPECT_TRUE(Fake().dialogCalls.empty()) << p.name;  // not even the open dialog
    EXPECT_FALSE(p.wentOn(*window)) << p.name;
    EXPECT_TRUE(window->isVisible()) << p.name;
    EXPECT_EQ(AirTemperature(), 30) << p.name;
    EXPECT_EQ(Caption(), oxtest::ProductAndVersion() + " - [small *]") << p.name;
    EXPECT_TRUE(Menu("mnuEUndo")->isEnabled()) << p.name;
  }
  // Without changes nothing is asked.
  while (window->History().canUndo()) window->History().undo();
  Fake().Reset();
  Menu("mnuFNew")->trigger();
  EXPECT_TRUE(Fake().messages.empty());
}

void UndoHistory::EveryPathAnswered(bool save) {
  const std::string other = SaveSmallSystem("other.csy");
  for (const Path& p : Paths()) {
    if (!window->isVisible()) {  // Exit and close ended the last window: start another
      window = std::make_unique<oxui::frmMain>();
      window->Load();
      ox::Options().DataPath = dir.path().string();
      window->About().Unload();
      window->show();
    }
    SaveSmallSystem("small.csy");
    window->FileOpen(other);
    window->FileOpen(path);
    ChangeAirTemperature(30);
    Fake().Reset();
    Fake().answers.push_back(save ? ox::MsgResult::Yes : ox::MsgResult::No);
    p.start(*window, Fake(), other);
    EXPECT_TRUE(p.wentOn(*window)) << p.name << (save ? " save" : " discard");
    // The file holds the change exactly when the answer was Save.
    auto stored = ox::CCoolingSystem::MakeDefault();
    stored->ReadData(path);
    EXPECT_EQ(stored->Environment().AirTemperature, save ? 30 : 25) << p.name << (save ? " save" : " discard");
  }
}

TEST_F(UndoHistory, DiscardGoesOnWithoutWriting) { EveryPathAnswered(false); }

TEST_F(UndoHistory, SaveWritesTheFileFirstAndGoesOn) { EveryPathAnswered(true); }

TEST_F(UndoHistory, SavingAnUntitledDocumentAsksForANameAndACancelledOrFailedSaveAbandonsTheCommand) {
  Menu("mnuFNew")->trigger();
  ChangeAirTemperature(30);
  EXPECT_EQ(Caption(), oxtest::ProductAndVersion() + " - [Untitled *]");
  // Save, then the name dialog cancelled: nothing saved, nothing replaced.
  Fake().Reset();
  Fake().answers.push_back(ox::MsgResult::Yes);
  Menu("mnuFNew")->trigger();
  EXPECT_EQ(Fake().messages.at(0).text, "Save changes to Untitled?");
  ASSERT_EQ(Fake().dialogCalls.size(), 1u);
  EXPECT_EQ(Fake().dialogCalls[0].mode, ox::FileDialogMode::Save);
  EXPECT_EQ(AirTemperature(), 30);
  EXPECT_TRUE(window->IsModified());
  // A save that fails (the name is a folder): reported, and the command abandoned.
  const std::string folder = dir.File("folder.csy");
  std::filesystem::create_directory(folder);
  Fake().Reset();
  Fake().answers.push_back(ox::MsgResult::Yes);
  Fake().fileAnswers.push_back(folder);
  Menu("mnuFExit")->trigger();
  ASSERT_EQ(Fake().messages.size(), 2u);
  EXPECT_EQ(Fake().messages[1].text.rfind("Could not save folder.csy: it is a folder, not a file.\r\nDetails: ", 0), 0u)
      << Fake().messages[1].text;
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(AirTemperature(), 30);
  EXPECT_EQ(Caption(), oxtest::ProductAndVersion() + " - [Untitled *]");
  // Named: saved, then the new document.
  const std::string named = dir.File("named.csy");
  Fake().Reset();
  Fake().answers.push_back(ox::MsgResult::Yes);
  Fake().fileAnswers.push_back(named);
  Menu("mnuFNew")->trigger();
  EXPECT_TRUE(std::filesystem::exists(named));
  EXPECT_EQ(AirTemperature(), ox::CCoolingSystem::MakeDefault()->Environment().AirTemperature);
  EXPECT_EQ(Caption(), oxtest::ProductAndVersion() + " - [Untitled]");
  EXPECT_EQ(window->RecentFiles()->File(1), named);
}

}  // namespace
