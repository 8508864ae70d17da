// The results CSV of "solve --csv" read back with a CSV reader, against the JSON of
// "solve --json": every grid point of every channel once, at the same axes and values;
// and the JSON's names and axes beside the fields it always had.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "cli/results_export.h"
#include "cli_run.h"

namespace {

using json = nlohmann::ordered_json;  // keys in the order written

// RFC 4180: fields separated by commas, quoted fields may hold commas, doubled quotes
// and line breaks.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false, any = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(field);
      field.clear();
    } else if (c == '\n') {
      row.push_back(field);
      rows.push_back(row);
      row.clear();
      field.clear();
      any = false;
      continue;
    } else {
      field += c;
    }
    any = true;
  }
  if (any) {
    row.push_back(field);
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> RaceCar(const std::string& mode) {
  return {"solve", OX_SOURCE_DIR "/examples/race-car.csy", "--data-path", OX_SOURCE_DIR "/data", mode};
}

TEST(ResultsCsv, EveryPointOfEveryChannelOnceWithTheJsonsAxesAndValues) {
  const oxtest::CliResult csvRun = oxtest::RunCli(RaceCar("--csv"));
  const oxtest::CliResult jsonRun = oxtest::RunCli(RaceCar("--json"));
  ASSERT_EQ(csvRun.status, 0) << csvRun.err;
  ASSERT_EQ(jsonRun.status, 0) << jsonRun.err;
  const json j = json::parse(jsonRun.out);
  const auto rows = ReadCsv(csvRun.out);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0], (std::vector<std::string>{"circuit", "element", "channel_key", "channel_name", "unit",
                                               "air_speed_m_s", "heat_rejection_kW", "value", "extrapolated",
                                               "no_solution"}));

  // (circuit, element, channel, speed index, heat index) -> row
  using Point = std::tuple<std::string, std::string, std::string, std::size_t, std::size_t>;
  std::map<Point, std::vector<std::string>> read;
  std::size_t expected = 0;
  for (const json& circuit : j["circuits"]) {
    const std::vector<double> speeds = circuit["air_speeds"], heats = circuit["heat_rejections"];
    ASSERT_FALSE(speeds.empty());
    std::map<double, std::size_t> speedIndex, heatIndex;
    for (std::size_t i = 0; i < speeds.size(); ++i) speedIndex[speeds[i]] = i;
    for (std::size_t k = 0; k < heats.size(); ++k) heatIndex[heats[k]] = k;
    for (std::size_t r = 1; r < rows.size(); ++r) {
      const auto& row = rows[r];
      ASSERT_EQ(row.size(), 10u) << r;
      if (row[0] != circuit["name"]) continue;
      const double speed = std::strtod(row[5].c_str(), nullptr), heat = std::strtod(row[6].c_str(), nullptr);
      ASSERT_TRUE(speedIndex.count(speed)) << row[5];
      ASSERT_TRUE(heatIndex.count(heat)) << row[6];
      const Point p{row[0], row[1], row[2], speedIndex[speed], heatIndex[heat]};
      EXPECT_TRUE(read.emplace(p, row).second) << "twice: " << row[1] << " " << row[2];
    }
    for (const json& element : circuit["elements"]) {
      for (const json& channel : element["channels"]) {
        SCOPED_TRACE(element["name"].get<std::string>() + " " + channel["key"].get<std::string>());
        const json& grid = element["range"][std::to_string(channel["number"].get<int>())];
        ASSERT_EQ(grid.size(), speeds.size());
        for (std::size_t i = 0; i < speeds.size(); ++i)
          for (std::size_t k = 0; k < heats.size(); ++k) {
            ++expected;
            const auto found = read.find(Point{circuit["name"], element["name"], channel["key"], i, k});
            ASSERT_NE(found, read.end()) << i << " " << k;
            const auto& row = found->second;
            EXPECT_EQ(row[3], channel["display_name"]);
            EXPECT_EQ(row[4], channel["units"]);
            EXPECT_EQ(std::strtod(row[7].c_str(), nullptr), grid[i][k].get<double>());
            EXPECT_EQ(row[9], circuit["range_failed"][i][k].get<bool>() ? "true" : "false");
          }
      }
    }
  }
  EXPECT_EQ(read.size(), expected);
  EXPECT_EQ(rows.size(), expected + 1);  // nothing besides the header and the points
  // The race car: 7 x 6 points; water: engine 1 + two radiators 8 each; oil: engine 1,
  // cooler 8, intercooler 4.
  EXPECT_EQ(expected, 42u * (17 + 13));
}

TEST(ResultsJson, NamesAndAxesJoinTheFieldsThatWereThere) {
  const oxtest::CliResult run = oxtest::RunCli(RaceCar("--json"));
  ASSERT_EQ(run.status, 0) << run.err;
  const json j = json::parse(run.out);
  const json& water = j["circuits"][0];
  std::vector<std::string> keys;
  for (const auto& item : water.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"index", "key", "name", "HeatRejection", "AirSpeed", "MassFlowPrimary",
                                            "CoolantType", "range_failed", "failed_points", "design_point_failure",
                                            "extrapolated_loop", "coolant_limit", "range_extrapolated_loop", "elements", "air_speeds",
                                            "heat_rejections"}));
  // The race car sweeps 6 speed steps up to the maximum and 5 heat steps up to the
  // circuit's heat rejection.
  ASSERT_EQ(water["air_speeds"].size(), 7u);
  ASSERT_EQ(water["heat_rejections"].size(), 6u);
  EXPECT_EQ(water["air_speeds"].back().get<double>(), static_cast<double>(static_cast<float>(j["environment"]["AirSpeedMax"].get<double>())));
  EXPECT_EQ(water["heat_rejections"].back().get<double>(), static_cast<double>(static_cast<float>(water["HeatRejection"].get<double>())));

  const json& radiator = water["elements"][1];
  keys.clear();
  for (const auto& item : radiator.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"position", "key", "name", "type", "results", "range", "extrapolated",
                                            "range_extrapolated", "channels"}));
  EXPECT_EQ(radiator["name"], "Left Radiator");
  ASSERT_EQ(radiator["channels"].size(), 8u);
  EXPECT_EQ(radiator["channels"][1],
            json::parse(R"({"key": "TOutAir", "long_name": "TOutAir", "display_name": "Air out", "units": "deg C", "number": 3})"));
  const json& intercooler = j["circuits"][1]["elements"][2];
  EXPECT_EQ(intercooler["channels"][1]["display_name"], "Fluid out");
}

TEST(ResultsCsv, FieldsWithCommasQuotesOrBreaksAreQuoted) {
  EXPECT_EQ(ox::cli::CsvField("Left Radiator"), "Left Radiator");
  EXPECT_EQ(ox::cli::CsvField("Radiator, left"), "\"Radiator, left\"");
  EXPECT_EQ(ox::cli::CsvField("the \"big\" one"), "\"the \"\"big\"\" one\"");
  EXPECT_EQ(ox::cli::CsvField("two\nlines"), "\"two\nlines\"");
}

}  // namespace
