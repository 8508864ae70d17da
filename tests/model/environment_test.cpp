/*
 * Tests the environment: its validation messages for speed, air temperature and step counts, and
 * the minimum speed derived from a percentage. It also checks its print lines, Clone and its file
 * block. Tests set the public fields directly and compare the text written by IsValid,
 * GetPrintData and WriteData, or the values ReadData restores. File tests go through a temporary
 * directory and a CDataFile opened on the same path.
 */
#include "model/environment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "circuit_fixtures.h"
#include "store/data_file.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace {

using ox::CEnvironment;
using oxtest::Fake;

TEST(Environment, ValidationMessagesInOrderEachOnItsOwnLine) {
  // One row per validation check: inputs, and the full expected text, with empty meaning valid.
  struct Case {
    const char* name;
    double speed, temperature;
    int16_t heatSteps, speedSteps;
    std::string expected;
  };
  // The temperature range is inclusive, so -50 and 60 pass while -60 and 1e9 are named with the
  // range. An infinite temperature is reported as not a number, the same as a NaN speed.
  const std::vector<Case> cases = {
      {"new", 0, 0, 0, 0,
       "Car velocity is 0 m/s: without air flow through the ducts no point of the range has a solution\r\n"},
      {"valid", 40, 20, 0, 0, ""},
      // Winter and desert testing are valid; beyond them the range is named.
      {"frost", 40, -5, 2, 3, ""},
      {"winter", 40, -50, 2, 3, ""},
      {"desert", 40, 60, 2, 3, ""},
      {"arctic", 40, -60, 2, 3, "Air temperature -60 deg C is outside the range -50 to 60 deg C\r\n"},
      {"absurd", 40, 1e9, 2, 3, "Air temperature 1000000000 deg C is outside the range -50 to 60 deg C\r\n"},
      {"backwards", -40, 20, 0, 0, "Car velocity must be greater than 0\r\n"},
      {"not numbers", std::nan(""), std::numeric_limits<double>::infinity(), 0, 0,
       "Car velocity is not a number\r\nAir temperature is not a number\r\n"},
      {"negative steps", 40, 20, -1, -1,
       "The number of steps in the heat rejection range must be 0 or greater\r\n"
       "The number of steps in the speed range must be 0 or greater\r\n"},
      {"negative speed steps", 40, 20, 0, -1, "The number of steps in the speed range must be 0 or greater\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CEnvironment env;
    env.AirSpeedMax = c.speed;
    env.AirTemperature = c.temperature;
    env.RangeHeatSteps = c.heatSteps;
    env.RangeSpeedSteps = c.speedSteps;
    // The text starts non-empty, so each case also checks that IsValid replaces it rather than
    // appending.
    std::string messages = "left over";
    EXPECT_EQ(env.IsValid(messages), c.expected.empty());
    EXPECT_EQ(messages, c.expected);
  }
}

TEST(Environment, MinimumSpeedIsAPercentageOfTheMaximum) {
  CEnvironment env;
  env.AirSpeedMax = 40;
  env.AirSpeedMinPC = 25;
  // 25 percent of 40 m/s gives 10 m/s.
  EXPECT_EQ(env.AirSpeedMin(), 10);
}

TEST(Environment, PrintLines) {
  CEnvironment env;
  env.Description = "Le Mans";
  env.AirSpeedMax = 88.5;
  env.AirTemperature = 25;
  env.AirSpeedMinPC = 50;
  env.HeatRejectionMinPC = 50;
  env.RangeSpeedSteps = 10;
  env.RangeHeatSteps = 10;
  std::string text = "before\r\n";
  env.GetPrintData(text);
  // The lower speed 44.25 is 50 percent of 88.5, and the heat range runs from 50 to 100 percent.
  EXPECT_EQ(text,
            "before\r\nEnvironment:\r\n\tDescription = Le Mans\r\n\tMax car velocity = 88.5 [m/s]\r\n"
            "\tAir temperature = 25 [deg C]\r\n"
            "\tAir speed range = 44.25 [m/s] (50 [%] of max car velocity) to 88.5 [m/s] in 10 steps\r\n"
            "\tHeat rejection range = 50 to 100 [%] of each circuit's heat rejection in 10 steps\r\n"
            "\tDesign point = full heat rejection at 88.5 [m/s]\r\n");
}

TEST(Environment, CloneCopiesEveryStoredValue) {
  CEnvironment env;
  env.AirSpeedMax = 1;
  env.AirSpeedMinPC = 2;
  env.AirTemperature = 3;
  env.HeatRejectionMinPC = 4;
  env.Description = "d";
  env.RangeHeatSteps = 5;
  env.RangeSpeedSteps = 6;
  auto copy = env.Clone();
  EXPECT_EQ(copy->AirSpeedMax, 1);
  EXPECT_EQ(copy->AirSpeedMinPC, 2);
  EXPECT_EQ(copy->AirTemperature, 3);
  EXPECT_EQ(copy->HeatRejectionMinPC, 4);
  EXPECT_EQ(copy->Description, "d");
  EXPECT_EQ(copy->RangeHeatSteps, 5);
  EXPECT_EQ(copy->RangeSpeedSteps, 6);
}

TEST(Environment, FileBlockRoundTripKeepsSevenValuesAndItsOwnKey) {
  oxtest::TempDir dir;
  const std::string file = dir.File("env.csy");
  CEnvironment env;
  env.AirSpeedMax = 40;
  env.AirSpeedMinPC = 25;
  env.AirTemperature = 21.5;
  env.Description = "hot day";
  env.HeatRejectionMinPC = 60;
  env.RangeHeatSteps = 2;
  env.RangeSpeedSteps = 3;
  env.WriteData(file, "Environment");

  ox::CDataFile store;
  store.LoadFile(file);
  const std::vector<std::string> keys = {
      "Environment:FILEVERSION",         "Environment:AIR SPEED MAX", "Environment:AIR SPEED MIN PC",
      "Environment:AIR TEMPERATURE",     "Environment:DESCRIPTION",   "Environment:HEAT REJECTION MIN PC",
      "Environment:KEY",                 "Environment:NAME",          "Environment:RANGE HEAT STEPS",
      "Environment:RANGE SPEED STEPS"};
  // After FILEVERSION the keys come in name order: the seven values plus KEY and NAME.
  EXPECT_EQ(store.Keys(), keys);
  EXPECT_EQ(store.GetText("Environment:FILEVERSION"), "C ENVIRONMENT 1.0");

  // The key and name in the file are not read; steps are rounded half to even.
  store.SetValue("Environment:KEY", "Elsewhere");
  // 2.5 steps must come back as 2, rounded half to even; the changed KEY must be ignored.
  store.SetValue("Environment:RANGE HEAT STEPS", 2.5);
  store.SaveFile(file, false);

  CEnvironment read;
  read.ReadData(file, "Environment");
  EXPECT_EQ(read.AirSpeedMax, 40);
  EXPECT_EQ(read.AirSpeedMinPC, 25);
  EXPECT_EQ(read.AirTemperature, 21.5);
  EXPECT_EQ(read.Description, "hot day");
  EXPECT_EQ(read.HeatRejectionMinPC, 60);
  EXPECT_EQ(read.RangeHeatSteps, 2);
  EXPECT_EQ(read.RangeSpeedSteps, 3);
  // The key stays "Environment" although the file says "Elsewhere".
  EXPECT_EQ(read.Key(), "Environment");
  EXPECT_TRUE(Fake().messages.empty());
}

TEST(Environment, ReadErrorsNameTheEnvironment) {
  oxtest::TempDir dir;
  ox::CDataFile store;
  store.SetValue("Environment:FILEVERSION", "C ENVIRONMENT 1.0");
  // 40000 does not fit the 16-bit step count, so ReadData throws Overflow under its own name.
  store.SetValue("Environment:RANGE SPEED STEPS", 40000.0);
  store.SaveFile(dir.File("big.csy"), false);
  CEnvironment env;
  const ox::OxError e = oxtest::CatchOx([&] { env.ReadData(dir.File("big.csy"), "Environment"); });
  EXPECT_EQ(e.Number(), ox::err::Overflow);
  EXPECT_EQ(e.Source(), "CEnvironment.ReadData");
}

}  // namespace
