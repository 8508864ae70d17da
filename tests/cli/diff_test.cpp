// oxtavel-cli diff: two solved files side by side, element by element.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>
#include <string>

#include "changed_copy.h"
#include "cli_run.h"
#include "support/temp_dir.h"

namespace {

using json = nlohmann::json;

// The example every test diffs against, either with itself or with an altered copy.
const std::string kExample = OX_SOURCE_DIR "/examples/race-car-limits.csy";
const std::string kData = OX_SOURCE_DIR "/data";

// The example with some of its keys changed.
std::string Changed(const oxtest::TempDir& dir, const std::string& name, const std::map<std::string, json>& changes) {
  // Keys take the form "<circuit>:<element>:<field>", and the copy is written as name inside dir.
  return oxtest::ChangedCopy(kExample, dir, name, changes);
}

// Runs diff in JSON mode and parses stdout; a nonzero exit is recorded as a failure, but parsing
// still goes ahead.
json Diff(const std::string& a, const std::string& b) {
  const auto r = oxtest::RunCli({"diff", a, b, "--json", "--data-path", kData});
  EXPECT_EQ(r.status, 0) << r.err;
  return json::parse(r.out);
}

// Returns the first array entry whose "name" matches, and throws if none does, so the test stops
// instead of reading a missing entry.
const json& Named(const json& list, const std::string& name) {
  for (const json& item : list)
    if (item["name"] == name) return item;
  throw std::runtime_error("no " + name);
}

TEST(Diff, AFileWithItselfDiffersNowhere) {
  const json d = Diff(kExample, kExample);
  int channels = 0;
  for (const json& c : d["circuits"]) {
    EXPECT_TRUE(c["axes_agree"].get<bool>());
    for (const json& e : c["elements"])
      for (const auto& [key, ch] : e["channels"].items()) {
        ++channels;
        EXPECT_EQ(ch["a"], ch["b"]) << key;
        EXPECT_EQ(ch["difference"].get<double>(), 0.0) << key;
        EXPECT_EQ(ch["max_abs_difference"].get<double>(), 0.0) << key;
      }
  }
  // The total number of channels over all the example's elements; adding or dropping a compared
  // channel changes this count.
  EXPECT_EQ(channels, 1 + 8 + 8 + 1 + 8 + 4);
  EXPECT_TRUE(d["only_in_a"].empty());
  EXPECT_TRUE(d["only_in_b"].empty());
}

TEST(Diff, ShowsBMinusAAndNamesElementsOfOneFileOnly) {
  oxtest::TempDir dir;
  const std::string wide = Changed(dir, "wide.csy", {{"Water Circuit:Duct 1:MATRIX WIDTH", 0.5},
                                                     {"Oil Circuit:Duct 1:NAME", "Big Oil Cooler"}});
  const json d = Diff(kExample, wide);
  const json& radiator = Named(Named(d["circuits"], "Water Circuit")["elements"], "Left Radiator")["channels"];
  const json& t = radiator["TOutPrimary"];
  EXPECT_EQ(t["unit"], "deg C");
  EXPECT_LT(t["difference"].get<double>(), 0) << "a wider radiator runs cooler";
  // Exact equality: difference is b minus a itself, with no rounding of its own.
  EXPECT_EQ(t["difference"].get<double>(), t["b"].get<double>() - t["a"].get<double>());
  // The grids share axes here, so the largest difference over them is at least the design point's
  // magnitude, which is -difference since difference is negative.
  EXPECT_GE(t["max_abs_difference"].get<double>(), -t["difference"].get<double>());
  // A renamed element counts as a different one, listed as "<circuit>/<element>": under its old
  // name in A only and its new name in B only.
  EXPECT_EQ(d["only_in_a"], json({"Oil Circuit/Oil Cooler"}));
  EXPECT_EQ(d["only_in_b"], json({"Oil Circuit/Big Oil Cooler"}));

  // Grids over other speeds: the design point is compared, the grids are not.
  const std::string finer = Changed(dir, "finer.csy", {{"Environment:RANGE SPEED STEPS", 3}});
  const json f = Diff(kExample, finer);
  const json& same = Named(Named(f["circuits"], "Water Circuit")["elements"], "Left Radiator")["channels"]["TOutPrimary"];
  EXPECT_FALSE(Named(f["circuits"], "Water Circuit")["axes_agree"].get<bool>());
  // When the axes disagree the grids are not compared, so there is no maximum and the field is
  // null.
  EXPECT_TRUE(same["max_abs_difference"].is_null());
  EXPECT_NEAR(same["difference"].get<double>(), 0.0, 1e-6);

  const auto text = oxtest::RunCli({"diff", kExample, wide, "--data-path", kData});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("Only in B: Oil Circuit/Big Oil Cooler\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("    TOutPrimary: A "), std::string::npos) << text.out;
  // Diff with only one file exits with status 2.
  EXPECT_EQ(oxtest::RunCli({"diff", kExample}).status, 2);
}

}  // namespace
