// How a failed command is told: a sentence naming the file first, the error number and
// internal source on a last "Details:" line.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/failure_report.h"
#include "numerics/error.h"

namespace {

TEST(FailureReport, ASentenceNamingTheFileFirstAndTheDetailsLast) {
  struct Case {
    const char* name;
    std::string what, description, source, file, expected;
  };
  const std::vector<Case> cases = {
      // The writer's own heading of the same file is not said twice.
      {"save", ox::CouldNot("save", "/x/race-car.csy"), "Cannot save /x/race-car.csy: the folder /x is read-only",
       "CCoolingSystem.WriteData", "/x/race-car.csy",
       "Could not save race-car.csy: the folder /x is read-only.\r\nDetails: error 75, CCoolingSystem.WriteData"},
      // Where in the program the error arose goes to the details.
      {"read", ox::CouldNot("open", "/d/car.csy"), "Type mismatch (in CEngineCircuit.ReadData)",
       "CCoolingSystem.ReadData", "/d/car.csy",
       "Could not open car.csy: Type mismatch.\r\nDetails: error 75, CCoolingSystem.ReadData (in "
       "CEngineCircuit.ReadData)"},
      // Another file's name stays, and the sentence goes on in lower case.
      {"other file", "Could not print", "Cannot write /p/report.pdf: No such file or directory",
       "MReport.PrintReport", "",
       "Could not print: cannot write /p/report.pdf: No such file or directory.\r\nDetails: error 75, "
       "MReport.PrintReport"},
      // A description in brackets that names no routine stays where it is.
      {"brackets", "Could not save a.csy", "Disk full (in part)", "S.W", "",
       "Could not save a.csy: Disk full (in part).\r\nDetails: error 75, S.W"},
      {"no description", "Could not print", "", "frmPrint.cmdOK_Click", "",
       "Could not print.\r\nDetails: error 75, frmPrint.cmdOK_Click"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ox::FailureReport(c.what, 75, c.description, c.source, c.file), c.expected);
  }
}

TEST(FailureReport, AnyExceptionAndTheCommandLinesBreaks) {
  const ox::OxError error(53, "", "Cannot open /d/x.csy: it is a folder, not a file.");
  EXPECT_EQ(ox::FailureReport("Could not read /d/x.csy", error, "CCoolingSystem.ReadData", "/d/x.csy", "\n"),
            "Could not read /d/x.csy: it is a folder, not a file.\nDetails: error 53, CCoolingSystem.ReadData");
  EXPECT_EQ(ox::FailureReport("Could not export", std::runtime_error("bad"), "MReport.Export"),
            "Could not export: bad.\r\nDetails: error 51, MReport.Export");
  EXPECT_EQ(ox::CouldNot("save", "plain.csy"), "Could not save plain.csy");
}

}  // namespace
