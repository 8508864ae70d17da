// oxtavel-cli check: the coolant limits as a design rule, and the limit figures of
// solve --json.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "cli_run.h"

namespace {

using nlohmann::json;

// The limits example fails at one of its operating points. The plain example sets no coolant
// limits. OX_SOURCE_DIR is a string literal joined to each path.
const std::string kExample = OX_SOURCE_DIR "/examples/race-car-limits.csy";
const std::string kPlain = OX_SOURCE_DIR "/examples/race-car.csy";
const std::string kData = OX_SOURCE_DIR "/data";

// The limits example with its operating points replaced by these (name, speed, heat %, air).
std::string WithPoints(const oxtest::TempDir& dir, const std::string& name, const std::vector<std::tuple<std::string, double, double, double>>& points) {
  // Every key naming an operating point is removed before the new ones are written, so the file
  // holds only the given points.
  json file = json::parse(oxtest::ReadAll(kExample));
  auto& values = file["values"];
  // erase returns the iterator past the erased key, so std::next moves on only when nothing was
  // erased.
  for (auto it = values.begin(); it != values.end();)
    it = it.key().find("OPERATING POINT") != std::string::npos ? values.erase(it) : std::next(it);
  // Points are numbered from 1, so the first key is Environment:OPERATING POINT 1.
  int n = 0;
  for (const auto& [name, speed, heat, air] : points) {
    const std::string key = "Environment:OPERATING POINT " + std::to_string(++n);
    values[key + ":NAME"] = name;
    values[key + ":AIR SPEED"] = speed;
    values[key + ":HEAT REJECTION PC"] = heat;
    values[key + ":AIR TEMPERATURE"] = air;
  }
  const std::string path = dir.File(name);
  std::ofstream(path) << file.dump(2);
  return path;
}

// Exit status is 5 when a limit fails, 0 when every limit holds or none is set, 1 for a file that
// cannot be read and 2 for a command line without a file.
TEST(Check, ExitsFiveWhenALimitDoesNotHoldAndZeroWhenEveryOneDoes) {
  oxtest::TempDir dir;
  struct Case {
    std::string what, file;
    int status;
    std::string says;
  } cases[] = {
      {"an operating point on a 35 deg C day fails", kExample, 5, "A limit does not hold"},
      {"no limits", kPlain, 0, "No coolant limits are set: nothing to check"},
      {"operating points that hold", WithPoints(dir, "motorway.csy", {{"Motorway", 40, 60, 30}}), 0, "Every limit holds"},
      {"towing on a hot day", WithPoints(dir, "towing.csy", {{"Towing", 25, 100, 45}}), 5, "Towing (25 m/s, 100 %, 45 deg C): FAIL"},
  };
  // Motorway, at 40 m/s with 60 % heat in 30 deg C air, holds. Towing, at 25 m/s with full heat in
  // 45 deg C air, fails. The failing point is named with its speed, heat and air temperature.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto run = oxtest::RunCli({"check", c.file, "--data-path", kData});
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
  }
  // The water circuit's design point holds while a hot-day operating point fails, and that one
  // failure is enough for exit 5.
  const auto run = oxtest::RunCli({"check", kExample, "--data-path", kData});
  EXPECT_NE(run.out.find("Water Circuit: holds at the design point\n  Coolant limit 105 deg C\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("Top speed on a 35 deg C day (70 m/s, 100 %, 35 deg C): FAIL"), std::string::npos);
  EXPECT_EQ(oxtest::RunCli({"check", dir.File("missing.csy")}).status, 1);
  EXPECT_EQ(oxtest::RunCli({"check"}).status, 2);
}

// The JSON lists both circuits, with the water limit of 105, and three operating points. The third
// fails with a negative margin, so the check as a whole reads holds false even though the water
// circuit's design point holds.
TEST(Check, JsonSaysWhatHoldsAndWhatNot) {
  const auto run = oxtest::RunCli({"check", kExample, "--data-path", kData, "--json"});
  EXPECT_EQ(run.status, 5) << run.err;
  const json j = json::parse(run.out);
  EXPECT_FALSE(j["holds"].get<bool>());
  ASSERT_EQ(j["circuits"].size(), 2u);
  EXPECT_EQ(j["circuits"][0]["coolant_limit"].get<double>(), 105);
  EXPECT_TRUE(j["circuits"][0]["summary"]["holds"].get<bool>());
  ASSERT_EQ(j["operating_points"].size(), 3u);
  EXPECT_TRUE(j["operating_points"][0]["pass"].get<bool>());
  EXPECT_FALSE(j["operating_points"][2]["pass"].get<bool>());
  EXPECT_LT(j["operating_points"][2]["circuits"][0]["margin"].get<double>(), 0);
}

TEST(SolveJson, CarriesTheLimitFiguresBesideTheGrids) {
  const auto run = oxtest::RunCli({"solve", kExample, "--data-path", kData, "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const json j = json::parse(run.out);
  const json& water = j["circuits"][0];
  EXPECT_EQ(water["coolant_limit"].get<double>(), 105);
  // Each grid has one row per speed and one column per heat. There are steps + 1 of each, since
  // the steps count the intervals between the two ends.
  const std::size_t speeds = j["environment"]["RangeSpeedSteps"].get<std::size_t>() + 1;
  const std::size_t heats = j["environment"]["RangeHeatSteps"].get<std::size_t>() + 1;
  for (const char* grid : {"hottest_coolant", "margin", "ambient_limit", "ambient_limit_marks"}) {
    SCOPED_TRACE(grid);
    ASSERT_EQ(water[grid].size(), speeds);
    EXPECT_EQ(water[grid][0].size(), heats);
  }
  // The hottest coolant is the engine's outlet here; the margin is what is left of the limit.
  const double hottest = water["hottest_coolant"][speeds - 1][heats - 1].get<double>();
  EXPECT_EQ(hottest, water["elements"][0]["range"]["2"][speeds - 1][heats - 1].get<double>());
  EXPECT_EQ(water["margin"][speeds - 1][heats - 1].get<double>(), 105 - hottest);
  // holding_speed has one entry per heat column. At the lowest heat the flag says the limit holds
  // at the lowest speed; at full heat the flag is null.
  ASSERT_EQ(water["holding_speed"].size(), heats);
  EXPECT_EQ(water["holding_speed"][0]["flag"], "holds_at_lowest_speed");
  EXPECT_TRUE(water["holding_speed"][heats - 1]["flag"].is_null());
  const json& summary = water["summary"];
  for (const char* key : {"hottest_coolant", "margin", "ambient_limit", "holding_speed_full_heat", "drag", "drag_power"})
    EXPECT_TRUE(summary[key].is_number()) << key;
  EXPECT_EQ(summary["hottest_coolant"].get<double>(), hottest);
  // Drag power is the drag times the example's top speed of 70 m/s, divided by 1000.
  EXPECT_DOUBLE_EQ(summary["drag_power"].get<double>(), summary["drag"].get<double>() * 70 / 1000);
  EXPECT_EQ(j["operating_points"].size(), 3u);

  // Without limits: the limit is null and none of the figures is there.
  const json plain = json::parse(oxtest::RunCli({"solve", kPlain, "--data-path", kData, "--json"}).out);
  EXPECT_TRUE(plain["circuits"][0]["coolant_limit"].is_null());
  EXPECT_FALSE(plain["circuits"][0].contains("hottest_coolant"));
  EXPECT_TRUE(plain["operating_points"].empty());
}

}  // namespace
