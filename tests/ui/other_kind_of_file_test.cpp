// The main window never adopts nor overwrites a file of another kind: File Open refuses a
// matrix file, a keyed data file of another kind and a file without a cooling system item
// and leaves the open document, caption and recent files as they were; Save and Save As
// ask before they replace such a file. Also: a recent file that is gone leaves the list,
// and a symbolic link loop is reported as unreadable, not as missing.
#include <gtest/gtest.h>

#include <QMenu>
#include <filesystem>
#include <string>

#include "app/app_state.h"
#include "ui_fixtures.h"

namespace {

using oxtest::Fake;

class OtherKindOfFile : public oxtest::MainWindowTest {
 protected:
  // A titled document with results, as a user has it before the mistaken command.
  void OpenGoodDocument() {
    good = SaveSmallSystem("car.csy");
    window->FileOpen(good);
    ASSERT_TRUE(Fake().messages.empty());
    Fake().Reset();
  }
  void ExpectDocumentUnchanged(const ox::CCoolingSystem* before) {
    EXPECT_EQ(ox::App().CurrentSystem.get(), before);
    EXPECT_EQ(ox::App().CurrentFileName, good);
    EXPECT_EQ(Caption(), oxtest::ProductAndVersion() + " - [car]");
    EXPECT_EQ(window->RecentFiles()->FileCount(), 1);
    EXPECT_EQ(window->RecentFiles()->File(1), good);
    EXPECT_TRUE(ox::ResultsAvailable());
    EXPECT_TRUE(Menu("mnuVRange")->isEnabled());
  }
  std::string good;
};

TEST_F(OtherKindOfFile, OpenRefusesFilesThatAreNoCoolingSystemAndChangesNothing) {
  OpenGoodDocument();
  const std::string matrix = dir.File("RAD.vkq");
  const std::string notes = dir.File("notes.json");
  oxtest::WriteAll(notes, "{\"format\": \"keyed-data-file\", \"version\": 1, \"values\": {\"Colour\": \"red\"}}\n");
  const std::string noItems = dir.File("no-items.csy");
  oxtest::WriteAll(noItems,
                   "{\"format\": \"keyed-data-file\", \"version\": 1, "
                   "\"values\": {\"SYSTEM:FILEVERSION\": \"C COOLING SYSTEM 1.0\"}}\n");
  struct Case {
    std::string file, message;
  } cases[] = {
      {matrix,
       "RAD.vkq is a matrix data file, not a cooling system file. Open it with Tools > Matrix Data Editor."},
      {notes, "notes.json is not a cooling system file."},
      {noItems, "no-items.csy is not a cooling system file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Fake().Reset();
    const std::string bytes = oxtest::ReadAll(c.file);
    const ox::CCoolingSystem* before = ox::App().CurrentSystem.get();
    Fake().fileAnswers.push_back(c.file);
    Menu("mnuFOpen")->trigger();
    ASSERT_EQ(Fake().messages.size(), 1u) << Fake().Texts()[0];
    EXPECT_EQ(Fake().messages[0].text, c.message);
    EXPECT_EQ(Fake().messages[0].icon, ox::MsgIcon::Exclamation);
    ExpectDocumentUnchanged(before);
    // Ctrl+S after the refusal still saves the document where it came from.
    window->mnuFSave_Click();
    EXPECT_EQ(oxtest::ReadAll(c.file), bytes);
  }
}

TEST_F(OtherKindOfFile, AnOlderCoolingSystemFileStillOpensWithTheVersionWarning) {
  const std::string path = SaveSmallSystem("old.csy");
  std::string text = oxtest::ReadAll(path);
  const std::string current = "\"C COOLING SYSTEM 1.0\"";
  ASSERT_NE(text.find(current), std::string::npos);
  text.replace(text.find(current), current.size(), "\"C COOLING SYSTEM 0.9\"");
  oxtest::WriteAll(path, text);
  window->FileOpen(path);
  ASSERT_EQ(Fake().messages.size(), 1u);
  EXPECT_EQ(Fake().messages[0].text, "Cannot load cooling system: " + path +
                                          " since file version does not match required version: C COOLING SYSTEM 1.0");
  EXPECT_EQ(ox::App().CurrentFileName, path);
  EXPECT_EQ(ox::App().CurrentSystem->CountHex("Water Circuit"), 2);
  EXPECT_TRUE(ox::ResultsAvailable());
}

TEST_F(OtherKindOfFile, SaveAsAsksBeforeReplacingAFileThatIsNoCoolingSystem) {
  OpenGoodDocument();
  const std::string matrix = dir.File("RAD.vkq");
  const std::string text = dir.File("readme.txt");
  oxtest::WriteAll(text, "not JSON at all\n");
  for (const std::string& target : {matrix, text}) {
    SCOPED_TRACE(target);
    const std::string bytes = oxtest::ReadAll(target);
    // No, the default: nothing is written and the document keeps its name.
    Fake().Reset();
    Fake().answers.push_back(ox::MsgResult::No);
    Fake().fileAnswers.push_back(target);
    window->mnuFSaveAs_Click();
    ASSERT_EQ(Fake().messages.size(), 1u);
    EXPECT_EQ(Fake().messages[0].text,
              std::filesystem::path(target).filename().string() + " is not a cooling system file. Replace it?");
    EXPECT_EQ(Fake().messages[0].buttons, ox::MsgButtons::YesNo);
    EXPECT_EQ(oxtest::ReadAll(target), bytes);
    EXPECT_EQ(ox::App().CurrentFileName, good);
    EXPECT_EQ(Caption(), oxtest::ProductAndVersion() + " - [car]");
    EXPECT_EQ(window->RecentFiles()->FileCount(), 1);
  }
  // Yes replaces it with the cooling system.
  Fake().Reset();
  Fake().answers.push_back(ox::MsgResult::Yes);
  Fake().fileAnswers.push_back(text);
  window->mnuFSaveAs_Click();
  EXPECT_EQ(Fake().messages.size(), 1u);
  EXPECT_EQ(ox::App().CurrentFileName, text);
  EXPECT_NE(oxtest::ReadAll(text).find("C COOLING SYSTEM 1.0"), std::string::npos);
  // A cooling system file is replaced without a question.
  Fake().Reset();
  window->mnuFSave_Click();
  EXPECT_TRUE(Fake().messages.empty());
}

TEST_F(OtherKindOfFile, SaveAsksToo) {
  OpenGoodDocument();
  const std::string matrix = dir.File("RAD.vkq");
  const std::string bytes = oxtest::ReadAll(matrix);
  ox::App().CurrentFileName = matrix;  // a name taken over by a matrix file since
  Fake().answers.push_back(ox::MsgResult::No);
  window->mnuFSave_Click();
  ASSERT_EQ(Fake().messages.size(), 1u);
  EXPECT_EQ(Fake().messages[0].text, "RAD.vkq is not a cooling system file. Replace it?");
  EXPECT_EQ(oxtest::ReadAll(matrix), bytes);
}

TEST_F(OtherKindOfFile, ARecentFileThatIsGoneLeavesTheList) {
  const std::string a = SaveSmallSystem("a.csy"), b = SaveSmallSystem("b.csy");
  window->FileOpen(a);
  window->FileOpen(b);
  std::filesystem::remove(a);
  Fake().Reset();
  window->mnuFMRU_Click(2);
  ASSERT_EQ(Fake().messages.size(), 1u);
  EXPECT_EQ(Fake().messages[0].text, "File: " + a + " not found");
  EXPECT_EQ(window->RecentFiles()->FileCount(), 1);
  EXPECT_EQ(window->RecentFiles()->File(1), b);
  EXPECT_TRUE(Menu("mnuFMRU1")->isVisible());
  EXPECT_FALSE(Menu("mnuFMRU2")->isVisible());
  EXPECT_EQ(ox::App().CurrentFileName, b);
}

TEST_F(OtherKindOfFile, ASymbolicLinkLoopIsUnreadableNotMissing) {
  OpenGoodDocument();
  const std::string loop = dir.File("loop.csy");
  std::filesystem::create_symlink(loop, loop);
  window->FileOpen(loop);
  ASSERT_EQ(Fake().messages.size(), 1u);
  const std::string text = Fake().messages[0].text;
  EXPECT_EQ(text.find("not found"), std::string::npos) << text;
  EXPECT_NE(text.find("symbolic links"), std::string::npos) << text;
  EXPECT_EQ(ox::App().CurrentFileName, good);
}

}  // namespace
