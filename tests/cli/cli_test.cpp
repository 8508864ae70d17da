// oxtavel-cli against a small system whose design point can be worked out by hand, its
// error paths and its command line.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/report.h"
#include "cli_run.h"
#include "model/cooling_system.h"
#include "model/ducted_heat_exchanger.h"
#include "model/heat_source.h"
#include "numerics/platform.h"
#include "store/data_file.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;
using oxtest::RunCli;

// Table2D is built with the highest index of each dimension, one less than the count, so a 4 x 4
// list makes Table2D(3, 3). rows must hold at least one row.
ox::Table2D Grid(const std::vector<std::vector<double>>& rows) {
  ox::Table2D t(static_cast<int>(rows.size()) - 1, static_cast<int>(rows[0].size()) - 1);
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::size_t j = 0; j < rows[i].size(); ++j) t.At(static_cast<int>(i), static_cast<int>(j)) = rows[i][j];
  return t;
}

// A matrix with a heat transfer coefficient of 2 kW/C.m2 and a loss coefficient of 10
// everywhere: the heat exchanged does not depend on the air flow, and a car duct with
// this matrix in both places keeps the model's velocity ratio at every speed.
void WriteFlatMatrix(const std::string& path) {
  ox::CDataFile file;
  // The store header names the file kind before any value is set.
  file.InitialiseStore("MATRIX 1.0");
  file.SetValue("DESCRIPTION", "flat test matrix");
  // Every cell past the first row and column is 2 in HTData and 10 in PDData. These are the flat
  // values the small system's hand figures rely on.
  file.SetArray("HTData", Grid({{0, 0.5, 2, 4}, {5, 2, 2, 2}, {10, 2, 2, 2}, {20, 2, 2, 2}}));
  file.SetArray("PDData", Grid({{5, 10}, {10, 10}, {20, 10}}));
  file.SaveFile(path, false);
}

// The defaults give the valid small system. Tests change one field to get a failing sweep
// (speedSteps -1), no coolant flow (waterFlow 0) or a named car matrix.
struct SmallSystem {
  int16_t speedSteps = 1;
  double waterFlow = 2.0;
  std::string carMatrix = "flat";
};

// Engine block (50 kW into 2 kg/s of water) and one radiator of 1.0 x 0.5 m in 25 deg C
// air at 40 m/s. The wind-tunnel model (40 m/s, 15 deg C, where air has the reference
// density) loses 612.5 Pa across its matrix, which the matrix loses at 10 m/s.
// By hand, with h A = 1 kW/C the loop closes where the radiator passes the engine's heat:
// engine outlet 25 + 50 / 1 = 75 deg C, inlet 75 - 50 / (4.2 x 2).
void WriteSmallSystem(const std::string& folder, const std::string& path, const SmallSystem& options = {}) {
  // The matrix is written beside the system file and found by its bare name, flat, through the
  // data path. Options holds that path globally for the rest of the process.
  WriteFlatMatrix(folder + "/flat.vkq");
  ox::Options().DataPath = folder;
  auto doc = ox::CCoolingSystem::MakeDefault();
  ox::CEnvironment& env = doc->Environment();
  env.AirTemperature = 25;
  env.AirSpeedMax = 40;
  // 50 % of 40 m/s gives the lowest speed of 20 m/s, and one step gives speeds 20 and 40. With
  // HeatRejectionMinPC 50 and one heat step, the heats are 25 and 50 kW.
  env.AirSpeedMinPC = 50;
  env.RangeSpeedSteps = options.speedSteps;
  env.HeatRejectionMinPC = 50;
  env.RangeHeatSteps = 1;
  ox::CEngineCircuit& water = doc->Circuit("Water Circuit");
  water.MassFlowPrimary = options.waterFlow;
  water.HeatRejection = 50;

  auto engine = std::make_unique<ox::CHeatSource>();
  engine->SetIsEngine(true);
  // The engine is added first, so it is element 1 and the radiator element 2.
  doc->AddHex("Water Circuit", std::move(engine));
  auto radiator = std::make_unique<ox::CDuctedHeatExchanger>();
  radiator->SetName("Radiator");
  radiator->SetVKQFilenameCar(options.carMatrix);
  // The car and the model use the same flat matrix, so the duct keeps the model's velocity ratio.
  radiator->SetModelVKQFilename("flat");
  radiator->SetMatrixWidth(1.0);
  radiator->SetMatrixHeight(0.5);
  radiator->SetModelAirSpeed(40);
  radiator->SetModelAirTemperature(15);
  radiator->SetModelPressureFrontBlanked(900);
  // 712.5 - 100 leaves the 612.5 Pa model loss across the matrix.
  radiator->SetModelPressureFront(712.5);
  radiator->SetModelPressureBack(100);
  doc->AddHex("Water Circuit", std::move(radiator));
  doc->WriteData(path);
}

// Each test gets its own temporary folder with a freshly written small.csy and a reset fake
// platform.
class SmallSystemTest : public testing::Test {
 protected:
  void SetUp() override {
    WriteSmallSystem(dir.path().string(), file);
    oxtest::Fake().Reset();
  }
  // Extra arguments follow solve, the file and the data path.
  std::vector<std::string> Args(std::vector<std::string> extra) const {
    std::vector<std::string> args = {"solve", file, "--data-path", dir.path().string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }

  oxtest::TempDir dir;
  // Members are initialised in declaration order, so dir exists before File names the system file
  // inside it.
  std::string file = dir.File("small.csy");
};

// This is the air density at 25 deg C, 298 K, about 1.184 kg/m3.
constexpr double kAirDensity25 = 352.8 / 298;  // kg/m3

TEST_F(SmallSystemTest, JsonDesignPointMatchesTheHandCalculation) {
  const auto run = RunCli(Args({"--json"}));
  ASSERT_EQ(run.status, 0) << run.err;
  // A clean solve writes nothing to stderr.
  EXPECT_EQ(run.err, "");
  const json j = json::parse(run.out);

  EXPECT_EQ(j["file"], file);
  EXPECT_EQ(j["valid"], true);
  EXPECT_EQ(j["validation"], "");
  EXPECT_EQ(j["messages"], json::array());
  EXPECT_EQ(j["beeps"], 0);
  // AirSpeedMin 20 is derived from AirSpeedMax 40 and the 50 % minimum.
  EXPECT_EQ(j["environment"],
            json::parse(R"({"AirSpeedMax": 40.0, "AirSpeedMin": 20.0, "AirTemperature": 25.0,
                            "RangeSpeedSteps": 1, "RangeHeatSteps": 1, "HeatRejectionMinPC": 50.0})"));

  // Both circuits are reported even though the oil circuit has no elements.
  ASSERT_EQ(j["circuits"].size(), 2u);
  const json& water = j["circuits"][0];
  EXPECT_EQ(water["index"], 1);
  EXPECT_EQ(water["key"], "Water Circuit");
  EXPECT_EQ(water["name"], "Water Circuit");
  EXPECT_EQ(water["HeatRejection"], 50.0);
  EXPECT_EQ(water["AirSpeed"], 40.0);
  EXPECT_EQ(water["MassFlowPrimary"], 2.0);
  EXPECT_EQ(water["CoolantType"], 1);
  const json& oil = j["circuits"][1];
  EXPECT_EQ(oil["index"], 2);
  EXPECT_EQ(oil["key"], "Oil Circuit");
  EXPECT_EQ(oil["CoolantType"], 2);
  EXPECT_EQ(oil["elements"], json::array());

  ASSERT_EQ(water["elements"].size(), 2u);
  const json& engine = water["elements"][0];
  EXPECT_EQ(engine["position"], 1);
  EXPECT_EQ(engine["key"], "Engine Block 1");
  // An element given no name is reported with its key as its name.
  EXPECT_EQ(engine["name"], "Engine Block 1");
  EXPECT_EQ(engine["type"], "CHeatSource");
  const json& er = engine["results"];
  EXPECT_EQ(er.size(), 3u);
  // h A = 2 kW/C.m2 x 1.0 m x 0.5 m = 1 kW/C, so the outlet is 25 + 50 / 1 = 75. The inlet is 75 -
  // 50 / 8.4, about 69.05.
  EXPECT_NEAR(er["TOutPrimary"].get<double>(), 75.0, 1e-3);
  EXPECT_NEAR(er["TInPrimary"].get<double>(), 75.0 - 50.0 / 8.4, 1e-3);
  EXPECT_EQ(er["HeatRejection"], 50.0);

  const json& rad = water["elements"][1];
  EXPECT_EQ(rad["position"], 2);
  EXPECT_EQ(rad["key"], "Duct 1");
  EXPECT_EQ(rad["name"], "Radiator");
  EXPECT_EQ(rad["type"], "CDuctedHeatExchanger");
  const json& rr = rad["results"];
  // The engine reports three results, the radiator eleven.
  EXPECT_EQ(rr.size(), 11u);
  // The car's duct equation holds at the model's velocity ratio at once, so the root
  // finder stops after one pass holding its 10 % step: 1.1 x 10 m/s.
  const double face = 11.0;
  // The air mass flow is 11 m/s x 0.5 m2 x 1.184 kg/m3, about 6.51 kg/s.
  const double airFlow = face * 0.5 * kAirDensity25;
  EXPECT_NEAR(rr["TInPrimary"].get<double>(), 75.0, 1e-3);
  // The loop closes: the radiator returns coolant at the engine's inlet temperature.
  EXPECT_NEAR(rr["TOutPrimary"].get<double>(), er["TInPrimary"].get<double>(), 1e-3);
  EXPECT_EQ(rr["TInSecondary"], 25.0);
  EXPECT_NEAR(rr["HeatExchanged"].get<double>(), 50.0, 1e-3);
  EXPECT_EQ(rr["HeatTransferCoeff"], 2.0);
  EXPECT_NEAR(rr["FaceVelocity"].get<double>(), face, 1e-4);
  EXPECT_NEAR(rr["VelocityRatio"].get<double>(), 27.5, 1e-3);
  // The flat tables give a loss of 10 and a heat transfer coefficient of 2 at any face speed.
  EXPECT_EQ(rr["PressureDrop"], 10.0);
  EXPECT_NEAR(rr["MassFlowSecondary"].get<double>(), airFlow, 1e-4);
  // The drag is 11 x 11 x 1.184 / 2 x 10 x 0.5, about 358.
  EXPECT_NEAR(rr["Drag"].get<double>(), face * face * kAirDensity25 / 2 * 10 * 0.5, 1e-2);
  // With an air capacity of 1.0, the air warms by 50 / 6.51, to about 32.7 deg C.
  EXPECT_NEAR(rr["TOutSecondary"].get<double>(), 25 + 50 / (1.0 * airFlow), 1e-3);

  // Speeds 20 and 40 m/s, heats 25 and 50 kW. The engine outlet is 25 + Q / (h A)
  // whatever the speed.
  ASSERT_EQ(engine["range"].size(), 1u);
  const json& outlet = engine["range"]["2"];
  ASSERT_EQ(outlet.size(), 2u);
  for (const json& row : outlet) {
    ASSERT_EQ(row.size(), 2u);
    // At both speeds, a heat of 25 kW gives 25 + 25 = 50 and 50 kW gives 75.
    EXPECT_NEAR(row[0].get<double>(), 50.0, 1e-3);
    EXPECT_NEAR(row[1].get<double>(), 75.0, 1e-3);
  }
  const json& range = rad["range"];
  std::vector<std::string> channels;
  for (const auto& item : range.items()) channels.push_back(item.key());
  // Channels are keyed by text, 1 to 8.
  EXPECT_EQ(channels, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
  for (int i = 0; i < 2; ++i) {
    const double speed = i == 0 ? 20 : 40;
    for (int k = 0; k < 2; ++k) {
      const double heat = k == 0 ? 25 : 50;
      SCOPED_TRACE("speed " + std::to_string(speed) + ", heat " + std::to_string(heat));
      // Face velocity scales with the car's speed: 5.5 m/s at 20 m/s and 11 m/s at 40 m/s.
      const double v = 1.1 * 10 * speed / 40;
      // Channel 1 is the heat exchanged and channel 2 the coolant outlet; at 25 kW that is 25 + 25
      // - 2.98 = 47.02. Channels 3 to 8 are the air outlet, face velocity, pressure drop, heat
      // transfer coefficient, drag and velocity ratio.
      EXPECT_NEAR(range["1"][i][k].get<double>(), heat, 1e-3);
      EXPECT_NEAR(range["2"][i][k].get<double>(), 25 + heat - heat / 8.4, 1e-3);
      EXPECT_NEAR(range["3"][i][k].get<double>(), 25 + heat / (v * 0.5 * kAirDensity25), 1e-3);
      EXPECT_NEAR(range["4"][i][k].get<double>(), v, 1e-4);
      EXPECT_EQ(range["5"][i][k], 10.0);
      EXPECT_EQ(range["6"][i][k], 2.0);
      EXPECT_NEAR(range["7"][i][k].get<double>(), v * v * kAirDensity25 / 2 * 10 * 0.5, 1e-2);
      EXPECT_NEAR(range["8"][i][k].get<double>(), 27.5, 1e-3);
    }
  }
  // The design point the results show is the sweep's last grid point.
  EXPECT_EQ(range["2"][1][1], rr["TOutPrimary"]);
  EXPECT_EQ(outlet[1][1], er["TOutPrimary"]);
}

// Every number of the JSON reads back as exactly the double the program computed.
TEST_F(SmallSystemTest, JsonNumbersReadBackBitExact) {
  const auto run = RunCli(Args({"--json"}));
  ASSERT_EQ(run.status, 0) << run.err;
  const json j = json::parse(run.out);

  // The same file is read and solved in this process, to compare with what the separate run
  // printed.
  ox::Options().DataPath = dir.path().string();
  auto doc = ox::CCoolingSystem::MakeDefault();
  doc->ReadData(file);
  doc->Refresh();
  // Items are numbered from 1, like the positions in the JSON.
  auto& engine = dynamic_cast<ox::CHeatSource&>(doc->Circuit("Water Circuit").Item(1));
  auto& rad = dynamic_cast<ox::CDuctedHeatExchanger&>(doc->Circuit("Water Circuit").Item(2));

  const json& results = j["circuits"][0]["elements"][1]["results"];
  EXPECT_EQ(j["circuits"][0]["elements"][0]["results"]["TInPrimary"].get<double>(), engine.TInPrimary());
  EXPECT_EQ(j["circuits"][0]["elements"][0]["results"]["TOutPrimary"].get<double>(), engine.StoredTOutPrimary());
  EXPECT_EQ(results["TOutPrimary"].get<double>(), rad.StoredTOutPrimary());
  EXPECT_EQ(results["TOutSecondary"].get<double>(), rad.StoredTOutSecondary());
  EXPECT_EQ(results["Drag"].get<double>(), rad.Drag());
  EXPECT_EQ(results["FaceVelocity"].get<double>(), rad.FaceVelocity());
  EXPECT_EQ(results["VelocityRatio"].get<double>(), rad.VelocityRatio());
  EXPECT_EQ(results["MassFlowSecondary"].get<double>(), rad.StoredMassFlowSecondary());
  for (int channel = 1; channel <= 8; ++channel) {
    // Range takes circuit 1, element 2 and a channel, matching the JSON's circuit and element
    // order.
    const auto& grid = doc->Range(1, 2, channel);
    const json& printed = j["circuits"][0]["elements"][1]["range"][std::to_string(channel)];
    for (std::size_t i = 0; i < grid.size(); ++i)
      for (std::size_t k = 0; k < grid[i].size(); ++k)
        EXPECT_EQ(printed[i][k].get<double>(), grid[i][k]) << "channel " << channel;
  }
}

// A large grid's lines are formatted on several threads: the report is the same text
// whatever their number, also where the last round of lines is a partial one.
TEST_F(SmallSystemTest, ALargeGridIsWrittenTheSameOnAnyNumberOfThreads) {
  ox::Options().DataPath = dir.path().string();
  auto doc = ox::CCoolingSystem::MakeDefault();
  doc->ReadData(file);
  // 140 and 150 steps make a 141 x 151 grid, large enough to be split over threads.
  doc->Environment().RangeSpeedSteps = 140;
  doc->Environment().RangeHeatSteps = 150;
  // Refresh must succeed, so that the reports compare solved grids.
  ASSERT_TRUE(doc->Refresh());
  ox::cli::RunRecord run;
  run.file = file;
  run.valid = true;
  std::vector<std::string> texts;
  // With 5 threads, 141 lines make 28 full rounds and a partial round of 1 line.
  for (int threads : {1, 2, 5}) {
    ox::CCoolingSystem::SetSweepThreads(threads);
    std::ostringstream out;
    ox::cli::WriteJsonReport(out, run, *doc);
    texts.push_back(out.str());
  }
  // The count is set back to 0 so that later tests do not inherit 5 threads.
  ox::CCoolingSystem::SetSweepThreads(0);
  EXPECT_EQ(texts[1], texts[0]);
  EXPECT_EQ(texts[2], texts[0]);
  const json j = json::parse(texts[0]);
  const json& grid = j["circuits"][0]["elements"][1]["range"]["2"];
  ASSERT_EQ(grid.size(), 141u);
  EXPECT_EQ(grid[140].size(), 151u);
  // The last cell read back equals the computed double exactly.
  EXPECT_EQ(grid[140][150].get<double>(), doc->Range(1, 2, 2)[140][150]);
}

// Numbers in the shortest text that reads back as the same double, with a point on whole
// numbers, appended to what the text holds.
TEST(JsonNumbers, ShortestTextWithAPointOnWholeNumbers) {
  // Whole numbers keep a .0 and -0.0 keeps its sign. A float widened to double prints every digit
  // that double needs. Exponents have at least two digits. NaN and infinity have no JSON number
  // and become null.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {-2.0, "-2.0"},
      {1.5, "1.5"},
      {double(95.45f), "95.44999694824219"},
      {123456789012.0, "123456789012.0"},
      {1e300, "1e+300"},
      {1e-7, "1e-07"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) {
    // The leading x shows that the number is appended rather than written over the text.
    std::string text = "x";
    ox::cli::AppendNumber(text, c.value);
    EXPECT_EQ(text, std::string("x") + c.text);
  }
}

TEST_F(SmallSystemTest, CapacityOptionsApplyToTheSolve) {
  // An option takes its value either as the next argument or after =.
  const auto run = RunCli(Args({"--json", "--cp-water", "4", "--cp-air", "2", "--cp-oil=1.9"}));
  ASSERT_EQ(run.status, 0) << run.err;
  const json j = json::parse(run.out);
  const json& engine = j["circuits"][0]["elements"][0]["results"];
  const json& rad = j["circuits"][0]["elements"][1]["results"];
  // With a water capacity of 4 instead of 4.2, the inlet is 75 - 50 / (4 x 2) = 68.75.
  EXPECT_NEAR(engine["TInPrimary"].get<double>(), 75.0 - 50.0 / 8.0, 1e-3);
  // With an air capacity of 2, the air warms by 50 / (2 x air flow).
  EXPECT_NEAR(rad["TOutSecondary"].get<double>(), 25 + 50 / (2.0 * rad["MassFlowSecondary"].get<double>()), 1e-3);
}

TEST_F(SmallSystemTest, ReadableModePrintsATablePerCircuit) {
  const auto run = RunCli(Args({}));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("Validation: valid\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Water Circuit (water, 2 kg/s, heat rejection 50 kW, air speed 40 m/s)\n"), std::string::npos)
      << run.out;
  // Elements are numbered from 1 and shown with their kind.
  EXPECT_NE(run.out.find("  1  Engine Block 1 (engine block)\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  2  Radiator (ducted heat exchanger)\n"), std::string::npos) << run.out;
  // Values are right-aligned to two decimals and followed by their unit.
  EXPECT_NE(run.out.find("TOutPrimary              75.00  deg C\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("HeatTransferCoeff         2.00  kW/C.m2\n"), std::string::npos) << run.out;
  // An empty circuit still gets its heading, plus a line saying it has no elements.
  EXPECT_NE(run.out.find("Oil Circuit (oil, 0 kg/s, heat rejection 0 kW, air speed 40 m/s)\n  (no elements)\n"),
            std::string::npos)
      << run.out;
}

// Numbers for people in the readable report: a speed held in single precision reads as
// given; the JSON keeps every digit.
TEST(CliReadable, NumbersReadAsPeopleWriteThem) {
  oxtest::TempDir dir;
  json file = json::parse(oxtest::ReadAll(OX_SOURCE_DIR "/examples/race-car.csy"));
  // 69.4 is held in single precision once read, as the JSON check at the end shows.
  file["values"]["Environment:AIR SPEED MAX"] = 69.4;
  const std::string path = dir.File("race.csy");
  oxtest::WriteAll(path, file.dump(1));
  const auto readable = RunCli({"solve", path, "--data-path", OX_SOURCE_DIR "/data"});
  ASSERT_EQ(readable.status, 0) << readable.err;
  EXPECT_NE(readable.out.find("air speed 27.76 to 69.4 m/s in 6 steps"), std::string::npos) << readable.out;
  EXPECT_NE(readable.out.find("kW, air speed 69.4 m/s)\n"), std::string::npos) << readable.out;
  // No run of zeros from the widened float appears anywhere in the readable report.
  EXPECT_EQ(readable.out.find("0000"), std::string::npos) << readable.out;
  const auto j = json::parse(RunCli({"solve", path, "--data-path", OX_SOURCE_DIR "/data", "--json"}).out);
  EXPECT_EQ(j["circuits"][0]["AirSpeed"].get<double>(), double(69.4f));
}

// --- Failures ---------------------------------------------------------------------------

TEST(CliFailures, FilesThatCannotBeReadExitWithOne) {
  oxtest::TempDir dir;
  oxtest::WriteAll(dir.File("garbage.csy"), "this is not a cooling system file");
  // The file is cut off inside the values object, so it is not valid JSON.
  oxtest::WriteAll(dir.File("truncated.csy"), R"({"format": "keyed-data-file", "version": 1, "values": {)");
  struct Case {
    std::string file, expectedError;
  };
  // A missing file has its own message. The others start with Could not read and the path, and
  // their details follow.
  const std::vector<Case> cases = {
      {dir.File("missing.csy"), "File: " + dir.File("missing.csy") + " not found\n"},
      // A sentence naming the file first; the number and the internal source last.
      {dir.File("garbage.csy"), "Could not read " + dir.File("garbage.csy") + ": "},
      {dir.File("truncated.csy"), "Could not read " + dir.File("truncated.csy") + ": "},
      {dir.path().string(), "Could not read " + dir.path().string() + ": "},
  };
  for (const Case& c : cases) {
    // The empty mode runs without --json, since *mode is false for it.
    for (const char* mode : {"--json", ""}) {
      SCOPED_TRACE(c.file + " " + mode);
      std::vector<std::string> args = {"solve", c.file};
      if (*mode) args.emplace_back(mode);
      const auto run = RunCli(args);
      EXPECT_EQ(run.status, 1);
      // Nothing reaches stdout in either mode, not even JSON.
      EXPECT_EQ(run.out, "");
      EXPECT_NE(run.err.find(c.expectedError), std::string::npos) << run.err;
      // Only files that exist but cannot be read get a Details line.
      if (c.file != dir.File("missing.csy")) {
        EXPECT_NE(run.err.find("\nDetails: error "), std::string::npos) << run.err;
      }
    }
    // validate fails on the same files with the same status.
    const auto validate = RunCli({"validate", c.file});
    EXPECT_EQ(validate.status, 1) << c.file;
  }
}

TEST(CliFailures, MissingMatrixFileIsReportedInMessages) {
  oxtest::TempDir dir;
  const std::string file = dir.File("missing-matrix.csy");
  // Only carMatrix is named; the other fields keep their defaults.
  WriteSmallSystem(dir.path().string(), file, {.carMatrix = "flat"});
  // The rename takes away the only matrix, which both the car and the model use.
  std::filesystem::rename(dir.File("flat.vkq"), dir.File("moved.vkq"));

  // No point can be solved without the matrix: a failed calculation, said per circuit.
  const auto run = RunCli({"solve", file, "--data-path", dir.path().string(), "--json"});
  // Exit 4 marks a failed calculation.
  ASSERT_EQ(run.status, 4) << run.err;
  // 4 of 4 means two speeds by two heats, none of them solved.
  EXPECT_EQ(run.err.rfind("Water Circuit: no solution at 4 of 4 grid points (design point: ", 0), 0u) << run.err;
  const json j = json::parse(run.out);
  EXPECT_NE(j["circuits"][0]["design_point_failure"].get<std::string>().find(": the matrix data cannot be used"),
            std::string::npos);
  // The car matrix and the model matrix are the same missing file: one text, counted twice.
  ASSERT_GE(j["messages"].size(), 1u);
  // message_counts runs beside messages: the one text is counted each time it came.
  EXPECT_EQ(j["message_counts"][0], 2);
  const std::string first = j["messages"][0];
  // The JSON keeps the message's \r\n, while the readable report on stderr shows \n.
  EXPECT_EQ(first.rfind("Error loading " + dir.path().string() + "/flat.vkq file\r\nError was ", 0), 0u) << first;
  EXPECT_EQ(j["valid"], false);
  EXPECT_NE(j["validation"].get<std::string>().find("An error occurred while testing input data for validity"),
            std::string::npos);
  EXPECT_GT(j["beeps"].get<int>(), 0);  // the radiator cannot solve without its tables

  // Readable mode: the same messages and beeps go to stderr, the tables to stdout.
  const auto readable = RunCli({"solve", file, "--data-path", dir.path().string()});
  EXPECT_EQ(readable.status, 4);
  EXPECT_NE(readable.out.find("NO SOLUTION at the design point: "), std::string::npos) << readable.out;
  EXPECT_NE(readable.err.find("Error loading " + dir.path().string() + "/flat.vkq file\nError was "),
            std::string::npos)
      << readable.err;
  EXPECT_NE(readable.err.find(" beep"), std::string::npos) << readable.err;  // counted once at the end
  EXPECT_NE(readable.out.find("Validation: not valid\n"), std::string::npos) << readable.out;
  EXPECT_NE(readable.out.find("Water Circuit ("), std::string::npos);
}

TEST(CliFailures, FailingSweepIsReportedAndResultsStillPrinted) {
  oxtest::TempDir dir;
  const std::string file = dir.File("bad-steps.csy");
  // A negative step count makes the sweep fail.
  WriteSmallSystem(dir.path().string(), file, {.speedSteps = -1});

  const auto run = RunCli({"solve", file, "--data-path", dir.path().string(), "--json"});
  ASSERT_EQ(run.status, 4) << run.err;
  const json j = json::parse(run.out);
  ASSERT_FALSE(j["messages"].empty());
  // The calculation error is the last message.
  EXPECT_EQ(j["messages"].back(), ox::cli::kCalculationError);
  EXPECT_EQ(j["valid"], false);
  const json& elements = j["circuits"][0]["elements"];
  ASSERT_EQ(elements.size(), 2u);
  // Each element still has its design point results, but its range is empty.
  for (const json& element : elements) {
    EXPECT_EQ(element["range"], json::object());
    EXPECT_TRUE(element["results"].contains("TOutPrimary"));
  }

  const auto readable = RunCli({"solve", file, "--data-path", dir.path().string()});
  EXPECT_EQ(readable.status, 4);
  EXPECT_NE(readable.err.find(ox::cli::kCalculationError), std::string::npos) << readable.err;
}

TEST(CliValidate, ExitStatusTellsValidFromInvalid) {
  oxtest::TempDir dir;
  WriteSmallSystem(dir.path().string(), dir.File("valid.csy"));
  // Zero water flow makes the system invalid.
  WriteSmallSystem(dir.path().string(), dir.File("invalid.csy"), {.waterFlow = 0});

  const auto valid = RunCli({"validate", dir.File("valid.csy"), "--data-path", dir.path().string()});
  EXPECT_EQ(valid.status, 0) << valid.err;
  EXPECT_EQ(valid.out, "Validation: valid\n");

  const auto invalid = RunCli({"validate", dir.File("invalid.csy"), "--data-path", dir.path().string()});
  // validate exits 3 for an invalid system and lists the reason under the circuit it belongs to.
  EXPECT_EQ(invalid.status, 3) << invalid.err;
  EXPECT_EQ(invalid.out.rfind("Validation: not valid\n  Water Circuit: \n  Coolant flow rate is 0 kg/s: without coolant flow no point of the range has a solution\n", 0),
            0u)
      << invalid.out;

  // solve still solves an invalid system; without coolant flow no point has a solution,
  // which makes the run a failed calculation (it used to exit 0 with every point failed).
  const auto solve = RunCli({"solve", dir.File("invalid.csy"), "--data-path", dir.path().string(), "--json"});
  // solve still runs, exits 4 and names the lack of coolant flow on stderr.
  EXPECT_EQ(solve.status, 4);
  EXPECT_EQ(json::parse(solve.out)["valid"], false);
  EXPECT_NE(solve.err.find("Water Circuit: no solution at "), std::string::npos) << solve.err;
  EXPECT_NE(solve.err.find("no coolant flow"), std::string::npos) << solve.err;
}

// --- Command line ------------------------------------------------------------------------

TEST(CliUsage, BadCommandLinesExitWithTwoAndShowTheUsage) {
  struct Case {
    std::vector<std::string> args;
    std::string reason;
  };
  // Each value must be wholly a number: trailing text, nan, an empty value after = and zero are
  // all refused.
  const std::vector<Case> cases = {
      {{}, "no command given"},
      {{"run", "a.csy"}, "unknown command \"run\""},
      {{"solve"}, "no cooling system file given"},
      {{"solve", "a.csy", "b.csy"}, "more than one file given"},
      {{"solve", "a.csy", "--verbose"}, "unknown option --verbose"},
      {{"solve", "a.csy", "--data-path"}, "--data-path needs a value"},
      {{"solve", "a.csy", "--cp-water", "abc"}, "--cp-water needs a number, not \"abc\""},
      {{"solve", "a.csy", "--cp-oil", "2.1x"}, "--cp-oil needs a number, not \"2.1x\""},
      {{"solve", "a.csy", "--cp-air", "nan"}, "--cp-air needs a number, not \"nan\""},
      {{"solve", "a.csy", "--cp-air=", "--json"}, "--cp-air needs a number, not \"\""},
      {{"solve", "a.csy", "--cp-water", "0"}, "--cp-water must be greater than 0"},
      {{"solve", "a.csy", "--json=yes"}, "--json takes no value"},
      {{"validate", "a.csy", "--json"}, "--json is an option of solve and check only"},
      {{"validate", "a.csy", "--cp-oil", "2"}, "--cp-oil is an option of solve and check only"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    std::ostringstream out, err;
    // Run in this process returns kExitUsage, which the separate process shows as status 2 below.
    // stderr gets the program name, the reason, a blank line and the usage.
    EXPECT_EQ(ox::cli::Run(c.args, out, err), ox::cli::kExitUsage);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "oxtavel-cli: " + c.reason + "\n\n" + ox::cli::UsageText());
  }
}

TEST(CliUsage, ProcessExitStatusAndHelp) {
  const auto bad = RunCli({"solve", "a.csy", "--cp-water", "warm"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_NE(bad.err.find("Usage:\n"), std::string::npos);

  // Both help forms print the usage on stdout and exit 0.
  for (const char* help : {"--help", "-h"}) {
    const auto run = RunCli({help});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, ox::cli::UsageText());
    EXPECT_EQ(run.err, "");
  }
  // Help wins over anything else on the line.
  const auto run = RunCli({"validate", "--help", "--json"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, ox::cli::UsageText());
}

// A run inside another program leaves that program's services and options as they were.
TEST(CliUsage, RunRestoresPlatformAndOptions) {
  oxtest::TempDir dir;
  WriteSmallSystem(dir.path().string(), dir.File("small.csy"));
  // Options set before the run must survive it, even though the run sets its own data path and a
  // water capacity of 4.5.
  ox::Options().CpWater = 3.9;
  const std::string dataPath = ox::Options().DataPath;
  std::ostringstream out, err;
  EXPECT_EQ(ox::cli::Run({"solve", dir.File("small.csy"), "--data-path", dir.path().string(), "--cp-water", "4.5"},
                         out, err),
            0);
  // After the run the platform is the test's fake again, and the fake has received no messages.
  EXPECT_EQ(&ox::Platform(), &oxtest::Fake());
  EXPECT_TRUE(oxtest::Fake().messages.empty());
  EXPECT_EQ(ox::Options().CpWater, 3.9);
  EXPECT_EQ(ox::Options().DataPath, dataPath);
}

}  // namespace
