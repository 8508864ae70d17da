// Hand-edited cooling system files (tests/fixtures/robustness, each a small edit of an
// example) and what reading them must give: one parse of the file per document read,
// read errors that name the file and the key, and step counts the validation refuses.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "circuit_fixtures.h"
#include "model/cooling_system.h"
#include "numerics/error.h"
#include "numerics/platform.h"
#include "store/data_file.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace {

using oxtest::CatchOx;
using oxtest::Fake;

const std::string kFixtures = std::string(OX_SOURCE_DIR) + "/tests/fixtures/robustness/";

class RobustnessTest : public testing::Test {
 protected:
  void SetUp() override { ox::Options().DataPath = std::string(OX_SOURCE_DIR) + "/data"; }
};

TEST_F(RobustnessTest, ADocumentReadParsesItsFileOnce) {
  // Without matrix files to load, the document's file is the only one parsed.
  oxtest::TempDir dir;
  const std::string file = dir.File("sources.csy");
  auto doc = ox::CCoolingSystem::MakeDefault();
  for (int i = 0; i < 20; ++i) doc->AddHex("Water Circuit", oxtest::SourceAdding(1, i == 0));
  doc->WriteData(file);
  for (const char* name : {"sources.csy", "items-3000.csy", "channels-3000.csy", "hexkeys-3000.csy"}) {
    SCOPED_TRACE(name);
    const std::string path = std::string(name) == "sources.csy" ? file : kFixtures + name;
    const long long before = ox::CDataFile::FilesParsedForTesting();
    auto read = ox::CCoolingSystem::MakeDefault();
    try {
      read->ReadData(path);
    } catch (const ox::OxError&) {
    }
    const long long parsed = ox::CDataFile::FilesParsedForTesting() - before;
    if (path == file) {
      EXPECT_EQ(parsed, 1);
      EXPECT_EQ(read->CountHex("Water Circuit"), 20);
    } else {
      // The document's file once, and the elements' matrix files once per element at most.
      EXPECT_LE(parsed, 1 + 2 * (read->CountHex("Water Circuit") + read->CountHex("Oil Circuit")));
    }
  }
}

// Saving appends every item's, element's and channel's block to the file being written:
// the blocks are gathered and written once, never read back (each block used to read the
// whole file again, quadratic in the document).
TEST_F(RobustnessTest, ADocumentWriteReadsNothingBack) {
  oxtest::TempDir dir;
  auto doc = ox::CCoolingSystem::MakeDefault();
  for (int i = 0; i < 20; ++i) doc->AddHex("Water Circuit", oxtest::SourceAdding(1, i == 0));
  const long long before = ox::CDataFile::FilesParsedForTesting();
  doc->WriteData(dir.File("sources.csy"));
  EXPECT_EQ(ox::CDataFile::FilesParsedForTesting(), before);
  auto read = ox::CCoolingSystem::MakeDefault();
  read->ReadData(dir.File("sources.csy"));
  EXPECT_EQ(read->CountHex("Water Circuit"), 20);
}

TEST_F(RobustnessTest, ReadErrorsNameTheFileAndTheKey) {
  struct Case {
    const char* file;
    int number;
    std::vector<std::string> parts;  // each must appear in the description
  } cases[] = {
      {"chan-max-text.csy", ox::err::TypeMismatch, {"Type mismatch", ":MAX\"", "chan-max-text.csy", "a number"}},
      {"massflow-bool.csy", ox::err::TypeMismatch, {"Type mismatch", "MASS FLOW", "massflow-bool.csy", "true"}},
      {"coolant-1e12.csy", ox::err::Overflow, {"Overflow", "COOLANT TYPE", "coolant-1e12.csy", "1000000000000"}},
      {"steps-40000.csy",
       ox::err::Overflow,
       {"Overflow", "\"Environment:RANGE SPEED STEPS\"", "steps-40000.csy", "40000", "-32768 to 32767"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto doc = ox::CCoolingSystem::MakeDefault();
    const ox::OxError e = CatchOx([&] { doc->ReadData(kFixtures + c.file); });
    EXPECT_EQ(e.Number(), c.number);
    EXPECT_EQ(e.Source(), "CCoolingSystem.ReadData");
    for (const std::string& part : c.parts) EXPECT_NE(e.Description().find(part), std::string::npos) << e.Description();
  }
}

TEST_F(RobustnessTest, AnUnknownElementTypeAndAMissingBlockNameTheFile) {
  oxtest::TempDir dir;
  const std::string file = dir.File("system.csy");
  auto doc = ox::CCoolingSystem::MakeDefault();
  doc->AddHex("Water Circuit", oxtest::SourceAdding(1, true));
  doc->WriteData(file);

  ox::CDataFile store;
  store.LoadFile(file);
  store.SetValue("Water Circuit:Engine Block 1:TYPE", "CRadiator");
  store.SaveFile(file, false);
  ox::OxError e = CatchOx([&] { ox::CCoolingSystem::MakeDefault()->ReadData(file); });
  EXPECT_EQ(e.Description(), "Unknown element type \"CRadiator\" for Water Circuit:Engine Block 1 (key \"Water "
                             "Circuit:Engine Block 1:TYPE\" of " + file + ") (in CEngineCircuit.ReadData)");

  // A file that names the environment but has no block for it is refused, not read as
  // zeros behind a version warning.
  doc->WriteData(file);
  ox::CDataFile full;
  full.LoadFile(file);
  ox::CDataFile without;
  for (const std::string& key : full.Keys()) {
    if (key.rfind("Environment:", 0) == 0) continue;
    std::visit([&](const auto& v) {
      using V = std::decay_t<decltype(v)>;
      if constexpr (std::is_same_v<V, ox::Table2D>)
        without.SetArray(key, v);
      else if constexpr (std::is_same_v<V, int64_t>)
        without.SetValue(key, static_cast<int32_t>(v));
      else
        without.SetValue(key, v);
    }, *full.GetValue(key));
  }
  without.SaveFile(file, false);
  Fake().Reset();
  e = CatchOx([&] { ox::CCoolingSystem::MakeDefault()->ReadData(file); });
  EXPECT_EQ(e.Number(), ox::err::BadFileFormat);
  EXPECT_EQ(e.Description(), file + " names the item \"Environment\" (key \"SYSTEM:ELEMENT NAME 1\") but holds no "
                                    "block for it (no key \"Environment:FILEVERSION\")");
  EXPECT_TRUE(Fake().messages.empty()) << Fake().Texts()[0];
}

TEST_F(RobustnessTest, StepCountsOutsideZeroToAThousandAreNotValid) {
  struct Case {
    int speed, heat;
    std::string message;
  } cases[] = {
      {1001, 5, "The number of steps in the speed range must not be greater than 1000\r\n"},
      {6, 1001, "The number of steps in the heat rejection range must not be greater than 1000\r\n"},
      {-1, 5, "The number of steps in the speed range must be 0 or greater\r\n"},
      {1000, 1000, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.speed) + " x " + std::to_string(c.heat));
    ox::CEnvironment env;
    env.AirSpeedMax = 40;
    env.AirTemperature = 25;
    env.RangeSpeedSteps = static_cast<int16_t>(c.speed);
    env.RangeHeatSteps = static_cast<int16_t>(c.heat);
    std::string messages;
    EXPECT_EQ(env.IsValid(messages), c.message.empty());
    EXPECT_EQ(messages, c.message);
  }
  // The hand-edited race car with 1001 steps is no longer called valid.
  auto doc = ox::CCoolingSystem::MakeDefault();
  doc->ReadData(kFixtures + "race-car-1001.csy");
  std::string messages;
  EXPECT_FALSE(doc->IsValid(messages));
  EXPECT_NE(messages.find("must not be greater than 1000"), std::string::npos) << messages;
}

}  // namespace
