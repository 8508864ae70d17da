// The recent files list: order, case-insensitive matching, capacity, menu captions and
// the "MRU" settings.
#include <gtest/gtest.h>

#include <string>

#include "app/mru_file_list.h"
#include "app/settings.h"

namespace {

// Initialise comes before the adds because it sets the capacity the adds are trimmed to; each
// later add goes to position 1, so the last path given ends up first.
ox::cMRUFileList ListOf(std::initializer_list<const char*> added, int max = 4) {
  ox::cMRUFileList list;
  list.Initialise(max);
  for (const char* path : added) list.AddFile(path);
  return list;
}

TEST(MruFileList, NewestFirstAndSameFileInOtherCaseMovesToTopInItsNewCase) {
  // "/CARS/B.CSY" matches "/cars/b.csy" regardless of case, so four adds leave three entries, and
  // the match is replaced by the spelling added last; positions count from 1.
  ox::cMRUFileList list = ListOf({"/cars/a.csy", "/cars/b.csy", "/cars/c.csy", "/CARS/B.CSY"});
  EXPECT_EQ(list.FileCount(), 3);
  EXPECT_EQ(list.File(1), "/CARS/B.CSY");
  EXPECT_EQ(list.File(2), "/cars/c.csy");
  EXPECT_EQ(list.File(3), "/cars/a.csy");
  EXPECT_FALSE(list.FileExists(4));
}

TEST(MruFileList, FifthNewFileDropsTheOldest) {
  // Five distinct adds into a capacity of 4 push "1.csy" out, leaving 5, 4, 3, 2 from the top.
  ox::cMRUFileList list = ListOf({"1.csy", "2.csy", "3.csy", "4.csy", "5.csy"});
  EXPECT_EQ(list.FileCount(), 4);
  EXPECT_EQ(list.MaxFileCount(), 4);
  EXPECT_EQ(list.File(1), "5.csy");
  EXPECT_EQ(list.File(4), "2.csy");
}

TEST(MruFileList, AddingTheLastEntryAgainKeepsTheOthersInOrder) {
  ox::cMRUFileList list = ListOf({"1.csy", "2.csy", "3.csy", "4.csy", "1.csy"});
  EXPECT_EQ(list.File(1), "1.csy");  // "1.csy" had already dropped out: it is new again
  EXPECT_EQ(list.File(2), "4.csy");
  EXPECT_EQ(list.File(4), "2.csy");
  // "2.csy" sits at position 4, so adding it moves it to the top and shifts 1, 4 and 3 down by
  // one: the list becomes 2, 1, 4, 3.
  list.AddFile("2.csy");
  EXPECT_EQ(list.File(1), "2.csy");
  EXPECT_EQ(list.File(2), "1.csy");
  EXPECT_EQ(list.File(4), "3.csy");
}

TEST(MruFileList, MenuCaptions) {
  // Separators at 1-based positions 3 and 20 of a 40-character path.
  const std::string forty = std::string("C:\\") + std::string(16, 'a') + "\\" + std::string(20, 'b');
  // Cutting at the second separator (index 19) keeps "\" plus 20 b's, 21 characters, so "..." plus
  // those makes the 24 checked below.
  ASSERT_EQ(forty.size(), 40u);
  const std::string thirtyTwo = "/home/user/cars/" + std::string(12, 'x') + ".csy";
  // At 32 characters the path is short enough to show whole.
  ASSERT_EQ(thirtyTwo.size(), 32u);
  const std::string longName = "/a/" + std::string(40, 'n');  // even the last component is too long
  struct Case {
    std::string path, text;
  } cases[] = {
      {thirtyTwo, thirtyTwo},
      {forty, "..." + forty.substr(19)},
      {longName, "..." + longName},
      {"/" + std::string(36, 'q'), "..." + ("/" + std::string(36, 'q'))},
      {std::string(40, 'z'), std::string(40, 'z')},  // no separator: nothing to cut at
      {"/very/long/folder/names/here/and/short.csy", ".../folder/names/here/and/short.csy"},
  };
  for (const Case& c : cases) EXPECT_EQ(ox::ShortenedPath(c.path), c.text) << c.path;
  EXPECT_EQ(ox::ShortenedPath(forty).size(), 24u);

  ox::cMRUFileList list = ListOf({"d.csy", "c.csy", "b.csy", "a.csy"});
  // The caption is "&", the 1-based position, two spaces, then the path, so "&1  a.csy" for the
  // newest entry.
  for (int i = 1; i <= 4; ++i)
    EXPECT_EQ(list.MenuCaption(i), "&" + std::to_string(i) + "  " + std::string(1, static_cast<char>('a' + i - 1)) + ".csy");
}

TEST(MruFileList, SavedAndLoadedThroughTheSettings) {
  ox::cMRUFileList saved = ListOf({"/x/one.csy", "/x/two.csy"});
  // SaveList writes MaxCount, Count and File1 to FileN, newest first; nothing is written beyond
  // Count.
  ASSERT_TRUE(saved.SaveList());
  EXPECT_EQ(ox::GetSetting("MRU", "MaxCount", ""), "4");
  EXPECT_EQ(ox::GetSetting("MRU", "Count", ""), "2");
  EXPECT_EQ(ox::GetSetting("MRU", "File1", ""), "/x/two.csy");
  EXPECT_EQ(ox::GetSetting("MRU", "File2", ""), "/x/one.csy");
  EXPECT_EQ(ox::GetSetting("MRU", "File3", "absent"), "absent");

  ox::cMRUFileList loaded;
  loaded.Initialise(4);
  EXPECT_EQ(loaded.FileCount(), 2);
  EXPECT_EQ(loaded.File(1), "/x/two.csy");
  EXPECT_EQ(loaded.File(2), "/x/one.csy");
}

TEST(MruFileList, StoredCountBeyondTheMaximumOrDamagedIsKeptInBounds) {
  // A stored Count of 6 is clamped to the capacity of 4, and asking for position 5 returns an
  // empty string.
  ox::SaveSetting("MRU", "Count", "6");
  for (int i = 1; i <= 6; ++i) ox::SaveSetting("MRU", "File" + std::to_string(i), "f" + std::to_string(i));
  ox::cMRUFileList list;
  list.Initialise(4);
  EXPECT_EQ(list.FileCount(), 4);
  EXPECT_EQ(list.File(4), "f4");
  EXPECT_EQ(list.File(5), "");

  // A negative, non-numeric or empty Count loads no files.
  for (const char* damaged : {"-3", "many", ""}) {
    ox::SaveSetting("MRU", "Count", damaged);
    ox::cMRUFileList other;
    other.Initialise(4);
    EXPECT_EQ(other.FileCount(), 0) << damaged;
  }
}

}  // namespace
