// Keyed data file store: values, their round trip through a file, key order, append
// semantics and the conversions of the Get functions.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "store/data_file.h"
#include "store_test_util.h"
#include "support/temp_dir.h"

using ox::CDataFile;
using ox::Table2D;
using storetest::CatchOx;
using storetest::MakeTable;
using storetest::SameValue;

namespace {

using namespace std::string_literals;

// One key, the value as the store should hold it, and how to set it.
struct Case {
  std::string key;
  CDataFile::Value value;
  enum class Set { Text, Float, Int16, Int32, Bool, Table } how;
};

// Calls the setter overload that `how` names, so each test goes through the same entry point a
// caller would. The integer cases hold an `int64_t` and are narrowed here, so their values must
// fit the target width, such as -32768 for `Int16`. If `value` holds an alternative other than the
// one `how` expects, `std::get` throws `std::bad_variant_access`.
void Apply(CDataFile& store, const Case& c) {
  switch (c.how) {
    case Case::Set::Text: store.SetValue(c.key, std::get<std::string>(c.value)); break;
    case Case::Set::Float: store.SetValue(c.key, std::get<double>(c.value)); break;
    case Case::Set::Int16: store.SetValue(c.key, static_cast<int16_t>(std::get<int64_t>(c.value))); break;
    case Case::Set::Int32: store.SetValue(c.key, static_cast<int32_t>(std::get<int64_t>(c.value))); break;
    case Case::Set::Bool: store.SetValue(c.key, std::get<bool>(c.value)); break;
    case Case::Set::Table: store.SetArray(c.key, std::get<Table2D>(c.value)); break;
  }
}

// Edge values for every kind: an embedded NUL, which the `s` literal keeps as three characters; a
// denormal; negative zero; the largest double; and an empty table. There is also an empty key.
// Every key is distinct, because a repeated key would keep its first place and break the order
// check after loading.
std::vector<Case> AllKinds() {
  using S = Case::Set;
  return {
      {"Plain", "C COOLING SYSTEM 1.0"s, S::Text},
      {"Quotes", R"(say "hello" \ back\slash)"s, S::Text},
      {"Tabs and lines", "a\tb\r\nc\nd"s, S::Text},
      {"Non-ASCII", "Kühler 90 °C – 冷却 ✓"s, S::Text},
      {"Empty text", ""s, S::Text},
      {"Number as text", "40"s, S::Text},
      {"Embedded NUL", "a\0b"s, S::Text},
      {"Control", "\x01\x1f\x7f"s, S::Text},
      {"Float 0.1", 0.1, S::Float},
      {"Float tiny", 1e-300, S::Float},
      {"Float denormal", 4.9406564584124654e-324, S::Float},
      {"Float negative zero", -0.0, S::Float},
      {"Float max", 1.7976931348623157e308, S::Float},
      {"Float third", 1.0 / 3.0, S::Float},
      {"Float integral", 40.0, S::Float},
      {"Float big integral", 1e16, S::Float},
      {"Float negative", -273.15, S::Float},
      {"Int16 min", int64_t{-32768}, S::Int16},
      {"Int16 max", int64_t{32767}, S::Int16},
      {"Int32 min", int64_t{std::numeric_limits<int32_t>::min()}, S::Int32},
      {"Int32 max", int64_t{std::numeric_limits<int32_t>::max()}, S::Int32},
      {"Int zero", int64_t{0}, S::Int32},
      {"True", true, S::Bool},
      {"False", false, S::Bool},
      {"Table 1x1", MakeTable({{7.25}}), S::Table},
      {"Table 3x3", MakeTable({{0.0, 0.5, 1.0}, {5.0, 1.2, 1.5}, {10.0, 1.9, 2.4}}), S::Table},
      {"Table 2x4", MakeTable({{-1.5, 0.1, 1e-300, -0.0}, {1e300, 3.0, 2.0 / 3.0, 4.0}}), S::Table},
      {"Table 4x1", MakeTable({{1}, {2}, {3}, {4}}), S::Table},
      {"Empty table", Table2D{}, S::Table},
      // Keys are texts like any other: colons mean nothing, anything may appear.
      {"Water Circuit:Engine Block 1:IS ENGINE", true, S::Bool},
      {"Key with \"quotes\"\tand\nbreak", "x"s, S::Text},
      {"Schlüssel ° 键", 1.5, S::Float},
      {"", "empty key"s, S::Text},
  };
}

// Each test gets a fresh temporary folder. `dir` is declared before `file`, so it is built first
// and `file` can be initialised from it.
class DataFileTest : public ::testing::Test {
 protected:
  oxtest::TempDir dir;
  std::string file = dir.File("test.csy");
};

// `SameValue` compares doubles bit for bit, so negative zero and the denormal must survive the
// text form exactly.
TEST_F(DataFileTest, EveryKindOfValueReadsBackExactlyAndInOrder) {
  const std::vector<Case> cases = AllKinds();
  CDataFile out;
  // An empty version adds no `FILEVERSION` key, since the expected keys below are only the case
  // keys.
  out.InitialiseStore("");
  for (const Case& c : cases) Apply(out, c);
  // `false` replaces any existing file instead of appending to it.
  out.SaveFile(file, false);

  CDataFile in;
  in.LoadFile(file);
  std::vector<std::string> expectedKeys;
  for (const Case& c : cases) {
    expectedKeys.push_back(c.key);
    const auto got = in.GetValue(c.key);
    // The assertion stops the test before dereferencing an empty optional.
    ASSERT_TRUE(got.has_value()) << c.key;
    EXPECT_TRUE(SameValue(*got, c.value)) << c.key << " changed on its way through " << oxtest::ReadAll(file);
  }
  // Keys come back in the order they were first set, not sorted.
  EXPECT_EQ(in.Keys(), expectedKeys);
}

// The version given to `InitialiseStore` is written as the first key, `FILEVERSION`. Doubles keep
// a decimal point (`40.0`), integers are bare (`1`) and tables are arrays with one row per line.
TEST_F(DataFileTest, FileIsReadableJsonWithTypedValuesOneKeyPerLine) {
  CDataFile out;
  out.InitialiseStore("C COOLING SYSTEM 1.0");
  out.SetValue("Environment:AIR SPEED MAX", 40.0);
  out.SetValue("Water Circuit:COOLANT TYPE", int16_t{1});
  out.SetValue("Water Circuit:Engine Block 1:IS ENGINE", true);
  out.SetArray("HTData", MakeTable({{0.0, 0.5}, {5.0, 1.25}}));
  out.SaveFile(file, false);

  // This is an exact comparison, so any change to spacing, key order or number formatting fails
  // here.
  EXPECT_EQ(oxtest::ReadAll(file),
            "{\n"
            "  \"format\": \"keyed-data-file\",\n"
            "  \"version\": 1,\n"
            "  \"values\": {\n"
            "    \"FILEVERSION\": \"C COOLING SYSTEM 1.0\",\n"
            "    \"Environment:AIR SPEED MAX\": 40.0,\n"
            "    \"Water Circuit:COOLANT TYPE\": 1,\n"
            "    \"Water Circuit:Engine Block 1:IS ENGINE\": true,\n"
            "    \"HTData\": [\n"
            "      [0.0, 0.5],\n"
            "      [5.0, 1.25]\n"
            "    ]\n"
            "  }\n"
            "}\n");
}

// The reader accepts compact, hand-made layout. An exponent (`1E+3`) reads as the double 1000.0,
// and the integer 5 inside a table reads as 5.0. A bare integer outside a table comes back as
// `int64_t`.
TEST_F(DataFileTest, ReadsAHandWrittenFile) {
  oxtest::WriteAll(file, R"({"format": "keyed-data-file", "version": 1, "values": {
      "SYSTEM:FILEVERSION": "C COOLING SYSTEM 1.0",
      "Environment:AIR SPEED MAX": 40.0,
      "Water Circuit:COOLANT TYPE": 1,
      "Water Circuit:Engine Block 1:IS ENGINE": true,
      "Big": 1E+3,
      "HTData": [[0.0, 0.5, 1.0], [5, 1.2, 1.5], [10.0, 1.9, 2.4]]}})");
  CDataFile in;
  in.LoadFile(file);
  EXPECT_EQ(in.GetText("SYSTEM:FILEVERSION"), "C COOLING SYSTEM 1.0");
  EXPECT_TRUE(SameValue(*in.GetValue("Environment:AIR SPEED MAX"), 40.0));
  EXPECT_TRUE(SameValue(*in.GetValue("Water Circuit:COOLANT TYPE"), int64_t{1}));
  EXPECT_TRUE(SameValue(*in.GetValue("Water Circuit:Engine Block 1:IS ENGINE"), true));
  EXPECT_TRUE(SameValue(*in.GetValue("Big"), 1000.0));
  EXPECT_EQ(in.GetArray("HTData"), MakeTable({{0.0, 0.5, 1.0}, {5.0, 1.2, 1.5}, {10.0, 1.9, 2.4}}));
}

// Setting a key again replaces both its value and its type but keeps its original position, both
// in memory and after a save and reload.
TEST_F(DataFileTest, KeySetAgainKeepsItsPlaceAndTakesTheNewValue) {
  CDataFile out;
  out.SetValue("A", 1.0);
  out.SetValue("B", "b");
  out.SetValue("C", true);
  out.SetValue("A", "now text");  // a new type too
  EXPECT_EQ(out.Keys(), (std::vector<std::string>{"A", "B", "C"}));
  out.SaveFile(file, false);

  CDataFile in;
  in.LoadFile(file);
  EXPECT_EQ(in.Keys(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(in.GetText("A"), "now text");
}

// `LoadFile` discards what the reader held, including its own initialised `FILEVERSION`, so the
// keys come only from the file.
TEST_F(DataFileTest, VersionIsTheFirstKeyAndLoadingReplacesWhatTheStoreHeld) {
  CDataFile out;
  out.InitialiseStore("MATRIX 1.0");
  out.SetValue("DESCRIPTION", "Core");
  out.SaveFile(file, false);
  CDataFile in;
  in.InitialiseStore("MATRIX 1.0");
  in.LoadFile(file);
  EXPECT_EQ(in.Keys(), (std::vector<std::string>{"FILEVERSION", "DESCRIPTION"}));
  EXPECT_EQ(in.GetText("FILEVERSION"), "MATRIX 1.0");

  // A file without a version must not seem to have the one the reader initialised with.
  CDataFile unversioned;
  // With no `InitialiseStore` call, this store has no `FILEVERSION` key.
  unversioned.SetValue("DESCRIPTION", "Old");
  unversioned.SaveFile(file, false);
  CDataFile reader;
  reader.InitialiseStore("MATRIX 1.0");
  reader.LoadFile(file);
  EXPECT_FALSE(reader.HasKey("FILEVERSION"));
  EXPECT_EQ(reader.Keys(), (std::vector<std::string>{"DESCRIPTION"}));
}

// The empty header line is left out of the written header array, and quotes in header lines are
// escaped.
TEST_F(DataFileTest, HeaderLinesAreKeptAndDoNotDisturbTheValues) {
  CDataFile out;
  out.InitialiseStore("V", {"first line", "", "second \"line\""});
  out.SetValue("K", 2.0);
  out.SaveFile(file, false);
  EXPECT_NE(oxtest::ReadAll(file).find("\"header\": [\"first line\", \"second \\\"line\\\"\"]"), std::string::npos);

  CDataFile more;
  more.SetValue("L", 3.0);
  // Appending a store with no version or header to this file leaves the existing header and
  // `FILEVERSION` in place.
  more.SaveFile(file, true);
  EXPECT_NE(oxtest::ReadAll(file).find("\"header\""), std::string::npos) << "appending keeps the header";
  CDataFile in;
  in.LoadFile(file);
  EXPECT_EQ(in.Keys(), (std::vector<std::string>{"FILEVERSION", "K", "L"}));
}

TEST_F(DataFileTest, InvalidUtf8IsReplacedInsteadOfFailingTheSave) {
  CDataFile out;
  out.SetValue("Text", "ok \xff\xfe end");
  out.SetValue("Key \xc3", 1.0);
  out.SetValue("Key \xff", 2.0);  // written the same as the key before: the later value wins
  out.SaveFile(file, false);

  CDataFile in;
  in.LoadFile(file);
  // Two bad bytes give two replacement characters.
  EXPECT_EQ(in.GetText("Text"), "ok \xEF\xBF\xBD\xEF\xBF\xBD end");
  EXPECT_EQ(in.Keys(), (std::vector<std::string>{"Text", "Key \xEF\xBF\xBD"}));
  EXPECT_EQ(in.GetNumber("Key \xEF\xBF\xBD"), 2.0);
}

// ---------------------------------------------------------------------------------------
// Append

TEST_F(DataFileTest, AppendToAMissingFileCreatesIt) {
  // Append mode also works when the file does not exist yet.
  CDataFile out;
  out.SetValue("A", 1.0);
  out.SaveFile(file, true);
  CDataFile in;
  in.LoadFile(file);
  EXPECT_EQ(in.Keys(), (std::vector<std::string>{"A"}));
}

// After loading, keys are in first-seen order across all appended blocks, and a key written again
// takes the value from the last block that wrote it. Here `SYSTEM:NAME` ends as "new name", and
// `Water Circuit:FILEVERSION` ends as 1.1 from the second save.
TEST_F(DataFileTest, AppendAddsKeysAndTheLastValueSetWins) {
  // The way a document is saved: its own keys, then each item appends its block, one item
  // saving the same store twice as it adds keys.
  CDataFile document;
  document.InitialiseStore("");
  document.SetValue("SYSTEM:FILEVERSION", "C COOLING SYSTEM 1.0");
  document.SetValue("SYSTEM:NAME", "old name");
  document.SaveFile(file, false);

  CDataFile item;
  item.SetValue("Water Circuit:FILEVERSION", "C ENGINE CIRCUIT 1.0");
  item.SetValue("SYSTEM:NAME", "new name");  // a key already in the file
  item.SaveFile(file, true);
  // An `int16_t` stored here reads back through `GetNumber` as 2.0.
  item.SetValue("Water Circuit:COUNT", int16_t{2});
  item.SetValue("Water Circuit:FILEVERSION", "C ENGINE CIRCUIT 1.1");
  item.SaveFile(file, true);

  CDataFile in;
  in.LoadFile(file);
  EXPECT_EQ(in.Keys(), (std::vector<std::string>{"SYSTEM:FILEVERSION", "SYSTEM:NAME", "Water Circuit:FILEVERSION",
                                                 "Water Circuit:COUNT"}));
  EXPECT_EQ(in.GetText("SYSTEM:NAME"), "new name");
  EXPECT_EQ(in.GetText("Water Circuit:FILEVERSION"), "C ENGINE CIRCUIT 1.1");
  EXPECT_EQ(in.GetNumber("Water Circuit:COUNT"), 2.0);
}

TEST_F(DataFileTest, SaveWithoutAppendReplacesTheWholeFile) {
  CDataFile first;
  first.SetValue("Old", 1.0);
  first.SaveFile(file, false);
  CDataFile second;
  second.SetValue("New", 2.0);
  second.SaveFile(file, false);
  CDataFile in;
  in.LoadFile(file);
  EXPECT_EQ(in.Keys(), (std::vector<std::string>{"New"}));
}

// ---------------------------------------------------------------------------------------
// Get conversions

class GetConversionTest : public ::testing::Test {
 protected:
  // One key per kind of value, held in memory only. `NumericText` has surrounding spaces:
  // `GetNumber` still parses it, while `GetText` returns it unchanged.
  void SetUp() override {
    store.SetValue("Float", 2.5);
    store.SetValue("Int", int32_t{7});
    store.SetValue("Short", int16_t{-3});
    store.SetValue("NumericText", " 12.5 ");
    store.SetValue("Text", "abc");
    store.SetValue("EmptyText", "");
    store.SetValue("Yes", true);
    store.SetValue("No", false);
    store.SetArray("Table", MakeTable({{1, 2}}));
  }
  CDataFile store;
};

// The description names the key that holds the wrong kind of value.
void ExpectTypeMismatch(const ox::OxError& e, const std::string& source, const std::string& key) {
  // `rfind(prefix, 0) == 0` checks that the description starts with the prefix naming the key. The
  // rest of the description is left unchecked.
  EXPECT_EQ(e.Number(), ox::err::TypeMismatch);
  EXPECT_EQ(e.Description().rfind("Type mismatch: key \"" + key + "\" holds ", 0), 0u) << e.Description();
  EXPECT_EQ(e.Source(), source);
}

// Integers and numeric text convert to double. The default applies only to an absent key. A
// present key of another kind throws even when a default is given, and this includes bools and
// empty text.
TEST_F(GetConversionTest, GetNumber) {
  EXPECT_EQ(store.GetNumber("Float"), 2.5);
  EXPECT_EQ(store.GetNumber("Int"), 7.0);
  EXPECT_EQ(store.GetNumber("Short"), -3.0);
  EXPECT_EQ(store.GetNumber("NumericText"), 12.5);
  EXPECT_EQ(store.GetNumber("Absent"), 0.0);
  EXPECT_EQ(store.GetNumber("Absent", 4.2), 4.2);
  EXPECT_EQ(store.GetNumber("Float", 4.2), 2.5) << "the default only stands in for an absent key";
  for (const char* key : {"Text", "EmptyText", "Yes", "No", "Table"}) {
    SCOPED_TRACE(key);
    ExpectTypeMismatch(CatchOx([&] { store.GetNumber(key); }), "CDataFile.GetNumber", key);
    ExpectTypeMismatch(CatchOx([&] { store.GetNumber(key, 1.0); }), "CDataFile.GetNumber", key);
  }
}

// Numbers format without trailing zeros ("2.5", "7") and bools as "True"/"False". A present empty
// text returns "" rather than the default. Only a table throws.
TEST_F(GetConversionTest, GetText) {
  EXPECT_EQ(store.GetText("Float"), "2.5");
  EXPECT_EQ(store.GetText("Int"), "7");
  EXPECT_EQ(store.GetText("Short"), "-3");
  EXPECT_EQ(store.GetText("NumericText"), " 12.5 ");
  EXPECT_EQ(store.GetText("Text"), "abc");
  EXPECT_EQ(store.GetText("Yes"), "True");
  EXPECT_EQ(store.GetText("No"), "False");
  EXPECT_EQ(store.GetText("Absent"), "");
  EXPECT_EQ(store.GetText("Absent", "dflt"), "dflt");
  EXPECT_EQ(store.GetText("EmptyText", "dflt"), "");
  ExpectTypeMismatch(CatchOx([&] { store.GetText("Table"); }), "CDataFile.GetText", "Table");
}

// `GetArray` does not throw in any of these cases: an absent key and a key of another kind both
// give an empty table.
TEST_F(GetConversionTest, GetArray) {
  EXPECT_EQ(store.GetArray("Table"), MakeTable({{1, 2}}));
  EXPECT_TRUE(store.GetArray("Absent").Empty());
  EXPECT_TRUE(store.GetArray("Float").Empty());
  EXPECT_TRUE(store.GetArray("Text").Empty());
}

// "true" and "false" match in any case, with surrounding spaces allowed. Numeric text is true when
// nonzero, so "-1" and "2.5" are true and "0.0" is false. Extra words, a second token and single
// letters are rejected.
TEST(TextToBoolTest, Cases) {
  struct {
    const char* text;
    bool value;
  } good[] = {{"True", true},  {"true", true},   {"TRUE", true}, {" tRuE ", true}, {"False", false},
              {"false", false}, {"FALSE", false}, {"1", true},    {"-1", true},     {"2.5", true},
              {"0", false},     {"0.0", false},   {" 0 ", false}};
  for (const auto& c : good) EXPECT_EQ(ox::TextToBool(c.text), c.value) << '"' << c.text << '"';

  for (const char* text : {"", " ", "yes", "no", "T", "F", "Truex", "True False", "1 0", "abc"}) {
    const ox::OxError e = CatchOx([&] { ox::TextToBool(text); });
    EXPECT_EQ(e.Number(), ox::err::TypeMismatch) << '"' << text << '"';
    // Unlike the `Get` functions, this description names no key.
    EXPECT_EQ(e.Description(), "Type mismatch");
  }
}

}  // namespace
