/*
 * Checks how ReadSettings fills the shared Options() from stored settings and how WriteSettings
 * stores them back. On a first start it gives the defaults, with the data folder placed under the
 * program folder. Capacity texts that are 0 or no number fall back to their defaults, while
 * negative capacities are kept; boolean texts are read leniently; and values round-trip even with
 * a decimal comma. The fixture sets the program folder to /opt/oxtavel before each test and clears
 * it afterwards, so the default data path is known. Tests also cover the air speed unit that
 * SpeedInKmh selects, the running program's real folder and SettingNumber's limits.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/options.h"
#include "app/settings.h"
#include "numerics/numtext.h"
#include "numerics/platform.h"

namespace {

class OptionsTest : public testing::Test {
 protected:
  void SetUp() override { ox::SetProgramFolderForTesting("/opt/oxtavel"); }
  void TearDown() override { ox::SetProgramFolderForTesting(""); }
};

TEST_F(OptionsTest, FirstStartWithoutStoredSettingsGivesTheDefaults) {
  // Every field is set to something other than its default, so the checks show that ReadSettings
  // overwrote each one.
  ox::Options() = {false, "/somewhere/else", 9, 9, 9};
  ox::ReadSettings();
  EXPECT_TRUE(ox::Options().IsPascals);
  // The default data folder is the program folder followed by /DATA.
  EXPECT_EQ(ox::Options().DataPath, "/opt/oxtavel/DATA");
  EXPECT_EQ(ox::Options().CpOil, 2.1);
  EXPECT_EQ(ox::Options().CpWater, 4.2);
  EXPECT_EQ(ox::Options().CpAir, 1.0);
}

TEST_F(OptionsTest, StoredFolderIsUsedAsItIs) {
  ox::SaveSetting("Options", "DataPath", "/home/u/matrices");
  ox::ReadSettings();
  EXPECT_EQ(ox::Options().DataPath, "/home/u/matrices");
}

struct CapacityCase {
  const char* key;
  const char* stored;
  double expected;
};

class CapacityTest : public OptionsTest, public testing::WithParamInterface<CapacityCase> {};

TEST_P(CapacityTest, ZeroOrNoNumberTakesTheDefaultOtherValuesAreKept) {
  const CapacityCase& c = GetParam();
  ox::SaveSetting("Options", c.key, c.stored);
  ox::ReadSettings();
  const std::string key = c.key;
  // The stored key decides which capacity field is compared.
  const double value = key == "CpOil" ? ox::Options().CpOil : key == "CpWater" ? ox::Options().CpWater
                                                                                : ox::Options().CpAir;
  EXPECT_DOUBLE_EQ(value, c.expected) << c.key << " = \"" << c.stored << "\"";
}

INSTANTIATE_TEST_SUITE_P(Capacities, CapacityTest,
                         testing::Values(CapacityCase{"CpOil", "0", 2.1}, CapacityCase{"CpOil", "oil", 2.1},
                                         CapacityCase{"CpOil", "-1.5", -1.5}, CapacityCase{"CpOil", "1.9", 1.9},
                                         CapacityCase{"CpWater", "0", 4.2}, CapacityCase{"CpWater", "", 4.2},
                                         CapacityCase{"CpWater", "-0.5", -0.5},
                                         CapacityCase{"CpWater", " 4.18 ", 4.18}, CapacityCase{"CpAir", "0", 1.0},
                                         CapacityCase{"CpAir", "1,005", 1.0}, CapacityCase{"CpAir", "-2", -2}));

struct BoolCase {
  const char* stored;
  bool expected;
};

class IsPascalsTest : public OptionsTest, public testing::WithParamInterface<BoolCase> {};

TEST_P(IsPascalsTest, ReadsAsBooleanWithUnreadableTextCountingAsAbsent) {
  ox::SaveSetting("Options", "IsPascals", GetParam().stored);
  ox::ReadSettings();
  EXPECT_EQ(ox::Options().IsPascals, GetParam().expected) << "\"" << GetParam().stored << "\"";
}

INSTANTIATE_TEST_SUITE_P(Stored, IsPascalsTest,
                         testing::Values(BoolCase{"False", false}, BoolCase{"false", false}, BoolCase{"TRUE", true},
                                         BoolCase{"0", false}, BoolCase{"-1", true}, BoolCase{"Pascals", true},
                                         BoolCase{"", true}));

TEST_F(OptionsTest, WriteSettingsStoresTextsThatReadBackToTheSameOptions) {
  ox::Options() = {false, "/data/m", 2.5, -1, 1.005};
  ox::WriteSettings();
  // Booleans are written as "False" and "True", and the numbers are written in the general format.
  EXPECT_EQ(ox::GetSetting("Options", "IsPascals", "?"), "False");
  EXPECT_EQ(ox::GetSetting("Options", "DataPath", "?"), "/data/m");
  EXPECT_EQ(ox::GetSetting("Options", "CpOil", "?"), "2.5");
  EXPECT_EQ(ox::GetSetting("Options", "CpWater", "?"), "-1");
  EXPECT_EQ(ox::GetSetting("Options", "CpAir", "?"), "1.005");

  ox::Options() = {};
  ox::ReadSettings();
  EXPECT_FALSE(ox::Options().IsPascals);
  EXPECT_EQ(ox::Options().DataPath, "/data/m");
  EXPECT_EQ(ox::Options().CpOil, 2.5);
  // -1 reads back unchanged, because only 0 or text that is no number is replaced by a default.
  EXPECT_EQ(ox::Options().CpWater, -1);
  EXPECT_EQ(ox::Options().CpAir, 1.005);
}

TEST_F(OptionsTest, SpeedInKmhIsKeptAndAnUnreadableTextCountsAsAbsent) {
  ox::ReadSettings();
  EXPECT_FALSE(ox::Options().SpeedInKmh);
  ox::Options().SpeedInKmh = true;
  ox::WriteSettings();
  EXPECT_EQ(ox::GetSetting("Options", "SpeedInKmh", "?"), "True");
  ox::Options() = {};
  ox::ReadSettings();
  EXPECT_TRUE(ox::Options().SpeedInKmh);
  EXPECT_STREQ(ox::AirSpeedUnit(), "km/h");
  // With km/h chosen, 45 m/s is shown as 45 x 3.6 = 162.
  EXPECT_DOUBLE_EQ(ox::ShownAirSpeed(45), 162);
  // "km/h" is no boolean, so it counts as absent and SpeedInKmh returns to its default, false.
  ox::SaveSetting("Options", "SpeedInKmh", "km/h");
  ox::ReadSettings();
  EXPECT_FALSE(ox::Options().SpeedInKmh);
  EXPECT_STREQ(ox::AirSpeedUnit(), "m/s");
  EXPECT_DOUBLE_EQ(ox::ShownAirSpeed(45), 45);
}

TEST_F(OptionsTest, CapacitiesRoundTripInALocaleWithADecimalComma) {
  ox::DecimalSeparator() = ',';
  ox::Options() = {true, "/d", 2.25, 4.19, 1.01};
  ox::WriteSettings();
  // With a comma as the decimal separator, capacities are written with a comma and read back to
  // the same values.
  EXPECT_EQ(ox::GetSetting("Options", "CpOil", "?"), "2,25");
  ox::Options() = {};
  ox::ReadSettings();
  EXPECT_EQ(ox::Options().CpOil, 2.25);
  EXPECT_EQ(ox::Options().CpWater, 4.19);
  EXPECT_EQ(ox::Options().CpAir, 1.01);
}

TEST(ProgramFolderTest, IsTheFolderOfTheRunningProgram) {
  // Clearing the folder set for testing makes ProgramFolder report the real folder of the test
  // binary.
  ox::SetProgramFolderForTesting("");
  EXPECT_TRUE(std::filesystem::equivalent(ox::ProgramFolder(), OX_BINARY_DIR "/bin")) << ox::ProgramFolder();
}

// A number kept in the settings for a use with limits: out of them, or no number, the
// default.
TEST(SettingNumberTest, OutOfRangeOrNoNumberGivesTheDefault) {
  struct Case {
    const char* stored;
    double expected;
  };
  // SettingNumber keeps stored values from 1 to 500 inclusive. It returns the default 5 for 0,
  // 501, -3, 1e10, a value too large for a double, text that is no number and empty text.
  for (const Case& c : {Case{"7", 7}, Case{"1", 1}, Case{"500", 500}, Case{"0", 5}, Case{"501", 5},
                        Case{"1e10", 5}, Case{"-3", 5}, Case{"1e400", 5}, Case{"seven", 5}, Case{"", 5}}) {
    SCOPED_TRACE(c.stored);
    ox::SaveSetting("EditMatrixFile", "NRows", c.stored);
    EXPECT_EQ(ox::SettingNumber("EditMatrixFile", "NRows", 5, 1, 500), c.expected);
  }
  // A key that was never stored gives its default, here 3.
  EXPECT_EQ(ox::SettingNumber("EditMatrixFile", "Absent", 3, 1, 500), 3);
}

}  // namespace
