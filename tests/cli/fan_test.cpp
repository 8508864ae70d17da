// solve --json of a duct with a fan: whether it runs and what it takes at the design
// point, where it runs over the range, and its power in the circuit's summary.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>
#include <string>

#include "changed_copy.h"
#include "cli_run.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;

const std::string kExample = OX_SOURCE_DIR "/examples/race-car-limits.csy";
const std::string kData = OX_SOURCE_DIR "/data";

TEST(CliFan, SolveJsonTellsWhereTheFanRunsAndWhatItTakes) {
  oxtest::TempDir dir;
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    // A fan in each of the water circuit's two radiator ducts.
    std::map<std::string, json> changes = {{"Environment:AIR SPEED MIN PC", 0.0}};
    for (const std::string duct : {"Water Circuit:Duct 1", "Water Circuit:Duct 2"}) {
      changes[duct + ":FAN CURVE"] = json::array({{0, 300}, {2, 150}, {4, 0}});
      changes[duct + ":FAN EFFICIENCY"] = 0.4;
      changes[duct + ":FAN MODE"] = mode;
      changes[duct + ":FAN SWITCH SPEED"] = 50.0;
    }
    const std::string file = oxtest::ChangedCopy(kExample, dir, "fan.csy", changes);
    const auto run = oxtest::RunCli({"solve", file, "--data-path", kData, "--json"});
    const json report = json::parse(run.out);
    const json& water = report["circuits"][0];
    const json& radiator = water["elements"][1];
    ASSERT_EQ(radiator["name"], "Left Radiator");
    const bool onAtTop = mode == 1;  // the design point is at 70 m/s
    EXPECT_EQ(radiator["fan_on"], onAtTop);
    EXPECT_EQ(radiator["fan_power"].get<double>() > 0, onAtTop);
    const json& speeds = water["air_speeds"];
    const json& on = radiator["range_fan_on"];
    ASSERT_EQ(on.size(), speeds.size());
    for (std::size_t i = 0; i < speeds.size(); ++i)
      for (const json& point : on[i]) EXPECT_EQ(point.get<bool>(), mode == 1 || speeds[i].get<double>() < 50) << i;
    // Standing still, the fan gives the water circuit a solution.
    for (const json& point : water["range_failed"][0]) EXPECT_FALSE(point.get<bool>());
    EXPECT_DOUBLE_EQ(water["summary"]["fan_power"].get<double>(),
                     radiator["fan_power"].get<double>() + water["elements"][2]["fan_power"].get<double>());
    // The oil cooler has no fan and no fan fields.
    EXPECT_FALSE(report["circuits"][1]["elements"][1].contains("fan_on"));
  }
}

}  // namespace
