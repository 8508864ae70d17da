// The bundled examples solve cleanly through oxtavel-cli and are sized like real cars.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

#include "cli_run.h"

namespace {

using nlohmann::json;

struct Example {
  std::string name;
  int circuitsWithElements;
  // The element types of the water and the oil circuit, in flow order.
  std::vector<std::vector<std::string>> layout;
};

// Test listings name the example rather than dumping its bytes.
void PrintTo(const Example& example, std::ostream* out) { *out << example.name; }

class BundledExample : public testing::TestWithParam<Example> {
 protected:
  static json Solve(const std::string& name) {
    const auto run = oxtest::RunCli(
        {"solve", OX_SOURCE_DIR "/examples/" + name + ".csy", "--data-path", OX_SOURCE_DIR "/data", "--json"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return json::parse(run.out);
  }
};

double Num(const json& j) { return j.get<double>(); }

// Engine outlet at the design point (full heat at top speed): a pressurised water
// circuit runs at about 90-120 deg C, engine oil at about 110-140 deg C.
struct Band {
  double low, high;
};
Band DesignBand(int coolantType) { return coolantType == 1 ? Band{90, 120} : Band{110, 140}; }

TEST_P(BundledExample, SolvesCleanlyAndIsPhysicallySane) {
  const Example& example = GetParam();
  const json j = Solve(example.name);
  EXPECT_EQ(j["valid"], true) << j["validation"];
  EXPECT_EQ(j["validation"], "");
  EXPECT_EQ(j["messages"], json::array());
  EXPECT_EQ(j["beeps"], 0);

  const double airTemperature = Num(j["environment"]["AirTemperature"]);
  const auto speeds = static_cast<std::size_t>(j["environment"]["RangeSpeedSteps"].get<int>()) + 1;
  const auto heats = static_cast<std::size_t>(j["environment"]["RangeHeatSteps"].get<int>()) + 1;
  EXPECT_GE(speeds, 4u);
  EXPECT_GE(heats, 3u);

  // The exchangers by "<circuit key>:<element key>", for the air a stacked one receives,
  // and the speed rows between which a duct fan switches (a fan's effect is a step, not a
  // slope).
  std::map<std::string, const json*> ducts;
  std::vector<bool> fanSwitches(speeds, false);
  for (const json& circuit : j["circuits"])
    for (const json& element : circuit["elements"]) {
      ducts[circuit["key"].get<std::string>() + ":" + element["key"].get<std::string>()] = &element;
      if (element.contains("range_fan_on"))
        for (std::size_t i = 1; i < speeds; ++i)
          if (element["range_fan_on"][i] != element["range_fan_on"][i - 1]) fanSwitches[i] = true;
    }

  int circuitsWithElements = 0;
  for (const json& circuit : j["circuits"]) {
    const json& elements = circuit["elements"];
    if (elements.empty()) continue;
    ++circuitsWithElements;
    SCOPED_TRACE(circuit["name"].get<std::string>());

    double heatIn = 0, heatOut = 0;
    int engines = 0, exchangers = 0;
    const json* previous = nullptr;
    for (const json& element : elements) {
      SCOPED_TRACE(element["name"].get<std::string>());
      const json& r = element["results"];
      const double in = Num(r["TInPrimary"]), out = Num(r["TOutPrimary"]);
      const std::string type = element["type"];
      if (type == "CHeatSource") {
        ++engines;
        heatIn += Num(r["HeatRejection"]);
        EXPECT_GT(out, in) << "coolant must warm up through a heat source";
        const Band band = DesignBand(circuit["CoolantType"]);
        EXPECT_GE(out, band.low);
        EXPECT_LE(out, band.high);
      } else if (type == "CIntercooledHeatExchanger") {
        heatIn += Num(r["HeatRejection"]);
        EXPECT_GT(out, in) << "the intercooler passes its heat into the circuit";
        EXPECT_GT(Num(r["TInSecondary"]), Num(r["TOutSecondary"]));
        EXPECT_GT(Num(r["TOutSecondary"]), in);
      } else {
        ASSERT_EQ(type, "CDuctedHeatExchanger");
        ++exchangers;
        heatOut += Num(r["HeatExchanged"]);
        EXPECT_LT(out, in) << "coolant must cool down through a radiator";
        // Ambient air, or behind another exchanger in its duct that one's outlet air.
        double airIn = airTemperature;
        if (element.contains("in_duct_of") && !element["in_duct_of"].is_null()) {
          const std::string front = element["in_duct_of"];
          ASSERT_TRUE(ducts.count(front)) << front;
          airIn = Num((*ducts[front])["results"]["TOutSecondary"]);
          EXPECT_GT(airIn, airTemperature) << "the exchanger in front warms the air";
          EXPECT_EQ(Num(r["MassFlowSecondary"]), Num((*ducts[front])["results"]["MassFlowSecondary"]));
        }
        EXPECT_EQ(Num(r["TInSecondary"]), airIn);
        if (element.contains("in_duct_of")) {
          EXPECT_EQ(Num(element["t_in_air"]), airIn);
        }
        EXPECT_GT(out, airIn);
        EXPECT_GT(Num(r["TOutSecondary"]), airIn);
        EXPECT_LT(Num(r["TOutSecondary"]), in) << "air cannot leave hotter than the coolant enters";
        EXPECT_GT(Num(r["VelocityRatio"]), 10);
        EXPECT_LT(Num(r["VelocityRatio"]), 40);
        // A thin condenser-style core loses less than a radiator.
        EXPECT_GT(Num(r["PressureDrop"]), 2.5);
        EXPECT_LT(Num(r["PressureDrop"]), 15);
        EXPECT_GT(Num(r["Drag"]), 0);
      }
      // The loop is a chain: each element takes in what the one before it let out.
      if (previous) {
        EXPECT_NEAR(in, Num((*previous)["results"]["TOutPrimary"]), 1e-3);
      }
      previous = &element;
    }
    EXPECT_NEAR(Num(elements[0]["results"]["TInPrimary"]), Num(elements.back()["results"]["TOutPrimary"]), 1e-2)
        << "the loop must close";
    EXPECT_GE(engines, 1);
    EXPECT_GE(exchangers, 1);
    EXPECT_NEAR(heatOut, heatIn, heatIn * 0.001) << "heat rejected by the radiators must equal the heat put in";

    // Range grids: the engine outlet is hotter at lower speed and at higher heat, and
    // its last point is the design point shown in the results.
    for (const json& element : elements) {
      if (element["type"] != "CHeatSource") continue;
      const json& grid = element["range"]["2"];
      ASSERT_EQ(grid.size(), speeds);
      for (std::size_t i = 0; i < speeds; ++i) {
        ASSERT_EQ(grid[i].size(), heats);
        for (std::size_t k = 0; k < heats; ++k) {
          const double t = Num(grid[i][k]);
          EXPECT_GT(t, airTemperature + 10) << i << "," << k;
          EXPECT_LT(t, 160) << i << "," << k;
          if (k > 0) {
            EXPECT_GT(t, Num(grid[i][k - 1])) << "hotter at more heat: " << i << "," << k;
          }
          if (i > 0 && !fanSwitches[i]) {
            EXPECT_LT(t, Num(grid[i - 1][k])) << "cooler at more speed: " << i << "," << k;
          }
          if (i > 0 && fanSwitches[i]) {
            EXPECT_GT(t, Num(grid[i - 1][k])) << "hotter where the fan stops: " << i << "," << k;
          }
        }
      }
      EXPECT_EQ(grid[speeds - 1][heats - 1], element["results"]["TOutPrimary"]);
    }
  }
  EXPECT_EQ(circuitsWithElements, example.circuitsWithElements);
}

TEST_P(BundledExample, HasItsCircuitLayout) {
  const json j = Solve(GetParam().name);
  std::vector<std::vector<std::string>> layout;
  for (const json& circuit : j["circuits"]) {
    layout.emplace_back();
    for (const json& element : circuit["elements"]) layout.back().push_back(element["type"]);
  }
  EXPECT_EQ(layout, GetParam().layout);
}

TEST_P(BundledExample, ValidatesCleanly) {
  const auto run = oxtest::RunCli(
      {"validate", OX_SOURCE_DIR "/examples/" + GetParam().name + ".csy", "--data-path", OX_SOURCE_DIR "/data"});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "Validation: valid\n");
  EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(Examples, BundledExample,
                         testing::Values(Example{"race-car",
                                                 2,
                                                 {{"CHeatSource", "CDuctedHeatExchanger", "CDuctedHeatExchanger"},
                                                  {"CHeatSource", "CDuctedHeatExchanger", "CIntercooledHeatExchanger"}}},
                                         Example{"minimal", 1, {{"CHeatSource", "CDuctedHeatExchanger"}, {}}},
                                         Example{"road-car",
                                                 2,
                                                 {{"CHeatSource", "CDuctedHeatExchanger"},
                                                  {"CHeatSource", "CDuctedHeatExchanger"}}}),
                         [](const testing::TestParamInfo<Example>& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
