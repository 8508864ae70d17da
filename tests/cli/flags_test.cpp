// solve says where its results rest on extrapolated matrix data or on failed solutions,
// in its JSON object and after its readable results.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

#include "cli_run.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;

// The minimal example with its top speed raised to 180 m/s and its speed range down to
// 0 %: speeds 0, 60, 120 and 180 m/s, of which the two top ones drive the radiator beyond
// its 30 m/s of velocity data and the first has no air flow at all.
std::string WriteFastMinimal(const oxtest::TempDir& dir) {
  std::ifstream in(OX_SOURCE_DIR "/examples/minimal.csy");
  json file = json::parse(in);
  file["values"]["Environment:AIR SPEED MAX"] = 180.0;
  file["values"]["Environment:AIR SPEED MIN PC"] = 0.0;
  const std::string path = dir.File("fast.csy");
  std::ofstream(path) << file.dump(1);
  return path;
}

TEST(CliFlags, JsonNamesTheClampedAndFailedPoints) {
  oxtest::TempDir dir;
  const auto run = oxtest::RunCli({"solve", WriteFastMinimal(dir), "--data-path", OX_SOURCE_DIR "/data", "--json"});
  // Points without a solution make the run fail, and stderr says how many per circuit.
  ASSERT_EQ(run.status, 4) << run.err;
  EXPECT_EQ(run.err, "Water Circuit: no solution at 3 of 12 grid points\n");
  const json j = json::parse(run.out);
  const json& water = j["circuits"][0];
  const json column = json::array({true, true, true}), none = json::array({false, false, false});
  EXPECT_EQ(water["range_failed"], json::array({column, none, none, none}));
  EXPECT_EQ(water["failed_points"], 3);
  const json& engine = water["elements"][0];
  const json& radiator = water["elements"][1];
  EXPECT_EQ(engine["extrapolated"], json::array());
  EXPECT_EQ(engine["range_extrapolated"], json::array({none, none, none, none}));
  // The top two speeds beyond the data; at 0 m/s there is no solution and so no clamp.
  EXPECT_EQ(radiator["range_extrapolated"], json::array({none, none, column, column}));
  // The coolant temperatures (the engine's outlet too) rest on the radiator's lookups.
  EXPECT_EQ(water["range_extrapolated_loop"], json::array({none, none, column, column}));
  ASSERT_EQ(water["extrapolated_loop"].size(), 2u);
  EXPECT_EQ(water["extrapolated_loop"][1].get<std::string>().rfind(
                "Radiator: car heat transfer: air face velocity (referred to 1.225 kg/m3) ", 0),
            0u);
  ASSERT_EQ(radiator["extrapolated"].size(), 2u);
  EXPECT_EQ(radiator["extrapolated"][1].get<std::string>().rfind("car heat transfer: air face velocity ", 0), 0u);
  // The empty oil circuit: no elements, nothing failed.
  EXPECT_EQ(j["circuits"][1]["failed_points"], 0);

  const auto readable = oxtest::RunCli({"solve", WriteFastMinimal(dir), "--data-path", OX_SOURCE_DIR "/data"});
  EXPECT_NE(readable.out.find("Outside matrix data or without a solution:\n"
                              "  Water Circuit: no solution at 3 of 12 grid points\n"
                              "  Water Circuit: coolant temperatures outside matrix data at 6 of 12 grid points "
                              "(at the design point: Radiator: car pressure coefficient: air face velocity "),
            std::string::npos)
      << readable.out;
}

TEST(CliFlags, TheExamplesRestOnTheirDataAlone) {
  for (const char* name : {"minimal", "race-car", "road-car"}) {
    SCOPED_TRACE(name);
    const auto run = oxtest::RunCli({"solve", std::string(OX_SOURCE_DIR "/examples/") + name + ".csy", "--data-path",
                                     OX_SOURCE_DIR "/data", "--json"});
    const json j = json::parse(run.out);
    for (const json& circuit : j["circuits"]) {
      EXPECT_EQ(circuit["failed_points"], 0);
      EXPECT_EQ(circuit["extrapolated_loop"], json::array());
      for (const json& element : circuit["elements"]) {
        EXPECT_EQ(element["extrapolated"], json::array());
        for (const json& row : element["range_extrapolated"])
          for (const json& point : row) EXPECT_EQ(point, false);
      }
    }
    const auto readable = oxtest::RunCli(
        {"solve", std::string(OX_SOURCE_DIR "/examples/") + name + ".csy", "--data-path", OX_SOURCE_DIR "/data"});
    EXPECT_EQ(readable.out.find("Outside matrix data"), std::string::npos);
  }
}

}  // namespace
