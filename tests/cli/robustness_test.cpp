// oxtavel-cli on files that are not what they claim or that ask for too much: a file of
// another kind is refused with exit 1 and a sentence that says what it is; a failed
// calculation exits 4 and says why; floods of messages and beeps are counted, not repeated.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_run.h"
#include "support/temp_dir.h"

namespace {

using oxtest::RunCli;

const std::string kSource = OX_SOURCE_DIR;
const std::string kFixtures = kSource + "/tests/fixtures/robustness/";
const std::string kData = kSource + "/data";

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(CliOtherKindOfFile, FilesOfAnotherKindAreRefusedWithExitOne) {
  oxtest::TempDir dir;
  oxtest::WriteAll(dir.File("notes.json"),
                   "{\"format\": \"keyed-data-file\", \"version\": 1, \"values\": {\"Colour\": \"red\"}}\n");
  struct Case {
    std::string file, message;
  } cases[] = {
      {kSource + "/data/water-radiator.vkq",
       "water-radiator.vkq is a matrix data file, not a cooling system file. Open it with Tools > Matrix Data "
       "Editor.\n"},
      {dir.File("notes.json"), "notes.json is not a cooling system file.\n"},
  };
  for (const Case& c : cases) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"solve", c.file}, {"solve", c.file, "--json"}, {"validate", c.file}}) {
      SCOPED_TRACE(args[0] + " " + c.file + (args.size() > 2 ? " --json" : ""));
      const auto run = RunCli(args);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, c.message);
    }
  }
}

TEST(CliOtherKindOfFile, ASymbolicLinkLoopIsNotReportedAsMissing) {
  oxtest::TempDir dir;
  const std::string loop = dir.File("loop.csy");
  std::filesystem::create_symlink(loop, loop);
  const auto run = RunCli({"solve", loop});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.find("not found"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("symbolic links"), std::string::npos) << run.err;
}

TEST(CliCalculation, AFailedCalculationSaysWhyAndExitsFour) {
  const std::string file = kFixtures + "race-car-1001.csy";
  const auto validate = RunCli({"validate", file, "--data-path", kData});
  EXPECT_EQ(validate.status, 3);
  EXPECT_NE(validate.out.find("The number of steps in the speed range must not be greater than 1000"),
            std::string::npos)
      << validate.out;

  const auto readable = RunCli({"solve", file, "--data-path", kData});
  EXPECT_EQ(readable.status, 4);
  EXPECT_NE(readable.err.find("There was an error while trying to calculate the system."), std::string::npos);
  EXPECT_NE(readable.err.find("Reason: The number of steps in the speed range must not be greater than 1000"),
            std::string::npos)
      << readable.err;
  EXPECT_NE(readable.out.find("Water Circuit ("), std::string::npos);

  const auto json = RunCli({"solve", file, "--data-path", kData, "--json"});
  EXPECT_EQ(json.status, 4);
  const auto j = nlohmann::json::parse(json.out);
  EXPECT_NE(j["calculation_error"].get<std::string>().find("must not be greater than 1000"), std::string::npos);
}

TEST(CliFloods, EachMessageIsPrintedOnceAndTheBeepsAreCounted) {
  // 500 elements that name one missing matrix file.
  const auto flood = RunCli({"solve", kFixtures + "dialog-flood-500.csy", "--data-path", kData});
  EXPECT_EQ(Occurrences(flood.err, "Error loading "), 2u) << flood.err.substr(0, 2000);  // once, then the count
  EXPECT_NE(flood.err.find(" times: Error loading "), std::string::npos) << flood.err.substr(0, 2000);

  // A sweep in which every point fails: the beeps once, as a number, at the end.
  oxtest::TempDir dir;
  std::string text = oxtest::ReadAll(kFixtures + "beep-flood-1000.csy");
  for (const char* key : {"\"Environment:RANGE HEAT STEPS\": 1000", "\"Environment:RANGE SPEED STEPS\": 1000"}) {
    const std::size_t at = text.find(key);
    ASSERT_NE(at, std::string::npos) << key;
    text.replace(at, std::string(key).size(), std::string(key).substr(0, std::string(key).size() - 4) + "20");
  }
  oxtest::WriteAll(dir.File("beeps.csy"), text);
  const auto beeps = RunCli({"solve", dir.File("beeps.csy"), "--data-path", kData});
  EXPECT_EQ(beeps.status, 4) << beeps.err;
  EXPECT_EQ(beeps.err.find("(beep)"), std::string::npos);
  EXPECT_EQ(Occurrences(beeps.err, " beeps)\n"), 1u) << beeps.err.substr(0, 2000);
  const auto j = nlohmann::json::parse(RunCli({"solve", dir.File("beeps.csy"), "--data-path", kData, "--json"}).out);
  EXPECT_GT(j["beeps"].get<long long>(), 100);
  EXPECT_EQ(j["messages"].size(), j["message_counts"].size());
}

}  // namespace
