// oxtavel-cli seek and study, run as a separate process: parameters and outputs by name,
// goal seek against a direct solution, studies against direct solutions, slices merged.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "changed_copy.h"
#include "cli_run.h"
#include "support/temp_dir.h"

namespace {

using json = nlohmann::json;

const std::string kExample = OX_SOURCE_DIR "/examples/race-car-limits.csy";
const std::string kData = OX_SOURCE_DIR "/data";
const std::string kWidth = "Water Circuit/Left Radiator/MatrixWidth";
const std::string kHottest = "Water Circuit/hottest_coolant";

// The example with some of its keys changed.
std::string Changed(const oxtest::TempDir& dir, const std::string& name, const std::map<std::string, json>& changes) {
  return oxtest::ChangedCopy(kExample, dir, name, changes);
}

oxtest::CliResult Cli(std::vector<std::string> args) {
  args.push_back("--data-path");
  args.push_back(kData);
  return oxtest::RunCli(args);
}

// A circuit's or an element's entry of "solve --json" by name.
const json& Named(const json& list, const std::string& name) {
  for (const json& item : list)
    if (item["name"] == name) return item;
  throw std::runtime_error("no " + name);
}

// The design-point value of a channel (by its slot) in "solve --json".
double DesignValue(const json& solved, const std::string& circuit, const std::string& element, int slot) {
  const json& grid = Named(Named(solved["circuits"], circuit)["elements"], element)["range"][std::to_string(slot)];
  return grid.back().back().get<double>();
}

TEST(StudyList, NamesEveryNumericInputOfEveryElementKindAndNoOtherNumber) {
  // Every numeric key of every block of the file is either a parameter or a value that is
  // no input of its own (set by the circuit, a type code): a new numeric input left out of
  // the catalogue fails here. The water circuit's engine block is made a plain heat
  // source, whose heat is its own.
  oxtest::TempDir dir;
  const std::string file =
      Changed(dir, "all-kinds.csy", {{"Water Circuit:Engine Block 1:IS ENGINE", false}});
  const std::map<std::string, std::string> property = {
      {"AIR SPEED MAX", "AirSpeedMax"},
      {"AIR SPEED MIN PC", "AirSpeedMinPC"},
      {"AIR TEMPERATURE", "AirTemperature"},
      {"HEAT REJECTION MIN PC", "HeatRejectionMinPC"},
      {"RANGE HEAT STEPS", "RangeHeatSteps"},
      {"RANGE SPEED STEPS", "RangeSpeedSteps"},
      {"AIR SPEED", "AirSpeed"},  // an operating point's; a circuit's is pushed (below)
      {"HEAT REJECTION PC", "HeatRejectionPC"},
      {"HEAT REJECTION", "HeatRejection"},
      {"MASS FLOW PRIME", "MassFlowPrimary"},  // a circuit's; an element's is pushed
      {"COOLANT LIMIT", "CoolantLimit"},
      {"HEAT SUPPLIED", "HeatRejection"},
      {"ANGLE", "Angle"},
      {"MATRIX HEIGHT", "MatrixHeight"},
      {"MATRIX WIDTH", "MatrixWidth"},
      {"MODEL AIR SPEED", "ModelAirSpeed"},
      {"MODEL AIR TEMPERATURE", "ModelAirTemperature"},
      {"MODEL PRESSURE BACK", "ModelPressureBack"},
      {"MODEL PRESSURE FRONT", "ModelPressureFront"},
      {"MODEL PRESSURE FRONT BLANKED", "ModelPressureFrontBlanked"},
      {"MASS FLOW RATE SECOND", "MassFlowSecondary"},
  };
  // Numbers in the file that are not inputs: type codes, what the circuit pushes into its
  // elements, the engine block's share of its circuit's heat, channel display ranges.
  const std::set<std::string> notInputs = {"COOLANT TYPE", "COOLANT TYPE PRIME", "COOLANT TYPE SECOND",
                                           "T IN", "T IN COLD", "T IN HOT", "AIRSPEED",
                                           "MASS FLOW RATE PRIME"};

  const auto r = Cli({"study", file, "--list", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::map<std::string, double> listed;
  for (const json& p : json::parse(r.out)) listed[p["name"]] = p["value"].get<double>();

  const json values = json::parse(oxtest::ReadAll(file))["values"];
  std::map<std::string, std::string> names;  // section -> path in the list
  for (const auto& [key, value] : values.items())
    if (key.size() > 5 && key.substr(key.size() - 5) == ":NAME" && value.is_string())
      names[key.substr(0, key.size() - 5)] = value.get<std::string>();
  std::set<std::string> covered;
  int inputs = 0;
  for (const auto& [key, value] : values.items()) {
    if (!value.is_number() || key.find(":CHANNEL ") != std::string::npos) continue;
    const auto colon = key.rfind(':');
    const std::string section = key.substr(0, colon), tag = key.substr(colon + 1);
    if (notInputs.count(tag)) continue;
    const bool engine = values.value(section + ":IS ENGINE", false);
    if (tag == "HEAT SUPPLIED" && engine) continue;  // the circuit's heat, shared
    if (tag == "AIR SPEED" && section.find("OPERATING POINT") == std::string::npos) continue;  // pushed
    if (tag == "MASS FLOW PRIME" && section.find(':') != std::string::npos) continue;           // pushed
    ASSERT_TRUE(property.count(tag)) << key << " is a number of the file that is neither listed nor known as no input";
    // The path: the names of the item, the element and the operating point.
    std::string path;
    std::string at;
    for (std::size_t from = 0; from <= section.size();) {
      const auto next = std::min(section.find(':', from), section.size());
      at += (at.empty() ? "" : ":") + section.substr(from, next - from);
      path += (path.empty() ? "" : "/") + (names.count(at) ? names[at] : section.substr(from, next - from));
      from = next + 1;
    }
    path += "/" + property.at(tag);
    ++inputs;
    ASSERT_TRUE(listed.count(path)) << path << " (" << key << ") is not listed";
    EXPECT_EQ(listed[path], value.get<double>()) << path;
    covered.insert(path);
  }
  EXPECT_EQ(covered.size(), listed.size()) << "the list names parameters the file has no key for";
  EXPECT_GT(inputs, 30);
  // Each kind is there: a plain heat source, both exchangers, an operating point.
  for (const char* path : {"Water Circuit/Engine/HeatRejection", "Water Circuit/Left Radiator/ModelPressureBack",
                                  "Oil Circuit/Intercooler/MassFlowSecondary",
                                  "Environment/Top speed on a 35 deg C day/AirTemperature"})
    EXPECT_TRUE(listed.count(path)) << path;
  EXPECT_FALSE(listed.count("Oil Circuit/Engine/HeatRejection")) << "an engine block's heat is its circuit's";

  const auto text = Cli({"study", file, "--list"});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("Water Circuit/Left Radiator/MatrixWidth = 0.4 m\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Environment/RangeSpeedSteps = 6\n"), std::string::npos) << text.out;
}

TEST(StudyList, NameWithSlashIsEscapedAndFound) {
  oxtest::TempDir dir;
  const std::string file = Changed(dir, "slash.csy", {{"Water Circuit:Duct 1:NAME", "Inlet/Outlet \\ top@1"}});
  const std::string escaped = "Water Circuit/Inlet\\/Outlet \\\\ top\\@1";
  const auto list = Cli({"study", file, "--list"});
  ASSERT_EQ(list.status, 0) << list.err;
  EXPECT_NE(list.out.find(escaped + "/MatrixWidth = 0.4 m\n"), std::string::npos) << list.out;

  const auto study = Cli({"study", file, "--vary", escaped + "/MatrixWidth=0.3:0.5:1", "--output",
                          escaped + "/TOutPrimary", "--output", escaped + "/TOutPrimary@worst", "--json"});
  ASSERT_EQ(study.status, 0) << study.err;
  const json j = json::parse(study.out);
  EXPECT_EQ(j["parameters"][0]["name"], escaped + "/MatrixWidth");
  EXPECT_EQ(j["parameters"][0]["unit"], "m");
  for (const json& v : j["variants"]) {
    EXPECT_TRUE(v["outputs"][escaped + "/TOutPrimary"].is_number()) << v;
    EXPECT_GE(v["outputs"][escaped + "/TOutPrimary@worst"].get<double>(),
              v["outputs"][escaped + "/TOutPrimary"].get<double>());
  }
  // Unescaped, the "/" parts the name: no such element.
  const auto wrong = Cli({"study", file, "--vary", "Water Circuit/Inlet/Outlet \\\\ top\\@1/MatrixWidth=0.3:0.5:1"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_NE(wrong.err.find("no parameter"), std::string::npos) << wrong.err;
}

TEST(Seek, FindsTheWidthWhoseOutputADirectSolutionGives) {
  oxtest::TempDir dir;
  // The hottest coolant at a width of 0.45 m, solved directly from a file.
  const std::string wide = Changed(dir, "wide.csy", {{"Water Circuit:Duct 1:MATRIX WIDTH", 0.45}});
  const auto direct = Cli({"solve", wide, "--json"});
  ASSERT_EQ(direct.status, 0) << direct.err;
  const double hottest = Named(json::parse(direct.out)["circuits"], "Water Circuit")["summary"]["hottest_coolant"];

  const std::string written = dir.File("sized.csy");
  const auto r = Cli({"seek", kExample, "--param", kWidth, "--output", kHottest, "--target", std::to_string(hottest),
                      "--range", "0.3:0.6", "--write", written, "--json"});
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  const json j = json::parse(r.out);
  EXPECT_TRUE(j["found"].get<bool>());
  EXPECT_NEAR(j["value"].get<double>(), 0.45, 1e-4);
  EXPECT_NEAR(j["reached"].get<double>(), hottest, 1e-4);
  EXPECT_LT(j["solves"].get<int>(), 20);

  // The file written with the value found solves to the output reached.
  const auto again = Cli({"solve", written, "--json"});
  ASSERT_EQ(again.status, 0) << again.err;
  const json solved = json::parse(again.out);
  EXPECT_EQ(Named(solved["circuits"], "Water Circuit")["summary"]["hottest_coolant"].get<double>(),
            j["reached"].get<double>());
  EXPECT_EQ(Named(Named(solved["circuits"], "Water Circuit")["elements"], "Left Radiator")["results"].is_object(), true);

  const auto text = Cli({"seek", kExample, "--param", kWidth, "--output", kHottest, "--target", "104"});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out.rfind(kWidth + " = 0.", 0), 0u) << text.out;
  EXPECT_NE(text.out.find("\n" + kHottest + " = 10"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find(" deg C (target 104 deg C)\n"), std::string::npos) << text.out;
}

// The file written keeps what the seek did not change, the engines' channel ranges among
// them (the road car sets them).
TEST(Seek, TheFileWrittenKeepsEveryChannelRange) {
  oxtest::TempDir dir;
  const std::string roadCar = OX_SOURCE_DIR "/examples/road-car.csy";
  const std::string param = "Water Circuit/MassFlowPrimary";
  const std::string lower = oxtest::ChangedCopy(roadCar, dir, "lower.csy", {{"Water Circuit:MASS FLOW PRIME", 1.8}});
  const auto direct = Cli({"solve", lower, "--json"});
  ASSERT_EQ(direct.status, 0) << direct.err;
  const double hottest = Named(json::parse(direct.out)["circuits"], "Water Circuit")["summary"]["hottest_coolant"];
  const std::string written = dir.File("written.csy");
  const auto r = Cli({"seek", roadCar, "--param", param, "--output", kHottest, "--target", std::to_string(hottest),
                      "--range", "1.5:2.5", "--write", written});
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  std::ifstream shipped(roadCar), out(written);
  const json before = json::parse(shipped)["values"], after = json::parse(out)["values"];
  int ranges = 0;
  for (const auto& [key, value] : before.items())
    if (key.find(":CHANNEL ") != std::string::npos) {
      ++ranges;
      ASSERT_TRUE(after.contains(key)) << key;
      EXPECT_EQ(after[key], value) << key;
    }
  EXPECT_GT(ranges, 0);
}

TEST(Seek, RefusesATargetOutsideTheRangeWithTheOutputAtBothEnds) {
  const auto r = Cli({"seek", kExample, "--param", kWidth, "--output", kHottest, "--target", "40", "--range",
                      "0.3:0.6"});
  EXPECT_EQ(r.status, 6) << r.err;
  EXPECT_NE(r.out.find("cannot be reached"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("at 0.3 m: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("at 0.6 m: "), std::string::npos) << r.out;

  const auto j = Cli({"seek", kExample, "--param", kWidth, "--output", kHottest, "--target", "40", "--range",
                      "0.3:0.6", "--json"});
  EXPECT_EQ(j.status, 6);
  const json o = json::parse(j.out);
  EXPECT_FALSE(o["found"].get<bool>());
  EXPECT_TRUE(o["value"].is_null());
  // A wider matrix runs cooler.
  EXPECT_GT(o["at_from"].get<double>(), o["at_to"].get<double>());
  EXPECT_GT(o["at_to"].get<double>(), 40);
}

// Fans that run below a switch speed: the road car's worst water temperature drops by a
// step where the switch speed passes the grid row at 15 m/s, and no switch speed gives 130.
TEST(Seek, SaysWhereTheOutputJumpsAcrossTheTargetAndWritesNothing) {
  oxtest::TempDir dir;
  const std::string written = dir.File("switched.csy");
  const std::vector<std::string> args = {"seek", OX_SOURCE_DIR "/examples/road-car.csy", "--param",
                                         "Oil Circuit/Oil Cooler/FanSwitchSpeed", "--output",
                                         "Water Circuit/hottest_coolant@worst", "--target", "130", "--write", written};
  const auto r = Cli(args);
  EXPECT_EQ(r.status, 6) << r.err;
  EXPECT_EQ(r.out.rfind("The target cannot be reached: Water Circuit/hottest_coolant@worst jumps across 130 deg C "
                        "near Oil Circuit/Oil Cooler/FanSwitchSpeed = 15 m/s, from 149.",
                        0),
            0u)
      << r.out;
  EXPECT_NE(r.out.find("\n  at 7.5 m/s: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n  at 30 m/s: "), std::string::npos) << r.out;
  EXPECT_FALSE(std::ifstream(written).good());

  std::vector<std::string> machine = args;
  machine.push_back("--json");
  const auto j = Cli(machine);
  EXPECT_EQ(j.status, 6) << j.err;
  const json o = json::parse(j.out);
  EXPECT_FALSE(o["found"].get<bool>());
  EXPECT_TRUE(o["value"].is_null());
  EXPECT_TRUE(o["reached"].is_null());
  EXPECT_NEAR(o["jump"]["near"].get<double>(), 15, 1e-6);
  EXPECT_GT(o["jump"]["before"].get<double>(), 130);
  EXPECT_LT(o["jump"]["after"].get<double>(), 130);
  EXPECT_FALSE(std::ifstream(written).good());
}

TEST(Seek, RefusesNamesTheFileDoesNotHave) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const std::vector<Case> cases = {
      {{"--param", "Water Circuit/Left Radiator/Colour", "--output", kHottest}, "no parameter"},
      {{"--param", kWidth, "--output", "Water Circuit/Left Radiator/Nothing"}, "has no channel"},
      {{"--param", kWidth, "--output", "Water Circuit/hottest_coolant@No such day"}, "no operating point"},
      {{"--param", kWidth, "--output", "Water Circuit/drag@worst"}, "design point only"},
      {{"--param", kWidth, "--output", "Pump Circuit/margin"}, "no circuit"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"seek", kExample, "--target", "100"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = Cli(args);
    EXPECT_EQ(r.status, 2) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

TEST(Study, EachVariantIsTheDirectSolutionOfTheFileWithItsValues) {
  oxtest::TempDir dir;
  const std::vector<std::string> outputs = {
      "Water Circuit/Left Radiator/TOutPrimary", "Water Circuit/Right Radiator/Drag",
      "Oil Circuit/Intercooler/TOutSecondary", kHottest, "Water Circuit/margin", "Water Circuit/ambient_limit"};
  std::vector<std::string> args = {"study", kExample, "--vary", kWidth + "=0.3:0.5:2", "--vary",
                                   "Environment/AirTemperature=20:30:1", "--json"};
  for (const std::string& o : outputs) args.insert(args.end(), {"--output", o});
  const auto r = Cli(args);
  ASSERT_EQ(r.status, 0) << r.err;
  const json study = json::parse(r.out);
  ASSERT_EQ(study["variants"].size(), 6u);
  EXPECT_EQ(study["parameters"][0]["values"], json({0.3, 0.4, 0.5}));
  EXPECT_EQ(study["parameters"][1]["unit"], "deg C");

  for (std::size_t index : {0u, 3u, 5u}) {
    const json& v = study["variants"][index];
    EXPECT_EQ(v["index"], index);
    // The first parameter varies slowest.
    const double width = v["parameters"][kWidth], air = v["parameters"]["Environment/AirTemperature"];
    EXPECT_EQ(width, study["parameters"][0]["values"][index / 2]);
    EXPECT_EQ(air, study["parameters"][1]["values"][index % 2]);
    EXPECT_FALSE(v["failed"].get<bool>());

    const std::string file = Changed(dir, "variant.csy", {{"Water Circuit:Duct 1:MATRIX WIDTH", width},
                                                          {"Environment:AIR TEMPERATURE", air}});
    const auto direct = Cli({"solve", file, "--json"});
    ASSERT_EQ(direct.status, 0) << direct.err;
    const json s = json::parse(direct.out);
    const json& summary = Named(s["circuits"], "Water Circuit")["summary"];
    const json& o = v["outputs"];
    EXPECT_EQ(o[outputs[0]].get<double>(), DesignValue(s, "Water Circuit", "Left Radiator", 2));
    EXPECT_EQ(o[outputs[1]].get<double>(), DesignValue(s, "Water Circuit", "Right Radiator", 7));
    EXPECT_EQ(o[outputs[2]].get<double>(), DesignValue(s, "Oil Circuit", "Intercooler", 3));
    EXPECT_EQ(o[kHottest].get<double>(), summary["hottest_coolant"].get<double>());
    EXPECT_EQ(o["Water Circuit/margin"].get<double>(), summary["margin"].get<double>());
    EXPECT_EQ(o["Water Circuit/ambient_limit"].get<double>(), summary["ambient_limit"].get<double>());
  }
}

TEST(Study, SameOnOneThreadAndManyAndInSlicesMerged) {
  oxtest::TempDir dir;
  const std::vector<std::string> study = {"study", kExample, "--vary", kWidth + "=0.3:0.5:3", "--vary",
                                          "Water Circuit/MassFlowPrimary=2:4:2"};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> args = study;
    args.insert(args.end(), more.begin(), more.end());
    return Cli(args);
  };
  const auto one = with({"--json", "--threads", "1"});
  ASSERT_EQ(one.status, 0) << one.err;
  const auto many = with({"--json", "--threads", "3"});
  ASSERT_EQ(many.status, 0) << many.err;
  EXPECT_EQ(one.out, many.out);
  // Without --output: every element channel and circuit figure at the design point.
  const json all = json::parse(one.out);
  EXPECT_EQ(all["variants"].size(), 12u);
  EXPECT_TRUE(all["variants"][0]["outputs"].contains("Oil Circuit/Oil Cooler/VRatio"));
  EXPECT_TRUE(all["variants"][0]["outputs"].contains("Oil Circuit/holding_speed_full_heat"));

  std::vector<std::string> parts;
  for (int k = 0; k < 5; ++k) {  // more slices than a row of variants, fewer than all
    const auto slice = with({"--slice", std::to_string(k) + "/5"});
    ASSERT_EQ(slice.status, 0) << slice.err;
    parts.push_back(dir.File("part" + std::to_string(k) + ".jsonl"));
    std::ofstream(parts.back()) << slice.out;
  }
  std::vector<std::string> merge = {"study", "--merge", parts[3], parts[0], parts[4], parts[1], parts[2]};
  const auto merged = oxtest::RunCli(merge);
  ASSERT_EQ(merged.status, 0) << merged.err;
  EXPECT_EQ(merged.out, one.out);

  // A missing or repeated part is refused.
  const auto missing = oxtest::RunCli({"study", "--merge", parts[0], parts[1], parts[2], parts[3]});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("missing"), std::string::npos) << missing.err;
  const auto twice = oxtest::RunCli({"study", "--merge", parts[0], parts[0], parts[1], parts[2], parts[3], parts[4]});
  EXPECT_EQ(twice.status, 1);
  EXPECT_NE(twice.err.find("twice"), std::string::npos) << twice.err;

  // The long CSV: a line per variant and quantity.
  const auto csv = with({"--csv", "--output", kHottest});
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out.rfind("variant,failed,kind,name,value,unit\n0,false,parameter,", 0), 0u) << csv.out;
  EXPECT_NE(csv.out.find("\n11,false,output,Water Circuit/hottest_coolant,"), std::string::npos) << csv.out;
}

TEST(Study, RefusesABadCommandLine) {
  const std::vector<std::vector<std::string>> cases = {
      {"study", kExample},
      {"study", kExample, "--vary", kWidth + "=0.3:0.5"},
      {"study", kExample, "--vary", kWidth + "=0.3:0.5:-1"},
      {"study", kExample, "--vary", kWidth + "=0.3:0.5:2", "--slice", "5/5"},
      {"study", kExample, "--vary", kWidth + "=0.3:0.5:2", "--json", "--csv"},
      {"study", "--merge"},
      {"study", kExample, "--vary", kWidth + "=0.3:0.5:2", "--vary", kWidth + "=0.3:0.5:2"},
      {"study", kExample, "--vary", kWidth + "=0.3:0.5:2", "--output", kHottest, "--output", kHottest},
      {"seek", kExample, "--param", kWidth, "--output", kHottest},
      {"seek", kExample, "--param", kWidth, "--output", kHottest, "--target", "100", "--range", "0.3"},
  };
  for (const auto& args : cases) {
    const auto r = oxtest::RunCli(args);
    EXPECT_EQ(r.status, 2) << args.back();
    EXPECT_TRUE(r.err.find("Usage:") != std::string::npos || r.err.find("twice") != std::string::npos) << r.err;
  }
}

}  // namespace
