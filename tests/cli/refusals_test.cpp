// oxtavel-cli where its output cannot be written, and on files it must refuse: output that
// does not arrive is an error, and every refusal names the file, the item and the key.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_run.h"
#include "support/temp_dir.h"

namespace {

using oxtest::RunCli;

const std::string kSource = OX_SOURCE_DIR;
const std::string kRefusals = kSource + "/tests/fixtures/refusals/";
const std::string kData = kSource + "/data";

// Runs the tool with standard output going to outFile; returns the exit status and stderr.
std::pair<int, std::string> RunCliInto(const std::vector<std::string>& args, const std::string& outFile) {
  oxtest::TempDir scratch;
  std::string command = oxtest::ShellQuote(OX_CLI_PATH);
  for (const std::string& arg : args) command += " " + oxtest::ShellQuote(arg);
  command += " >" + oxtest::ShellQuote(outFile) + " 2>" + oxtest::ShellQuote(scratch.File("err")) + " </dev/null";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, oxtest::ReadAll(scratch.File("err"))};
}

TEST(CliOutput, StandardOutputOnAFullDiskIsAnError) {
  const std::string example = kSource + "/examples/race-car.csy";
  const std::vector<std::vector<std::string>> commands = {
      {"solve", example, "--data-path", kData, "--json"},
      {"solve", example, "--data-path", kData},
      {"validate", example, "--data-path", kData},
      {"--help"},
  };
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0] + (args.size() > 4 ? " --json" : ""));
    const auto [status, err] = RunCliInto(args, "/dev/full");
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("oxtavel-cli: cannot write to standard output: No space left on device\n"), std::string::npos)
        << err;
  }
  // The same run into a file writes the whole object and succeeds.
  oxtest::TempDir dir;
  const auto [status, err] = RunCliInto(commands[0], dir.File("out.json"));
  EXPECT_EQ(status, 0) << err;
  EXPECT_TRUE(nlohmann::json::parse(oxtest::ReadAll(dir.File("out.json"))).is_object());
}

TEST(CliRefusals, EachRefusalNamesTheFileTheItemAndTheKey) {
  struct Case {
    const char* file;
    const char* command;
    int status;
    std::vector<std::string> named;  // texts the message must hold
    bool namesFile = true;           // a refusal to read; validation reports on the file it was given
  } cases[] = {
      {"no-is-engine.csy", "validate", 1,
       {"the heat source \"Water Circuit:Engine Block 1\"", "\"Water Circuit:Engine Block 1:IS ENGINE\"",
        "Add the key"}},
      {"channel-key-twice.csy", "validate", 1,
       {"\"Water Circuit:Duct 1:CHANNEL2:KEY\"", "the block \"Water Circuit:Duct 1:CHANNEL1\"", "\"Extra\"",
        "change the key or remove the block"}},
      {"no-environment.csy", "validate", 1,
       {"the item \"Oil Circuit\"", "\"Oil Circuit:KEY\"", "belongs to the environment"}},
      {"top-speed-1e308.csy", "validate", 3, {"Environment: ", "Car velocity 1E+308 m/s is too large to calculate with"}, false},
      {"heat-rejection-1e308.csy", "validate", 3,
       {"Water Circuit: ", "Heat rejection 1E+308 kW is too large to calculate with"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string file = kRefusals + c.file;
    const auto run = RunCli({c.command, file, "--data-path", kData});
    EXPECT_EQ(run.status, c.status) << run.err;
    const std::string said = run.out + run.err;
    if (c.namesFile) {
      EXPECT_NE(said.find(file), std::string::npos) << said;
    }
    for (const std::string& text : c.named) EXPECT_NE(said.find(text), std::string::npos) << text << "\n" << said;
    // No bare message of the collections or of the arithmetic.
    EXPECT_EQ(said.find("Type mismatch (in"), std::string::npos) << said;
    EXPECT_EQ(said.find("This key is already associated"), std::string::npos) << said;
    EXPECT_EQ(said.find("Overflow (6, )"), std::string::npos) << said;
  }
}

TEST(CliRefusals, ASweepThatOverflowsExitsFourWithTheJsonAndNamesItemAndQuantity) {
  struct Case {
    const char* file;
    const char* reason;
  } cases[] = {
      {"top-speed-1e308.csy", "Environment: Car velocity 1E+308 m/s is too large to calculate with"},
      {"heat-rejection-1e308.csy", "Water Circuit: Heat rejection 1E+308 kW is too large to calculate with"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto json = RunCli({"solve", kRefusals + c.file, "--data-path", kData, "--json"});
    EXPECT_EQ(json.status, 4) << json.err;
    const auto j = nlohmann::json::parse(json.out);
    EXPECT_NE(j["calculation_error"].get<std::string>().find(c.reason), std::string::npos) << j["calculation_error"];
    EXPECT_FALSE(j["valid"].get<bool>());

    const auto readable = RunCli({"solve", kRefusals + c.file, "--data-path", kData});
    EXPECT_EQ(readable.status, 4);
    EXPECT_NE(readable.err.find(std::string("Reason: ") + c.reason), std::string::npos) << readable.err;
    EXPECT_NE(readable.out.find("Water Circuit ("), std::string::npos) << readable.out;
  }
}

TEST(CliRefusals, AMatrixFileWhosePressureDropOverflowsNamesTheTableTheRowAndTheValue) {
  oxtest::TempDir data;
  for (const auto& entry : std::filesystem::directory_iterator(kData))
    std::filesystem::copy_file(entry.path(), data.path() / entry.path().filename());
  const std::string radiator = data.File("water-radiator.vkq");
  auto vkq = nlohmann::ordered_json::parse(oxtest::ReadAll(radiator));
  vkq["values"]["PDData"][1][0] = 1e300;
  oxtest::WriteAll(radiator, vkq.dump(2));

  const auto run = RunCli({"validate", kSource + "/examples/minimal.csy", "--data-path", data.path().string()});
  EXPECT_NE(run.err.find("Error loading " + radiator + " file\nError was Overflow: in the table \"PDData\" of " +
                         radiator + ", row 2 (velocity 1E+300 m/s, coefficient 10.5) gives a pressure drop too "
                         "large to calculate with."),
            std::string::npos)
      << run.err;
}

}  // namespace
