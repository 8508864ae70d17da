// Keyed data file store: refusal of bad files, atomic saving, and damaged files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "store/data_file.h"
#include "store_test_util.h"
#include "support/temp_dir.h"

using ox::CDataFile;
using storetest::CatchOx;
using storetest::FolderEntries;
using storetest::MakeTable;
namespace fs = std::filesystem;

namespace {

using namespace std::string_literals;

// The opening members of a valid file, 44 bytes long and left open, so each case appends its own
// "values" member and closing brace. The byte positions in the expected errors count from here,
// starting at byte 1.
const std::string kHead = R"({"format": "keyed-data-file", "version": 1, )";

// A store that already holds something, to show a failed load leaves it alone.
void Prime(CDataFile& store) {
  store.SetValue("Before", 1.5);
  store.SetValue("Other", "x");
}
// Checks that the two keys and the number are still there, so a refused load neither cleared the
// store nor merged part of the file into it.
void ExpectPrimed(const CDataFile& store) {
  EXPECT_EQ(store.Keys(), (std::vector<std::string>{"Before", "Other"}));
  EXPECT_EQ(store.GetNumber("Before"), 1.5);
}

class DataFileFaultTest : public ::testing::Test {
 protected:
  oxtest::TempDir dir;
  storetest::SaveFailureGuard guard;
  std::string file = dir.File("sample.vkq");
};

// ---------------------------------------------------------------------------------------
// LoadFile refusals

struct BadFile {
  const char* name;
  std::string content;
  const char* fault;  // words the description must contain
};

// Each case is one way a file must be refused. Descriptions are matched by substring, so only the
// distinctive words of each reason are given.
std::vector<BadFile> BadFiles() {
  return {
      {"empty", "", "empty"},
      {"blank", " \n\t", "empty"},
      {"not JSON", "FILEVERSION=MATRIX 1.0\n", "not valid JSON: error at byte 1"},
      {"truncated", kHead + R"("values": {"a": 1)", "not valid JSON: error at byte 62"},
      {"trailing garbage", kHead + R"("values": {}} x)", "not valid JSON: error at byte"},
      {"zero byte", kHead + "\"values\": {}}\0{\"junk\""s, "not valid JSON: zero byte at byte 58"},
      {"zero byte in text", kHead + "\"values\": {\"a\": \"x\0y\"}}"s, "zero byte"},
      {"invalid UTF-8", kHead + "\"values\": {\"a\": \"\xff\"}}", "not valid JSON"},
      {"top-level array", "[1, 2]", "JSON array"},
      {"top-level number", "42", "single JSON value"},
      {"no values", R"({"format": "keyed-data-file", "version": 1})", "no \"values\" object"},
      {"values not an object", kHead + R"("values": [])", "\"values\" member is not an object"},
      {"values a number", kHead + R"("values": 3})", "\"values\" member is not an object"},
      {"other format", R"({"format": "csv", "version": 1, "values": {}})", "format \"csv\""},
      {"format not a text", R"({"format": 1, "version": 1, "values": {}})", "\"format\" member is not a text"},
      {"no format", R"({"version": 1, "values": {}})", "names no \"format\""},
      {"newer version", R"({"format": "keyed-data-file", "version": 2, "values": {}})", "version 2, newer"},
      {"version zero", R"({"format": "keyed-data-file", "version": 0, "values": {}})", "invalid format version 0"},
      {"version as text", R"({"format": "keyed-data-file", "version": "1", "values": {}})", "not a whole number"},
      {"version with fraction", R"({"format": "keyed-data-file", "version": 1.5, "values": {}})", "not a whole number"},
      {"no version", R"({"format": "keyed-data-file", "values": {}})", "no format \"version\""},
      {"unknown member", kHead + R"("values": {}, "extra": 1})", "unknown top-level member \"extra\""},
      {"member twice", kHead + R"("version": 1, "values": {}})", "\"version\" appears more than once"},
      {"key twice", kHead + R"("values": {"K": 1, "K": 2}})", "key \"K\" appears more than once"},
      {"ragged table", kHead + R"("values": {"T": [[1, 2], [3]]}})", "\"T\" is ragged: row 1 has 1 values where row 0 has 2"},
      {"longer row", kHead + R"("values": {"T": [[1], [2], [3, 4]]}})", "ragged: row 2"},
      {"text in table", kHead + R"("values": {"T": [[1, "2"]]}})", "\"T\" holds a value that is not a number"},
      {"Boolean in table", kHead + R"("values": {"T": [[true]]}})", "not a number"},
      {"null in table", kHead + R"("values": {"T": [[null]]}})", "not a number"},
      {"nested row", kHead + R"("values": {"T": [[[1]]]}})", "not a number"},
      {"empty row", kHead + R"("values": {"T": [[]]}})", "empty row 0"},
      {"array of numbers", kHead + R"("values": {"T": [1, 2, 3]}})", "\"T\" holds an array whose items are not all arrays"},
      {"array mixed", kHead + R"("values": {"T": [[1], 2]}})", "not all arrays"},
      {"null value", kHead + R"("values": {"N": null}})", "\"N\" holds null"},
      {"object value", kHead + R"("values": {"O": {"a": 1}}})", "\"O\" holds a JSON object"},
      {"number out of range", kHead + R"("values": {"Big": 1e999}})", "number overflow parsing '1e999'"},
      {"table number out of range", kHead + R"("values": {"T": [[1, -1e400]]}})", "number overflow"},
      {"header not texts", kHead + R"("header": [1], "values": {}})", "\"header\" array holds something other"},
      {"deep brackets", std::string(100000, '['), "JSON array"},
      {"deep objects", std::string(50000, '{'), "not valid JSON"},
      {"deep inside a table", kHead + "\"values\": {\"T\": " + std::string(100000, '['), "not a number"},
      {"deep inside values", kHead + "\"values\": {\"O\": " + std::string(100000, '{'), "holds a JSON object"},
  };
}

TEST_F(DataFileFaultTest, RefusesEveryKindOfBadFileNamingFileAndFault) {
  for (const BadFile& bad : BadFiles()) {
    SCOPED_TRACE(bad.name);
    oxtest::WriteAll(file, bad.content);
    CDataFile store;
    Prime(store);
    // Every refusal must be BadFileFormat from LoadFile and must name both the file and the
    // reason, with the primed store left as it was.
    const ox::OxError e = CatchOx([&] { store.LoadFile(file); });
    EXPECT_EQ(e.Number(), ox::err::BadFileFormat);
    EXPECT_EQ(e.Source(), "CDataFile.LoadFile");
    EXPECT_NE(e.Description().find(file), std::string::npos) << e.Description();
    EXPECT_NE(e.Description().find(bad.fault), std::string::npos) << e.Description();
    ExpectPrimed(store);
  }
}

TEST_F(DataFileFaultTest, RefusesMissingFilesFoldersAndOversizedFiles) {
  struct {
    const char* name;
    std::string path;
    int number;
    const char* fault;
  } cases[] = {
      {"missing", dir.File("nothing.vkq"), ox::err::FileNotFound, "does not exist"},
      {"missing folder", dir.File("no/such.vkq"), ox::err::FileNotFound, "does not exist"},
      {"no name", "", ox::err::FileNotFound, "no file name"},
      {"folder", dir.path().string(), ox::err::FileIo, "folder"},
      {"device", "/dev/null", ox::err::FileIo, "not a regular file"},
      {"too large", dir.File("huge.vkq"), ox::err::BadFileFormat, "larger than 64 MiB"},
  };
  // Sparse, so this costs no disk space; refused on its size before any of it is read.
  oxtest::WriteAll(dir.File("huge.vkq"), "");
  // One byte over kMaxFileBytes, which the description names as 64 MiB.
  fs::resize_file(dir.File("huge.vkq"), CDataFile::kMaxFileBytes + 1);

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CDataFile store;
    Prime(store);
    const ox::OxError e = CatchOx([&] { store.LoadFile(c.path); });
    EXPECT_EQ(e.Number(), c.number);
    EXPECT_EQ(e.Source(), "CDataFile.LoadFile");
    EXPECT_NE(e.Description().find(c.path), std::string::npos) << e.Description();
    EXPECT_NE(e.Description().find(c.fault), std::string::npos) << e.Description();
    ExpectPrimed(store);
  }
}

TEST_F(DataFileFaultTest, AFileOfExactlyTheLargestSizeIsRead) {
  // Sparse again: the zero bytes after the object show the whole file went to the parser.
  oxtest::WriteAll(file, kHead + R"("values": {"K": "x"}})");
  // The object is 65 bytes long, so padding to exactly kMaxFileBytes puts zeros from byte 66 on,
  // and the parser meets the first of them. The error there shows that a file of exactly the limit
  // passes the size check.
  fs::resize_file(file, CDataFile::kMaxFileBytes);
  CDataFile store;
  const ox::OxError e = CatchOx([&] { store.LoadFile(file); });
  EXPECT_EQ(e.Number(), ox::err::BadFileFormat);
  EXPECT_NE(e.Description().find("not valid JSON: zero byte at byte 66"), std::string::npos) << e.Description();
}

// ---------------------------------------------------------------------------------------
// Damaged files: every truncation and a few hundred byte flips of a valid file must give
// either a clean read or a clean OxError.

std::string ValidSample(const std::string& path) {
  // The sample covers text with quotes, a tab, non-ASCII letters and CR LF, whole numbers of 16
  // and 32 bits, a very small double, a Boolean, tables including a 1 by 1, and twelve keys
  // containing colons.
  CDataFile out;
  out.InitialiseStore("MATRIX 1.0");
  out.SetValue("DESCRIPTION", "Core \"A\"\tKühler\r\n2");
  out.SetValue("Width", 0.625);
  out.SetValue("Count", int16_t{-12});
  out.SetValue("Big", int32_t{2000000000});
  out.SetValue("Tiny", 1e-300);
  out.SetValue("Flag", true);
  out.SetArray("HTData", MakeTable({{0, 1.5, 3.0, 4.5}, {2, 0.11, 0.12, 0.13}, {4, 0.21, 0.22, 0.23},
                                    {6, 0.31, 0.32, 0.33}, {8, 0.41, 0.42, 0.43}}));
  out.SetArray("PDData", MakeTable({{0, 0}, {5, 12.5}, {10, 40.25}, {15, 88.0}, {20, 151.5}}));
  out.SetArray("One", MakeTable({{7}}));
  for (int i = 0; i < 12; ++i) out.SetValue("Element " + std::to_string(i) + ":NAME", "Radiator " + std::to_string(i));
  // Saved with append false, and the bytes written are returned so the damage tests can cut and
  // flip them.
  out.SaveFile(path, false);
  return oxtest::ReadAll(path);
}

// ext4 flushes a file truncated by a rewrite when it is closed; a new file each time keeps
// these loops fast.
void Rewrite(const std::string& path, const std::string& content) {
  fs::remove(path);
  oxtest::WriteAll(path, content);
}

// A file counts as read cleanly if it loads, or if it is refused by an OxError from LoadFile that
// has a description and leaves the primed store intact. Any other exception leaves the function
// and fails the test.
void LoadCleanly(const std::string& path, const std::string& what) {
  CDataFile store;
  Prime(store);
  try {
    store.LoadFile(path);
  } catch (const ox::OxError& e) {
    EXPECT_EQ(e.Source(), "CDataFile.LoadFile") << what;
    EXPECT_FALSE(e.Description().empty()) << what;
    ExpectPrimed(store);
  }
}

TEST_F(DataFileFaultTest, EveryTruncationLoadsCleanly) {
  const std::string good = ValidSample(file);
  ASSERT_GT(good.size(), 800u);
  int refused = 0;
  // n runs from 0 to one short of the full length, so the complete file is never tried, and n =
  // size - 1 drops only the last byte.
  for (std::size_t n = 0; n < good.size(); ++n) {
    Rewrite(file, good.substr(0, n));
    CDataFile store;
    try {
      store.LoadFile(file);
    } catch (const ox::OxError& e) {
      ++refused;
      // Every truncated file that is refused, down to the empty one at n = 0, must give
      // BadFileFormat.
      EXPECT_EQ(e.Number(), ox::err::BadFileFormat) << "length " << n;
    }
  }
  // Only the trailing line break may go without making the file invalid.
  EXPECT_EQ(refused, static_cast<int>(good.size()) - 1);
}

TEST_F(DataFileFaultTest, ByteFlipsLoadCleanly) {
  const std::string good = ValidSample(file);
  // A fixed seed makes the same 400 flips happen on every run. Each step is a linear congruential
  // update, and next() drops the low 8 bits of the state.
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int i = 0; i < 400; ++i) {
    std::string damaged = good;
    const std::size_t at = next() % damaged.size();
    // XOR with a value from 1 to 255 always changes the chosen byte, so no pass loads the file
    // undamaged.
    damaged[at] = static_cast<char>(static_cast<unsigned char>(damaged[at]) ^ (1u + next() % 255u));
    Rewrite(file, damaged);
    LoadCleanly(file, "flip at " + std::to_string(at));
  }
}

// ---------------------------------------------------------------------------------------
// Atomic saving

TEST_F(DataFileFaultTest, FailedSaveLeavesThePreviousFileByteForByte) {
  const std::string before = ValidSample(file);
  // Both a replacing save and an appending save must leave the file exactly as it was when the
  // save fails.
  for (bool append : {false, true}) {
    SCOPED_TRACE(append ? "append" : "replace");
    CDataFile store;
    store.SetValue("DESCRIPTION", "changed");
    store.SetArray("HTData", MakeTable({{1}}));
    // A count of 0 makes the very next save fail.
    CDataFile::InjectSaveFailureForTesting(0);
    const ox::OxError e = CatchOx([&] { store.SaveFile(file, append); });
    EXPECT_EQ(e.Number(), ox::err::FileIo);
    EXPECT_EQ(e.Source(), "CDataFile.SaveFile");
    EXPECT_NE(e.Description().find(file), std::string::npos) << e.Description();
    EXPECT_EQ(oxtest::ReadAll(file), before);
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"sample.vkq"}) << "no temporary file remains";
  }
}

TEST_F(DataFileFaultTest, InjectedFailureCountsSuccessfulSavesAndFiresOnce) {
  CDataFile store;
  store.SetValue("K", 1.0);
  // With a count of 2, the first two saves succeed, the third throws and leaves the file as the
  // second wrote it, and the fourth succeeds because the injected failure fires only once.
  CDataFile::InjectSaveFailureForTesting(2);
  store.SaveFile(file, false);
  store.SetValue("L", 2.0);
  store.SaveFile(file, true);
  const std::string before = oxtest::ReadAll(file);
  store.SetValue("M", 3.0);
  CatchOx([&] { store.SaveFile(file, true); });
  EXPECT_EQ(oxtest::ReadAll(file), before);
  store.SaveFile(file, true);  // switched itself off
  CDataFile in;
  in.LoadFile(file);
  // The store kept M after the failed save, so the later append still writes it, and K, L and M
  // are all in the file.
  EXPECT_EQ(in.Keys(), (std::vector<std::string>{"K", "L", "M"}));
}

TEST_F(DataFileFaultTest, FailedSaveOfANewFileLeavesNothingBehind) {
  CDataFile store;
  store.SetValue("K", 1.0);
  CDataFile::InjectSaveFailureForTesting(0);
  CatchOx([&] { store.SaveFile(file, false); });
  // A failed save of a file that did not exist leaves neither the file nor a scratch file.
  EXPECT_TRUE(FolderEntries(dir.path()).empty());
}

TEST_F(DataFileFaultTest, SaveRefusalsNameFileAndFaultAndTouchNothing) {
  const std::string existing = ValidSample(file);
  const std::string garbage = dir.File("garbage.csy");
  // An unfinished object and a newer version: an append must read the existing file first, so
  // either one stops the save before anything is written.
  oxtest::WriteAll(garbage, "{\"format\": \"keyed-data-file\", \"version\": 1, \"values\": {\"a\": ");
  const std::string newer = dir.File("newer.csy");
  oxtest::WriteAll(newer, R"({"format": "keyed-data-file", "version": 7, "values": {}})");

  struct {
    const char* name;
    std::string path;
    bool append;
    double value;
    int number;
    std::string fault;
  } cases[] = {
      {"append to a malformed file", garbage, true, 1.0, ox::err::BadFileFormat, "not valid JSON"},
      {"append to a newer file", newer, true, 1.0, ox::err::BadFileFormat, "version 7"},
      {"append to a folder", dir.path().string(), true, 1.0, ox::err::FileIo, "folder"},
      {"replace a folder", dir.path().string(), false, 1.0, ox::err::FileIo, "folder"},
      {"missing folder", dir.File("none/x.csy"), false, 1.0, ox::err::FileIo,
       "the folder " + dir.File("none") + " does not exist"},
      {"not a number", file, false, std::numeric_limits<double>::quiet_NaN(), ox::err::Overflow, "\"K\" holds a number that is not finite"},
      {"infinite", file, true, std::numeric_limits<double>::infinity(), ox::err::Overflow, "not finite"},
  };
  // The folder listing is taken once, and no case may add or remove an entry.
  const std::vector<std::string> entries = FolderEntries(dir.path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only a regular file has content to compare; for a folder or a missing path, before stays
    // empty and goes unchecked.
    const std::string before = fs::is_regular_file(c.path) ? oxtest::ReadAll(c.path) : "";
    CDataFile store;
    store.SetValue("K", c.value);
    const ox::OxError e = CatchOx([&] { store.SaveFile(c.path, c.append); });
    EXPECT_EQ(e.Number(), c.number);
    EXPECT_EQ(e.Source(), "CDataFile.SaveFile");
    EXPECT_NE(e.Description().find(c.path), std::string::npos) << e.Description();
    EXPECT_NE(e.Description().find(c.fault), std::string::npos) << e.Description();
    if (fs::is_regular_file(c.path)) {
      EXPECT_EQ(oxtest::ReadAll(c.path), before);
    }
    EXPECT_EQ(FolderEntries(dir.path()), entries);
  }

  CDataFile table;
  table.SetArray("T", MakeTable({{1, std::numeric_limits<double>::infinity()}}));
  // A non-finite number inside a table is refused the same way, and the sample file stays byte for
  // byte.
  EXPECT_EQ(CatchOx([&] { table.SaveFile(file, false); }).Number(), ox::err::Overflow);
  EXPECT_EQ(oxtest::ReadAll(file), existing);
}

TEST_F(DataFileFaultTest, ReplacingKeepsPermissionsAndSymbolicLinks) {
  ValidSample(file);
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  const std::string link = dir.File("link.vkq");
  fs::create_symlink(file, link);

  CDataFile store;
  store.SetValue("Via", "link");
  // Replacing through the link writes the target file, not the link. The link stays a link, the
  // file keeps mode 0640, and only the sample's new key Via is left.
  store.SaveFile(link, false);

  EXPECT_TRUE(fs::is_symlink(link));
  struct ::stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  CDataFile in;
  in.LoadFile(file);
  EXPECT_EQ(in.Keys(), std::vector<std::string>{"Via"});
  EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string>{"link.vkq", "sample.vkq"}));
}

}  // namespace

namespace {

// Appends of many writers to one file, gathered by a WriteOnce scope: the same file as
// appending to the disk would give, read back nowhere, written once at Commit.
TEST(DataFileWriteOnce, GathersAppendsAndWritesOnceOnCommit) {
  oxtest::TempDir dir;
  // Writes one replacing save followed by three appends. Running it once directly and once inside
  // a WriteOnce scope must give identical files.
  auto blocks = [](const std::string& file) {
    CDataFile first;
    first.InitialiseStore("", {"header line"});
    first.SetValue("A", 1.5);
    first.SaveFile(file, false);
    for (int n = 0; n < 3; ++n) {
      CDataFile block;
      block.InitialiseStore("", {});
      block.SetValue("B" + std::to_string(n), n == 1 ? std::string("text") : std::string("x"));
      block.SetValue("A", 2.5);  // a key saved before keeps its place, takes the new value
      block.SaveFile(file, true);
    }
  };
  const std::string direct = dir.File("direct.csy"), gathered = dir.File("gathered.csy");
  blocks(direct);

  // The parse count is unchanged after the scope, which shows that the appends were merged in
  // memory rather than by reading the file back.
  const long long parsed = CDataFile::FilesParsedForTesting();
  {
    CDataFile::WriteOnce once(gathered);
    blocks(gathered);
    EXPECT_FALSE(fs::exists(gathered));  // nothing on disk before the commit
    once.Commit();
  }
  EXPECT_EQ(CDataFile::FilesParsedForTesting(), parsed);  // nothing read back
  EXPECT_EQ(oxtest::ReadAll(gathered), oxtest::ReadAll(direct));

  // Without a commit nothing is written; an append to an existing file keeps its keys.
  {
    CDataFile::WriteOnce once(dir.File("dropped.csy"));
    blocks(dir.File("dropped.csy"));
  }
  // The scope ended without Commit, so none of its saves reached the disk.
  EXPECT_FALSE(fs::exists(dir.File("dropped.csy")));
  {
    // An append gathered for a file that already exists keeps the keys already there, A and B0 to
    // B2, and adds C.
    CDataFile::WriteOnce once(direct);
    CDataFile more;
    more.InitialiseStore("", {});
    more.SetValue("C", true);
    more.SaveFile(direct, true);
    once.Commit();
  }
  CDataFile read;
  read.LoadFile(direct);
  EXPECT_EQ(read.Keys(), (std::vector<std::string>{"A", "B0", "B1", "B2", "C"}));
}

}  // namespace
