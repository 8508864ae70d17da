/*
 * Checks the file helpers against a fake platform: splitting paths, listing files into a pick
 * list, finding a list entry, and asking for a file name by dialog. The dialog tests queue answers
 * on Fake() and then read back the calls and messages it recorded, so each test expects to find
 * only its own calls there. One test swaps in a platform whose dialog throws, and puts Fake() back
 * afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/file_services.h"
#include "numerics/error.h"
#include "numerics/platform.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace {

using oxtest::Fake;

// One row of the split table. The expected folder keeps its trailing separator, and "F" or "E"
// mean that output must stay as it was.
struct SplitCase {
  const char* path;
  const char* folder;
  const char* name;
  const char* extension;
};

class SplitPathTest : public testing::TestWithParam<SplitCase> {};

// The outputs start as "F", "N" and "E" so that an output the split must leave alone shows.
TEST_P(SplitPathTest, SplitsAtTheLastSeparatorAndFullStop) {
  const SplitCase& c = GetParam();
  std::string folder = "F", name = "N", extension = "E";
  ox::SplitPath(c.path, folder, name, extension);
  EXPECT_EQ(folder, c.folder) << c.path;
  EXPECT_EQ(name, c.name) << c.path;
  EXPECT_EQ(extension, c.extension) << c.path;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SplitPathTest,
    testing::Values(SplitCase{"engine", "F", "engine", "E"}, SplitCase{"C:\\work\\engine", "C:\\work\\", "engine", "E"},
                    SplitCase{"engine.csy", "F", "engine", "csy"},
                    SplitCase{"C:\\work\\engine.csy", "C:\\work\\", "engine", "csy"},
                    SplitCase{"/home/u/engine.csy", "/home/u/", "engine", "csy"}, SplitCase{"", "F", "", "E"},
                    SplitCase{"C:\\my.dir\\engine", "C:\\my.dir\\", "engine", "E"},
                    SplitCase{"/a/b\\c.d.csy", "/a/b\\", "c.d", "csy"}, SplitCase{"/home/u/", "/home/u/", "", "E"}));

// Only regular files whose extension matches case-insensitively are listed, so C.VKQ is in but the
// folder folder.vkq and notes.vkq.bak are not. Names lose their extension and the stale entry is
// dropped. " none" leads, the rest sort without regard to case (a, b, C), and the selection goes
// to 0.
TEST(FillFileListTest, ListsMatchingFilesByNameAfterNone) {
  oxtest::TempDir dir;
  for (const char* f : {"b.vkq", "a.vkq", "C.VKQ", "engine.csy", "notes.vkq.bak"})
    oxtest::WriteAll(dir.File(f), "x");
  std::filesystem::create_directory(dir.path() / "folder.vkq");

  std::vector<std::string> entries{"stale"};
  int selected = 3;
  ox::FillFileList(dir.path().string(), entries, selected, "*.vkq");
  EXPECT_EQ(entries, (std::vector<std::string>{" none", "a", "b", "C"}));
  EXPECT_EQ(selected, 0);
}

// A folder that cannot be read is not an error: the list still gets its " none" entry.
TEST(FillFileListTest, MissingFolderGivesOnlyNone) {
  std::vector<std::string> entries;
  int selected = -1;
  ox::FillFileList("/no/such/folder/at/all", entries, selected, "*.vkq");
  EXPECT_EQ(entries, (std::vector<std::string>{" none"}));
  EXPECT_EQ(selected, 0);
}

// Matching is by substring and the first hit wins, so "oil" finds "oil cooler" at 2 before "oil
// radiator". Index 0, the " none" slot, also means not found.
TEST(FindListEntryTest, FirstEntryContainingTheTextOrZero) {
  const std::vector<std::string> entries{" none", "radiator", "oil cooler", "oil radiator"};
  EXPECT_EQ(ox::FindListEntry(entries, "radiator"), 1);
  EXPECT_EQ(ox::FindListEntry(entries, "oil"), 2);
  EXPECT_EQ(ox::FindListEntry(entries, "cool"), 2);
  EXPECT_EQ(ox::FindListEntry(entries, "intercooler"), 0);
  EXPECT_EQ(ox::FindListEntry({}, "x"), 0);
}

// With no answer queued, the fake dialog returns no choice. That counts as cancel and shows no
// message.
TEST(FileNameDialogTest, CancelReturnsFalseAndLeavesTheNameAlone) {
  std::string name = "/data/engine.csy";
  EXPECT_FALSE(ox::FileNameDialog("open", ox::kCoolingSystemFilter, name));
  EXPECT_EQ(name, "/data/engine.csy");
  EXPECT_EQ(Fake().dialogCalls.size(), 1u);
  EXPECT_TRUE(Fake().messages.empty());
}

struct DialogCase {
  const char* word;
  ox::FileDialogMode mode;
  const char* title;
};

class DialogWordTest : public testing::TestWithParam<DialogCase> {};

// The current name is offered as the proposed name, and Options().DataPath as the start folder.
TEST_P(DialogWordTest, ShowsTheDialogForTheActionWord) {
  const DialogCase& c = GetParam();
  ox::Options().DataPath = "/projects/matrices";
  Fake().fileAnswers.push_back("/projects/matrices/rad.vkq");
  std::string name = "old";
  EXPECT_TRUE(ox::FileNameDialog(c.word, ox::kMatrixFilter, name));
  EXPECT_EQ(name, "/projects/matrices/rad.vkq");
  ASSERT_EQ(Fake().dialogCalls.size(), 1u);
  const auto& call = Fake().dialogCalls[0];
  EXPECT_EQ(call.mode, c.mode) << c.word;
  EXPECT_EQ(call.title, c.title) << c.word;
  EXPECT_EQ(call.filter, "MATRIX files (*.VKQ)|*.vkq");
  EXPECT_EQ(call.startFolder, "/projects/matrices");
  EXPECT_EQ(call.proposedName, "old");
}

// The mode is chosen from the word without regard to case. Each row gives the title expected for
// that exact spelling.
INSTANTIATE_TEST_SUITE_P(
    Words, DialogWordTest,
    testing::Values(DialogCase{"open", ox::FileDialogMode::Open, "Open"},
                    DialogCase{"OPEN", ox::FileDialogMode::Open, "Open"},
                    DialogCase{"import", ox::FileDialogMode::Open, "Import"},
                    DialogCase{"Import", ox::FileDialogMode::Open, "Open"},
                    DialogCase{"SAVE", ox::FileDialogMode::Save, "Save"},
                    DialogCase{"save as", ox::FileDialogMode::Save, "Save As"},
                    DialogCase{"Export", ox::FileDialogMode::Save, "Export"}));

// An unknown action word returns false before any dialog is shown, so the queued answer is never
// used.
TEST(FileNameDialogTest, UnknownActionWordShowsNoDialog) {
  std::string name = "/data/engine.csy";
  Fake().fileAnswers.push_back("/elsewhere/x.csy");
  EXPECT_FALSE(ox::FileNameDialog("delete", ox::kCoolingSystemFilter, name));
  EXPECT_EQ(name, "/data/engine.csy");
  EXPECT_TRUE(Fake().dialogCalls.empty());
}

// Unlike cancel, an empty answer returns false yet still overwrites the name.
TEST(FileNameDialogTest, EmptyChoiceIsNoChoice) {
  std::string name = "proposed";
  Fake().fileAnswers.push_back("");
  EXPECT_FALSE(ox::FileNameDialog("save", ox::kCoolingSystemFilter, name));
  EXPECT_EQ(name, "");
}

class FailingDialog : public oxtest::FakePlatform {
 public:
  std::optional<std::string> FileDialog(ox::FileDialogMode, const std::string&, const std::string&,
                                        const std::string&, const std::string&) override {
    throw ox::OxError(32755, "CommonDialog", "No dialog available");
  }
};

// Fake() is restored before the assertions, because a failing ASSERT returns early and would leave
// the platform pointing at this local after it is destroyed.
TEST(FileNameDialogTest, DialogFailureIsReportedAndReturnsFalse) {
  FailingDialog platform;
  ox::SetPlatform(&platform);
  std::string name = "kept";
  const bool chosen = ox::FileNameDialog("open", ox::kCoolingSystemFilter, name);
  ox::SetPlatform(&Fake());
  EXPECT_FALSE(chosen);
  EXPECT_EQ(name, "kept");
  ASSERT_EQ(platform.messages.size(), 1u);
  // The exception's description follows a blank line after the fixed sentence.
  EXPECT_EQ(platform.messages[0].text, "There was an error getting filename to open.\r\n\r\nError was: No dialog available");
  EXPECT_EQ(platform.messages[0].icon, ox::MsgIcon::Exclamation);
}

}  // namespace
