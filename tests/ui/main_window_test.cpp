// The main window: start-up state, view switching and its enabling rules, the file
// commands with their failures, the recent files menu, the window's place in the
// settings, the deferred redraw and the pop-up View menu.
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>
#include <string>

#include "app/app_state.h"
#include "app/channel_selection.h"
#include "app/file_services.h"
#include "app/settings.h"
#include "ui/output.h"
#include "support/modal_watch.h"
#include "ui_fixtures.h"

namespace {

using oxtest::Fake;

// Helpers that drive the window through its menus, with the fake platform answering the dialogs
// from its queues.
class MainWindow : public oxtest::MainWindowTest {
 protected:
  // Opens through File > Open, the dialog answered with the path.
  void OpenByMenu(const std::string& path) {
    // The fake file dialog hands out fileAnswers in order, so the path is queued before the menu
    // is triggered and the Open dialog returns it.
    Fake().fileAnswers.push_back(path);
    Menu("mnuFOpen")->trigger();
  }
  // Recent-file entries are actions named mnuFMRU0 to mnuFMRU5. Entries 0 and 5 are separators
  // (see the recent files test), so captions are read for 1 to 4.
  std::string MruCaption(int i) { return Menu(("mnuFMRU" + std::to_string(i)).c_str())->text().toStdString(); }
};

TEST_F(MainWindow, StartsUntitledWithOnlyTheSystemView) {
  EXPECT_EQ(Caption(), oxtest::ProductAndVersion() + " - [Untitled]");
  // Range, Table and Print all need results, and an untitled start has none.
  for (const char* name : {"mnuVRange", "mnuVTable", "mnuFPrint"}) EXPECT_FALSE(Menu(name)->isEnabled()) << name;
  for (const char* key : {"range", "table", "print"}) EXPECT_FALSE(window->ToolButton(key)->isEnabled()) << key;
  for (const char* key : {"new", "open", "save", "system", "properties", "channels"})
    EXPECT_TRUE(window->ToolButton(key)->isEnabled()) << key;
  EXPECT_TRUE(Menu("mnuVSystem")->isChecked());
  // Visible() gives one letter for each view showing, so "S" means the System view alone.
  EXPECT_EQ(Visible(), "S");
  EXPECT_EQ(ox::App().CurrentView, ox::kViewSystem);
  ASSERT_TRUE(ox::App().CurrentSystem);
  // Even the untitled start holds a system, and it has three items.
  EXPECT_EQ(ox::App().CurrentSystem->ItemCount(), 3);
  EXPECT_TRUE(Fake().messages.empty());
}

TEST_F(MainWindow, MenusAndToolbarCarryTheirCaptionsKeysAndTips) {
  struct Item {
    const char* name;
    const char* caption;
    const char* keys;
  } items[] = {{"mnuFNew", "&New", "Ctrl+N"},
               {"mnuFOpen", "&Open...", "Ctrl+O"},
               {"mnuFSave", "&Save", "Ctrl+S"},
               {"mnuFSaveAs", "Save &As...", ""},
               {"mnuFPrint", "&Print...", "Ctrl+P"},
               {"mnuFExit", "E&xit", ""},
               {"mnuVSystem", "&System", "Ctrl+Y"},
               {"mnuVRange", "&Range", "Ctrl+R"},
               {"mnuVTable", "&Table", "Ctrl+T"},
               {"mnuVSelectChannels", "Select Channe&l", "Ctrl+L"},
               {"mnuVSystemProperties", "System &Properties", "F4"},
               {"mnuTEditMatrixData", "&Matrix Data Editor", ""},
               {"mnuTOptions", "&Options...", ""},
               {"mnuHelpContents", "&Help Contents", ""},
               {"mnuHAbout", "&About...", ""}};
  for (const Item& item : items) {
    QAction* action = Menu(item.name);
    ASSERT_TRUE(action) << item.name;
    EXPECT_EQ(action->text().toStdString(), item.caption);
    // An empty keys string means no shortcut, since an empty QKeySequence prints as "".
    EXPECT_EQ(action->shortcut().toString().toStdString(), item.keys) << item.name;
  }
  QStringList bar;
  for (QAction* menu : window->menuBar()->actions()) bar << menu->text();
  EXPECT_EQ(bar.join(",").toStdString(), "&File,&Edit,&View,&Tools,&Help");

  // The toolbar in order, separators as "|".
  QStringList buttons;
  // Each action is written as objectName:toolTip and each separator as "|". The whole order,
  // leading separator included, is compared as one string.
  for (QAction* a : window->Toolbar().actions()) buttons << (a->isSeparator() ? "|" : a->objectName() + ":" + a->toolTip());
  EXPECT_EQ(buttons.join(",").toStdString(),
            "|,new:New File,open:Open File,save:Save File,print:Print Current View,|,system:View System,"
            "range:View Range,table:View Table,|,properties:System Properties,channels:Select Channel");
  for (QAction* a : window->Toolbar().actions()) {
    if (a->isSeparator()) continue;
    EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
  }
  // Each toolbar action also has a QToolButton named after it; the view-switching test clicks
  // these buttons.
  EXPECT_TRUE(window->Toolbar().findChild<QToolButton*>("open"));
}

TEST_F(MainWindow, RangeAndTableAreRefusedWhileThereAreNoResults) {
  for (int code : {ox::kViewRange, ox::kViewTable}) {
    // Without results, ToggleViews leaves System checked and current. The Ctrl+R shortcut below is
    // refused in the same way.
    window->ToggleViews(code);
    EXPECT_TRUE(Menu("mnuVSystem")->isChecked());
    EXPECT_FALSE(Menu("mnuVRange")->isChecked());
    EXPECT_FALSE(Menu("mnuVTable")->isChecked());
    EXPECT_EQ(Visible(), "S");
    EXPECT_EQ(ox::App().CurrentView, ox::kViewSystem);
  }
  QTest::keyClick(window.get(), Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(Visible(), "S");
}

TEST_F(MainWindow, OpeningASystemEnablesRangeAndTableAndEachViewShowsAlone) {
  const std::string path = SaveSmallSystem("car.csy");
  OpenByMenu(path);
  // Exactly one dialog was shown, and its recorded mode, title, filter and start folder are
  // checked. The filter pairs each description with its pattern, separated by "|".
  ASSERT_EQ(Fake().dialogCalls.size(), 1u);
  EXPECT_EQ(Fake().dialogCalls[0].mode, ox::FileDialogMode::Open);
  EXPECT_EQ(Fake().dialogCalls[0].title, "Open");
  EXPECT_EQ(Fake().dialogCalls[0].filter, "COOLING SYSTEM files (*.CSY)|*.csy|All files (*)|*");
  EXPECT_EQ(Fake().dialogCalls[0].startFolder, dir.path().string());
  // Texts()[0] is only evaluated when the expectation fails, so it prints the unexpected message.
  EXPECT_TRUE(Fake().messages.empty()) << Fake().Texts()[0];
  EXPECT_TRUE(ox::ResultsAvailable());
  // The caption shows the file name without its extension, "car" for car.csy.
  EXPECT_EQ(Caption(), oxtest::ProductAndVersion() + " - [car]");
  EXPECT_EQ(ox::App().CurrentFileName, path);
  for (const char* name : {"mnuVRange", "mnuVTable", "mnuFPrint"}) EXPECT_TRUE(Menu(name)->isEnabled()) << name;
  for (const char* key : {"range", "table", "print"}) EXPECT_TRUE(window->ToolButton(key)->isEnabled()) << key;

  struct Step {
    const char* key;
    const char* visible;
    int view;
    const char* checked;
  } steps[] = {{"range", "R", ox::kViewRange, "mnuVRange"},
               {"table", "T", ox::kViewTable, "mnuVTable"},
               {"system", "S", ox::kViewSystem, "mnuVSystem"},
               {"table", "T", ox::kViewTable, "mnuVTable"}};
  // Each click must show that view alone and check only its own View menu item. The last step goes
  // back to Table after System.
  for (const Step& s : steps) {
    QTest::mouseClick(window->Toolbar().findChild<QToolButton*>(s.key), Qt::LeftButton);
    EXPECT_EQ(Visible(), s.visible) << s.key;
    EXPECT_EQ(ox::App().CurrentView, s.view);
    for (const char* name : {"mnuVSystem", "mnuVRange", "mnuVTable"})
      EXPECT_EQ(Menu(name)->isChecked(), std::string(name) == s.checked) << s.key << " " << name;
  }
  QTest::keyClick(window.get(), Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(Visible(), "R");
  // A layout pass keeps the current view.
  window->resize(window->width() + 40, window->height());
  Settle();
  EXPECT_EQ(Visible(), "R");
}

TEST_F(MainWindow, FileNewClearsResultsCaptionAndDrawing) {
  OpenByMenu(SaveSmallSystem("car.csy"));
  window->ToggleViews(ox::kViewTable);
  QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier);
  EXPECT_FALSE(ox::ResultsAvailable());
  EXPECT_EQ(Caption(), oxtest::ProductAndVersion() + " - [Untitled]");
  EXPECT_EQ(ox::App().CurrentFileName, "");
  EXPECT_EQ(Visible(), "S");
  for (const char* name : {"mnuVRange", "mnuVTable", "mnuFPrint"}) EXPECT_FALSE(Menu(name)->isEnabled()) << name;
  // A new document has no heat exchangers in the Water Circuit; the small system has two (see the
  // Save As test).
  EXPECT_EQ(ox::App().CurrentSystem->CountHex("Water Circuit"), 0);
  // Blank: every pixel of the picture is the background.
  const QImage picture = window->System().Picture().toImage();
  const QRgb background = picture.pixel(0, 0);
  bool blank = true;
  // Samples every third pixel in both directions. Both loops stop at the first pixel that differs
  // from the corner's.
  for (int y = 0; y < picture.height() && blank; y += 3)
    for (int x = 0; x < picture.width() && blank; x += 3) blank = picture.pixel(x, y) == background;
  EXPECT_TRUE(blank);
}

TEST_F(MainWindow, SaveAsThenReopenGivesTheSameDocument) {
  OpenByMenu(SaveSmallSystem("car.csy"));
  const std::string copy = dir.File("copy.csy");
  Fake().fileAnswers.push_back(copy);
  Menu("mnuFSaveAs")->trigger();
  ASSERT_EQ(Fake().dialogCalls.size(), 2u);
  EXPECT_EQ(Fake().dialogCalls[1].mode, ox::FileDialogMode::Save);
  EXPECT_EQ(Fake().dialogCalls[1].title, "Save As");
  // Save As proposes the name of the open file, in its own folder.
  EXPECT_EQ(Fake().dialogCalls[1].proposedName, dir.File("car.csy"));
  EXPECT_EQ(Caption(), oxtest::ProductAndVersion() + " - [copy]");
  // The copy becomes recent entry 1, with "&1  " as its access key followed by the shortened path.
  EXPECT_EQ(MruCaption(1), "&1  " + ox::ShortenedPath(copy));

  // File New and then reopening entry 1 make the document come from the copy on disk, not from
  // memory.
  window->mnuFNew_Click();
  window->mnuFMRU_Click(1);
  ASSERT_EQ(ox::App().CurrentFileName, copy);
  EXPECT_TRUE(Fake().messages.empty()) << Fake().Texts()[0];
  // Written again, the reopened document gives the very same file.
  const std::string again = dir.File("again.csy");
  ox::App().CurrentSystem->WriteData(again);
  // Byte-for-byte equality shows that reading the file and writing it again lose nothing.
  EXPECT_EQ(oxtest::ReadAll(again), oxtest::ReadAll(copy));
  EXPECT_EQ(ox::App().CurrentSystem->CountHex("Water Circuit"), 2);
}

TEST_F(MainWindow, SaveOfAnUntitledDocumentAsksForANameAndCancellingSavesNothing) {
  // The caption still names the file last open: the cancelled save must bring it up to date.
  OpenByMenu(SaveSmallSystem("car.csy"));
  // With car.csy removed, the later count of .csy files sees only what a save would have written.
  std::filesystem::remove(dir.File("car.csy"));
  ASSERT_EQ(Caption(), oxtest::ProductAndVersion() + " - [car]");
  // Clearing the name and replacing the system makes the document untitled without File New, so
  // the caption still reads car.
  ox::App().CurrentFileName = "";
  ox::App().CurrentSystem = oxtest::SmallSystem();
  Fake().Reset();
  // A nullopt answer is the fake dialog's cancel.
  Fake().fileAnswers.push_back(std::nullopt);
  QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(Fake().dialogCalls.size(), 1u);
  EXPECT_EQ(Fake().dialogCalls[0].title, "Save As");
  EXPECT_EQ(ox::App().CurrentFileName, "");
  // Even the cancelled save brings the caption to Untitled.
  EXPECT_EQ(Caption(), oxtest::ProductAndVersion() + " - [Untitled]");
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) files += entry.path().extension() == ".csy";
  EXPECT_EQ(files, 0);

  const std::string named = dir.File("named.csy");
  Fake().fileAnswers.push_back(named);
  // With a name answered, Save writes the file and the document takes that name.
  window->mnuFSave_Click();
  EXPECT_TRUE(std::filesystem::exists(named));
  EXPECT_EQ(Caption(), oxtest::ProductAndVersion() + " - [named]");
  // Titled now: Save writes without asking.
  std::filesystem::remove(named);
  window->mnuFSave_Click();
  // Still two dialog calls: the second Save wrote named.csy again without asking.
  EXPECT_EQ(Fake().dialogCalls.size(), 2u);
  EXPECT_TRUE(std::filesystem::exists(named));
}

// A failed save is told in a sentence naming the file and what is wrong, in the words a
// user knows; the error number and the internal source stand on a last "Details:" line.
TEST_F(MainWindow, AFailedSaveIsReportedAndChangesNeitherNameNorRecentFiles) {
  const std::string folder = dir.File("a-folder.csy");
  // A folder with a .csy name makes the write fail, because the path is a directory.
  std::filesystem::create_directory(folder);
  struct Case {
    std::string file, expected;
  } cases[] = {
      {folder, "Could not save a-folder.csy: it is a folder, not a file.\r\nDetails: error 75, "
               "CCoolingSystem.WriteData"},
      {dir.File("none/car.csy"), "Could not save car.csy: the folder " + dir.File("none") +
                                     " does not exist.\r\nDetails: error 75, CCoolingSystem.WriteData"},
  };
  for (const Case& c : cases) {
    Fake().Reset();
    // FileSave returns false on failure. Each case must leave one Exclamation message, no file
    // name and no recent file.
    EXPECT_FALSE(window->FileSave(c.file));
    ASSERT_EQ(Fake().messages.size(), 1u);
    EXPECT_EQ(Fake().messages[0].text, c.expected);
    EXPECT_EQ(Fake().messages[0].icon, ox::MsgIcon::Exclamation);
    EXPECT_EQ(ox::App().CurrentFileName, "");
    EXPECT_EQ(window->RecentFiles()->FileCount(), 0);
  }
}

TEST_F(MainWindow, AFileThatIsNotThereIsReportedAndChangesNothing) {
  OpenByMenu(SaveSmallSystem("car.csy"));
  // gone.csy is opened second, so it becomes recent entry 1 and the current file; it is then
  // deleted from disk.
  const std::string gone = SaveSmallSystem("gone.csy");
  OpenByMenu(gone);
  std::filesystem::remove(gone);
  const ox::CCoolingSystem* before = ox::App().CurrentSystem.get();
  // Reopening entry 1 finds no file. An Information message follows, and the document, its pointer
  // and the caption all stay those of gone.
  window->mnuFMRU_Click(1);
  ASSERT_EQ(Fake().messages.size(), 1u);
  EXPECT_EQ(Fake().messages[0].text, "File: " + gone + " not found");
  EXPECT_EQ(Fake().messages[0].icon, ox::MsgIcon::Information);
  EXPECT_EQ(ox::App().CurrentSystem.get(), before);
  EXPECT_EQ(Caption(), oxtest::ProductAndVersion() + " - [gone]");
}

TEST_F(MainWindow, AFileThatCannotBeReadLeavesTheOpenDocumentAsItWas) {
  const std::string good = SaveSmallSystem("car.csy");
  OpenByMenu(good);
  const ox::CCoolingSystem* before = ox::App().CurrentSystem.get();
  const std::string bad = dir.File("damaged.csy");
  // Text that is no cooling system file, followed by control bytes.
  oxtest::WriteAll(bad, "this is not a cooling system file\n\x01\x02");
  OpenByMenu(bad);
  ASSERT_FALSE(Fake().messages.empty());
  const ox::MsgIcon icon = Fake().messages.back().icon;
  const std::string text = Fake().messages.back().text;
  EXPECT_EQ(text.rfind("Could not open damaged.csy: ", 0), 0u) << text;
  // The Details line must come last. After ".\r\nDetails: error " no further line break may
  // follow; details + 3 skips the ".\r\n".
  const std::size_t details = text.find(".\r\nDetails: error ");
  ASSERT_NE(details, std::string::npos) << text;
  EXPECT_EQ(text.find("\r\n", details + 3), std::string::npos) << "the details are the last line: " << text;
  EXPECT_EQ(icon, ox::MsgIcon::Exclamation);
  EXPECT_EQ(ox::App().CurrentSystem.get(), before);
  EXPECT_EQ(ox::App().CurrentFileName, good);
  EXPECT_EQ(Caption(), oxtest::ProductAndVersion() + " - [car]");
  EXPECT_EQ(window->RecentFiles()->FileCount(), 1);
  EXPECT_TRUE(ox::ResultsAvailable());
}

TEST_F(MainWindow, RecentFilesAreNumberedNewestFirstAndKeptForTheNextStart) {
  std::vector<std::string> paths;
  for (const char* name : {"a.csy", "b.csy", "c.csy", "d.csy", "e.csy"}) paths.push_back(SaveSmallSystem(name));
  // Opening a to e in order leaves e as the newest. The menu holds four entries, so a is dropped.
  for (const std::string& p : paths) window->FileOpen(p);
  EXPECT_TRUE(Menu("mnuFMRU0")->isSeparator());
  EXPECT_TRUE(Menu("mnuFMRU5")->isSeparator());
  for (int i = 1; i <= 4; ++i) {
    QAction* entry = Menu(("mnuFMRU" + std::to_string(i)).c_str());
    EXPECT_TRUE(entry->isVisible());
    // Entry i holds paths[5 - i]: entry 1 is e (paths[4]) and entry 4 is b (paths[1]).
    EXPECT_EQ(MruCaption(i), "&" + std::to_string(i) + "  " + ox::ShortenedPath(paths[static_cast<std::size_t>(5 - i)]));
  }
  // The File menu: the files between Print and Exit.
  QStringList order;
  for (QAction* a : window->findChild<QMenu*>("mnuFile")->actions()) order << a->objectName();
  // Uses contains, not equality, because the File menu holds other actions before Print.
  EXPECT_TRUE(order.join(",").contains("mnuFPrint,mnuFMRU0,mnuFMRU1,mnuFMRU2,mnuFMRU3,mnuFMRU4,mnuFMRU5,mnuFExit"));

  // Closing stores the list under MRU, with File1 as the newest.
  window->close();
  EXPECT_EQ(ox::GetSetting("MRU", "Count", ""), "4");
  EXPECT_EQ(ox::GetSetting("MRU", "File1", ""), paths[4]);
  EXPECT_EQ(ox::GetSetting("MRU", "File4", ""), paths[1]);

  // A new window reads the stored list back in Load; the About form is unloaded afterwards before
  // the checks.
  window = std::make_unique<oxui::frmMain>();
  window->Load();
  window->About().Unload();
  EXPECT_EQ(MruCaption(2), "&2  " + ox::ShortenedPath(paths[3]));
  EXPECT_TRUE(Menu("mnuFMRU4")->isVisible());
}

TEST_F(MainWindow, AnAmpersandInAPathIsShownNotTakenAsAnAccessKey) {
  const std::string path = SaveSmallSystem("R&D.csy");
  window->FileOpen(path);
  // Qt menus take "&" as an access-key marker, so the caption doubles it to show "R&D.csy" as
  // written.
  EXPECT_NE(MruCaption(1).find("R&&D.csy"), std::string::npos) << MruCaption(1);
}

TEST_F(MainWindow, WindowRectangleIsKeptInTwips) {
  // No stored position: top-left corner, 800 x 600 pixels (15 twips each at 96 dpi).
  const double tpp = 1440.0 / window->screen()->logicalDotsPerInchX();
  window->close();
  EXPECT_EQ(ox::GetSetting("Position", "Left", ""), "0");
  EXPECT_EQ(ox::GetSetting("Position", "Top", ""), "0");
  // Allows 6 pixels either way, converted to twips.
  EXPECT_NEAR(std::stod(ox::GetSetting("Position", "Width", "")), 800 * tpp, 6 * tpp);
  EXPECT_NEAR(std::stod(ox::GetSetting("Position", "Height", "")), 600 * tpp, 6 * tpp);

  // Stored values of 100, 50, 640 and 480 pixels, written in twips, must come back as that pixel
  // position and size.
  ox::SaveSetting("Position", "Left", std::to_string(100 * tpp));
  ox::SaveSetting("Position", "Top", std::to_string(50 * tpp));
  ox::SaveSetting("Position", "Width", std::to_string(640 * tpp));
  ox::SaveSetting("Position", "Height", std::to_string(480 * tpp));
  window = std::make_unique<oxui::frmMain>();
  window->Load();
  window->About().Unload();
  EXPECT_EQ(window->pos(), QPoint(100, 50));
  EXPECT_EQ(window->size(), QSize(640, 480));

  // A screen that is gone, or a size no one could work in, gives way to the defaults.
  ox::SaveSetting("Position", "Left", "-900000");
  ox::SaveSetting("Position", "Width", "twelve");
  window = std::make_unique<oxui::frmMain>();
  window->Load();
  window->About().Unload();
  EXPECT_EQ(window->pos(), QPoint(0, 0));
  EXPECT_EQ(window->size(), QSize(800, 600));

  // Hand-edited numbers beyond any screen (and beyond single precision) give way to the
  // defaults before they are converted.
  ox::SaveSetting("Position", "Left", "1e300");
  ox::SaveSetting("Position", "Top", "-1e39");
  ox::SaveSetting("Position", "Width", "1e20");
  ox::SaveSetting("Position", "Height", std::to_string(480 * tpp));
  window = std::make_unique<oxui::frmMain>();
  window->Load();
  window->About().Unload();
  EXPECT_EQ(window->pos(), QPoint(0, 0));
  // The width is the default 800, or the screen's available width when that is smaller.
  EXPECT_EQ(window->size().width(), std::min(800, window->screen()->availableGeometry().width()));

  // A window larger than its screen is brought within it.
  const QSize screen = window->screen()->availableGeometry().size();
  ox::SaveSetting("Position", "Left", "0");
  // A stored size 700 by 500 pixels larger than the available area must be brought down to fit.
  ox::SaveSetting("Position", "Width", std::to_string((screen.width() + 700) * tpp));
  ox::SaveSetting("Position", "Height", std::to_string((screen.height() + 500) * tpp));
  window = std::make_unique<oxui::frmMain>();
  window->Load();
  window->About().Unload();
  EXPECT_LE(window->width(), screen.width());
  EXPECT_LE(window->height(), screen.height());
}

TEST_F(MainWindow, TheSystemIsRedrawnOnceTheSizeHasSettled) {
  ox::App().CurrentSystem = oxtest::SmallSystem();
  // RefreshOutput renders the picture, and the RenderCount read after settling is the baseline.
  oxui::RefreshOutput(*window);
  Settle();
  const int renders = window->System().RenderCount();
  // Dragging: a new size at every tick.
  for (int step = 1; step <= 5; ++step) {
    window->resize(700 + 10 * step, 500 + 5 * step);
    QApplication::processEvents();
    window->LayoutTick();
    EXPECT_TRUE(window->ResizePending());
  }
  EXPECT_EQ(window->System().RenderCount(), renders);
  // The first tick with the size unchanged renders once and clears the pending flag. Later
  // unchanged ticks render nothing more.
  window->LayoutTick();  // the same size for a whole tick
  EXPECT_EQ(window->System().RenderCount(), renders + 1);
  EXPECT_FALSE(window->ResizePending());
  window->LayoutTick();
  window->LayoutTick();
  EXPECT_EQ(window->System().RenderCount(), renders + 1);
  // After the redraw, the picture's size matches the System view.
  EXPECT_EQ(window->System().Picture().deviceIndependentSize().toSize(), window->System().size());
}

TEST_F(MainWindow, RightClickOnAnyViewPopsUpTheViewMenu) {
  OpenByMenu(SaveSmallSystem("car.csy"));
  struct Case {
    int view;
    QWidget* target;
  } cases[] = {{ox::kViewSystem, &window->System()},
               {ox::kViewRange, &window->Chart()},
               {ox::kViewRange, &window->RangePicture()},
               {ox::kViewTable, window->Table().viewport()}};
  for (const Case& c : cases) {
    window->ToggleViews(c.view);
    // Sends a mouse context-menu event at (20,20) in the target, with its global position,
    // straight to the widget so that no real click is needed.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), c.target->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(c.target, &event);
    // The Table pops up its own menu instead of ViewMenu, so it is checked separately.
    if (c.view == ox::kViewTable) {
      // The Table's menu: its own copy command, then the View menu's commands.
      auto* menu = window->findChild<QMenu*>("mnuTableContext");
      ASSERT_NE(menu, nullptr);
      EXPECT_TRUE(menu->isVisible());
      ASSERT_GT(menu->actions().size(), 2);
      EXPECT_EQ(menu->actions()[0]->text().toStdString(), "Copy with full precision");
      EXPECT_TRUE(menu->actions().contains(Menu("mnuVSelectChannels")));
      menu->close();
      continue;
    }
    EXPECT_TRUE(window->ViewMenu().isVisible()) << c.target->objectName().toStdString();
    window->ViewMenu().hide();
  }
}

TEST_F(MainWindow, PrintIsGreyedUntilResultsAndBeepsWithoutThem) {
  window->mnuFPrint_Click();
  // Without results Print only beeps.
  EXPECT_EQ(Fake().beeps, 1);
  OpenByMenu(SaveSmallSystem("car.csy"));
  EXPECT_TRUE(Menu("mnuFPrint")->isEnabled());
  // With results the Print dialog opens (and is cancelled here as soon as it shows).
  bool shown = false;
  // ModalWatch calls the lambda with the modal window that shows. Here it closes the Print dialog
  // so that the call returns.
  oxtest::ModalWatch watch([&shown](QWidget* modal) {
    shown = modal->objectName() == "frmPrint";
    modal->close();
  });
  window->mnuFPrint_Click();
  EXPECT_TRUE(shown);
  // Still one beep, because with results Print opened its dialog instead.
  EXPECT_EQ(Fake().beeps, 1);
}

TEST_F(MainWindow, ExitClosesTheWindowAndReleasesTheDocument) {
  Menu("mnuFExit")->trigger();
  EXPECT_FALSE(window->isVisible());
  // Exit releases the current system and the recent-files list as well as hiding the window.
  EXPECT_FALSE(ox::App().CurrentSystem);
  EXPECT_EQ(window->RecentFiles(), nullptr);
}

}  // namespace
