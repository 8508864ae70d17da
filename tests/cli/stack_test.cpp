// oxtavel-cli on exchangers stacked in one duct: solve names each exchanger's place in its
// line and the air it receives, validate names what is wrong with a line, and files
// without stacks print nothing new.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>
#include <string>

#include "changed_copy.h"
#include "cli_run.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;

const std::string kRoadCar = OX_SOURCE_DIR "/examples/road-car.csy";
const std::string kData = OX_SOURCE_DIR "/data";

TEST(CliStack, SolveGivesEachExchangerOfALineItsPlaceAndItsAir) {
  const auto run = oxtest::RunCli({"solve", kRoadCar, "--data-path", kData, "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const json report = json::parse(run.out);
  const json& radiator = report["circuits"][0]["elements"][1];
  const json& cooler = report["circuits"][1]["elements"][1];
  ASSERT_EQ(radiator["name"], "Radiator");
  ASSERT_EQ(cooler["name"], "Oil Cooler");
  EXPECT_EQ(radiator["in_duct_of"], "Oil Circuit:Duct 1");
  EXPECT_EQ(cooler["in_duct_of"], nullptr);  // the head of the line
  EXPECT_EQ(cooler["t_in_air"], report["environment"]["AirTemperature"]);
  EXPECT_EQ(radiator["t_in_air"], cooler["results"]["TOutSecondary"]);
  EXPECT_EQ(radiator["t_in_air"], radiator["results"]["TInSecondary"]);
  // Over the grid too: the radiator's air is warmer than ambient by the oil cooler's heat.
  for (const json& row : cooler["range"]["3"])
    for (const json& t : row) EXPECT_GT(t.get<double>(), 35.0);

  const auto text = oxtest::RunCli({"solve", kRoadCar, "--data-path", kData});
  EXPECT_NE(text.out.find("  2  Radiator (ducted heat exchanger)\n       In the duct of: Oil Cooler (Oil Circuit)\n"),
            std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("  2  Oil Cooler (ducted heat exchanger)\n       Behind it in its duct: Radiator (Water "
                          "Circuit)\n"),
            std::string::npos)
      << text.out;
}

TEST(CliStack, FilesWithoutStacksPrintNoStackFields) {
  const auto run =
      oxtest::RunCli({"solve", OX_SOURCE_DIR "/examples/race-car.csy", "--data-path", kData, "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find("in_duct_of"), std::string::npos);
  EXPECT_EQ(run.out.find("t_in_air"), std::string::npos);
  const auto text = oxtest::RunCli({"solve", OX_SOURCE_DIR "/examples/race-car.csy", "--data-path", kData});
  EXPECT_EQ(text.out.find("In the duct of"), std::string::npos);
  EXPECT_EQ(text.out.find("in its duct"), std::string::npos);
}

// validate names the exchangers of a line it refuses; solve says so too, and gives the
// exchangers of that line ducts of their own (ambient air).
TEST(CliStack, ValidateNamesWhatIsWrongWithALine) {
  oxtest::TempDir dir;
  struct Case {
    std::string name;
    std::map<std::string, json> changes;
    std::string problem;
  } cases[] = {
      {"area",
       {{"Water Circuit:Duct 1:MATRIX WIDTH", 0.6}},
       "\"Radiator\" (Water Circuit) and \"Oil Cooler\" (Oil Circuit) share one duct, so their matrix areas must be "
       "equal (0.27 m2 and 0.315 m2)"},
      {"missing",
       {{"Water Circuit:Duct 1:IN DUCT OF", "Oil Circuit:Duct 7"}},
       "\"Radiator\" (Water Circuit) is in the duct of \"Oil Circuit:Duct 7\", which does not exist"},
      {"engine",
       {{"Water Circuit:Duct 1:IN DUCT OF", "Oil Circuit:Engine Block 1"}},
       "\"Radiator\" (Water Circuit) is in the duct of \"Engine\", which is not a ducted heat exchanger"},
      {"both ways",
       {{"Oil Circuit:Duct 1:IN DUCT OF", "Water Circuit:Duct 1"}},
       "are in each other's ducts: a line of exchangers needs one at its front"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = oxtest::ChangedCopy(kRoadCar, dir, "stack.csy", c.changes);
    const auto validate = oxtest::RunCli({"validate", file, "--data-path", kData});
    EXPECT_EQ(validate.status, 3);
    EXPECT_NE(validate.out.find("Validation: not valid\n"), std::string::npos) << validate.out;
    EXPECT_NE(validate.out.find("  Stacks: \n"), std::string::npos) << validate.out;
    EXPECT_NE(validate.out.find(c.problem), std::string::npos) << validate.out;

    const auto solve = oxtest::RunCli({"solve", file, "--data-path", kData, "--json"});
    const json report = json::parse(solve.out);
    EXPECT_EQ(report["valid"], false);
    EXPECT_NE(report["validation"].get<std::string>().find(c.problem), std::string::npos);
    EXPECT_EQ(report["circuits"][0]["elements"][1]["results"]["TInSecondary"], 35.0);
  }
}

// study varies where the radiator sits: in a duct of its own (0) or behind the oil cooler
// (1, the only other ducted exchanger); --list shows the place only where one is set.
TEST(CliStack, AStudyComparesTheRadiatorWithAndWithoutTheStack) {
  const auto list = oxtest::RunCli({"study", kRoadCar, "--data-path", kData, "--list"});
  ASSERT_EQ(list.status, 0) << list.err;
  EXPECT_NE(list.out.find("\nWater Circuit/Radiator/InDuctOf = 1\n"), std::string::npos) << list.out;
  EXPECT_EQ(list.out.find("Oil Cooler/InDuctOf"), std::string::npos) << list.out;

  const auto run = oxtest::RunCli({"study", kRoadCar, "--data-path", kData, "--vary",
                                   "Water Circuit/Radiator/InDuctOf=0:1:1", "--output", "Water Circuit/hottest_coolant",
                                   "--output", "Water Circuit/hottest_coolant@Traffic", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const json study = json::parse(run.out);
  ASSERT_EQ(study["variants"].size(), 2u);
  const json& own = study["variants"][0];
  const json& stacked = study["variants"][1];
  EXPECT_EQ(own["failed"], false);
  EXPECT_EQ(stacked["failed"], false);
  // At top speed the stacked radiator breathes the oil cooler's warmed air and runs
  // hotter; in traffic it runs cooler, as the fans are those of the oil cooler's duct.
  const std::string design = "Water Circuit/hottest_coolant", traffic = design + "@Traffic";
  EXPECT_GT(stacked["outputs"][design].get<double>(), own["outputs"][design].get<double>());
  EXPECT_LT(stacked["outputs"][traffic].get<double>(), own["outputs"][traffic].get<double>());

  // A number beyond the candidates is no variant: it has no solution.
  const auto beyond = oxtest::RunCli({"study", kRoadCar, "--data-path", kData, "--vary",
                                      "Water Circuit/Radiator/InDuctOf=1:2:1", "--output",
                                      "Water Circuit/hottest_coolant", "--json"});
  ASSERT_EQ(beyond.status, 0) << beyond.err;
  const json far = json::parse(beyond.out);
  EXPECT_EQ(far["variants"][0]["failed"], false);
  EXPECT_EQ(far["variants"][1]["failed"], true);
}

}  // namespace
