/*
 * Checks the intercooled heat exchanger: what construction sets up, the solve that the first
 * outlet read triggers, which setters mark results stale, how a failed solve beeps while keeping
 * what earlier steps stored, the validation messages, print-out, clone, the file block and
 * drawing. Fixture tests start from Configure and then change one input. The fake platform counts
 * beeps and records messages, and the tests read these to tell a failed solve or a warning from a
 * clean one.
 */
#include "model/intercooled_heat_exchanger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <functional>
#include <string>
#include <vector>

#include "exchanger_fixtures.h"
#include "numerics/error.h"
#include "numerics/numtext.h"
#include "numerics/platform.h"
#include "store/data_file.h"
#include "support/fake_platform.h"
#include "support/recording_surface.h"

namespace {

using ox::CIntercooledHeatExchanger;
using oxtest::CrLfLines;
using oxtest::Fake;

// Each test built on this fixture gets the same solvable intercooler. Solving it gives a primary
// outlet of 90 + 10/4.2, and the IC table gives a coefficient of 2 at the 0.5 kg/s secondary flow.
class IntercooledHeatExchangerTest : public oxtest::MatrixFolderTest {
 protected:
  // 10 kW into 1 kg/s of water at 90 deg C through a 0.5 x 0.2 m matrix; 0.5 kg/s of
  // oil on the other side, where the IC matrix gives 2 kW/C.m2.
  static void Configure(CIntercooledHeatExchanger& ihe) {
    ihe.SetName("Intercooler");
    // A real file name here makes the exchanger hold a heat transfer table. Later tests expect
    // this table to give 1.5 at 0.1 kg/s and 2 at 0.5 kg/s.
    ihe.SetVKQFilename("IC");
    ihe.SetMatrixWidth(0.5);
    ihe.SetMatrixHeight(0.2);
    ihe.SetHeatRejection(10);
    ihe.SetMassFlowSecondary(0.5);
    ihe.SetCoolantTypePrimary(ox::kCoolantWater);
    ihe.SetMassFlowPrimary(1);
    // The primary inlet is what the solve starts from. Setting it last completes the inputs before
    // any outlet is read.
    ihe.SetTInPrimary(90);
  }
};

// Construction picks oil on the secondary side, with the oil heat capacity in Options at that
// moment. The primary side is left at type 0 with no heat capacity, and four channels are built in
// the order listed below.
TEST(IntercooledHeatExchangerCreation, TakesOilAndItsFourChannels) {
  // This is set before construction so the secondary heat capacity the constructor takes is known.
  ox::Options().CpOil = 2.0;
  CIntercooledHeatExchanger ihe;
  EXPECT_EQ(std::string(ihe.ClassName()), "CIntercooledHeatExchanger");
  EXPECT_EQ(ihe.CoolantTypeSecondary(), ox::kCoolantOil);
  EXPECT_EQ(ihe.SpecificHeatCapacitySecondary(), 2.0);
  EXPECT_EQ(ihe.CoolantTypePrimary(), 0);
  EXPECT_EQ(ihe.SpecificHeatCapacityPrimary(), 0);

  // The heat capacity is taken when the type is set, not when it is used.
  ox::Options().CpOil = 2.2;
  EXPECT_EQ(ihe.SpecificHeatCapacitySecondary(), 2.0);
  ihe.SetCoolantTypeSecondary(ox::kCoolantWater);
  EXPECT_EQ(ihe.SpecificHeatCapacitySecondary(), 4.2);
  // Type 3 is neither water nor oil. The type is stored, but the heat capacity stays at the last
  // one taken, 4.2.
  ihe.SetCoolantTypeSecondary(3);
  EXPECT_EQ(ihe.CoolantTypeSecondary(), 3);
  EXPECT_EQ(ihe.SpecificHeatCapacitySecondary(), 4.2);

  // Each row describes one channel: its key, which is also its long name, its units, its plotting
  // range and contour step, and its Index. The Index differs from the channel's position in the
  // collection.
  struct Expected {
    const char* key;
    const char* units;
    double min, max, step;
    int index;
  };
  const std::vector<Expected> expected = {
      {"TOutPrimary", "deg C", 80, 120, 2, 2},
      {"TOutSecondary", "deg C", 80, 120, 2, 3},
      {"HeatRejected", "kW", 0, 200, 10, 1},
      {"HeatTransferCoeff", "kW/C.m2", 0, 20, 1, 6},
  };
  // Count is asserted first so the 1-based Item calls below stay inside the collection.
  ASSERT_EQ(ihe.Channels()->Count(), static_cast<int>(expected.size()));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const ox::CChannel& c = ihe.Channels()->Item(static_cast<int>(i) + 1);
    SCOPED_TRACE(expected[i].key);
    EXPECT_EQ(c.Key, expected[i].key);
    EXPECT_EQ(c.LongName, expected[i].key);
    EXPECT_EQ(c.Units, expected[i].units);
    EXPECT_EQ(c.Min, expected[i].min);
    EXPECT_EQ(c.Max, expected[i].max);
    EXPECT_EQ(c.ContourStep, expected[i].step);
    EXPECT_EQ(c.Index, expected[i].index);
  }
}

// The coolant takes up the whole load; the coefficient places the intercooling fluid's
// outlet above the coolant inlet; the fluid enters hotter by the heat it gives up.
TEST_F(IntercooledHeatExchangerTest, TemperaturesAroundTheHeatLoad) {
  CIntercooledHeatExchanger ihe;
  Configure(ihe);
  // The primary side takes the whole load: 10 kW / (1 kg/s × 4.2) = 2.38 C above the 90 C inlet.
  EXPECT_DOUBLE_EQ(ihe.TOutPrimary(), 90 + 10 / 4.2);
  EXPECT_NEAR(ihe.TOutPrimary(), 92.38, 0.005);
  EXPECT_EQ(ihe.HeatTransferCoeff(), 2);
  // The intercooling fluid's outlet lies Q / (h × A) above the coolant inlet: 2 × (0.5 × 0.2) =
  // 0.2, so 90 + 10/0.2 = 140.
  EXPECT_DOUBLE_EQ(ihe.TOutSecondary(), 140);
  // The fluid enters hotter by Q / (cp × m). With the oil heat capacity of 2.1 these tests expect,
  // that is 10 / (2.1 × 0.5) = 9.52 C.
  EXPECT_DOUBLE_EQ(ihe.TInSecondary(), 140 + 10 / (2.1 * 0.5));
  EXPECT_NEAR(ihe.TInSecondary() - ihe.TOutSecondary(), 9.52, 0.005);
  EXPECT_TRUE(ihe.ResultsValid());
  EXPECT_EQ(Fake().beeps, 0);
}

TEST_F(IntercooledHeatExchangerTest, ASecondaryFlowBelowTheTableTakesTheFirstRow) {
  CIntercooledHeatExchanger ihe;
  Configure(ihe);
  ihe.SetMassFlowSecondary(0.1);
  ihe.SetTInPrimary(90);
  // Reading the outlet runs the solve that stores the coefficient.
  ihe.TOutPrimary();
  EXPECT_EQ(ihe.HeatTransferCoeff(), 1.5);
  EXPECT_TRUE(Fake().messages.empty());
}

TEST_F(IntercooledHeatExchangerTest, ResultsWaitForTheFirstOutletRead) {
  CIntercooledHeatExchanger ihe;
  Configure(ihe);
  // These getters return stored values only and never start a solve, so both are still 0 here.
  EXPECT_EQ(ihe.TInSecondary(), 0);
  EXPECT_EQ(ihe.HeatTransferCoeff(), 0);
  EXPECT_FALSE(ihe.ResultsValid());
  EXPECT_DOUBLE_EQ(ihe.TOutSecondary(), 140);  // the secondary outlet solves as well
  EXPECT_TRUE(ihe.ResultsValid());
}

// Each case uses a fresh exchanger that is solved once before one setter is called. Inputs of the
// solve clear ResultsValid. Mass flows and naming fields leave it set, and TOutPrimary then
// returns the earlier result unchanged.
TEST_F(IntercooledHeatExchangerTest, EachSetterMarksStaleWhatItFeeds) {
  struct Case {
    const char* name;
    std::function<void(CIntercooledHeatExchanger&)> set;
    bool clears;
  };
  const std::vector<Case> cases = {
      {"CoolantTypePrimary", [](auto& i) { i.SetCoolantTypePrimary(2); }, true},
      {"CoolantTypeSecondary", [](auto& i) { i.SetCoolantTypeSecondary(1); }, true},
      {"HeatRejection", [](auto& i) { i.SetHeatRejection(12); }, true},
      {"TInPrimary", [](auto& i) { i.SetTInPrimary(80); }, true},
      {"MatrixWidth", [](auto& i) { i.SetMatrixWidth(0.4); }, true},
      {"MatrixHeight", [](auto& i) { i.SetMatrixHeight(0.3); }, true},
      {"VKQFilename", [](auto& i) { i.SetVKQFilename("IC"); }, true},
      // A mass flow alone leaves the old results until a clearing input is set.
      {"MassFlowPrimary", [](auto& i) { i.SetMassFlowPrimary(2); }, false},
      {"MassFlowSecondary", [](auto& i) { i.SetMassFlowSecondary(1); }, false},
      {"Name", [](auto& i) { i.SetName("x"); }, false},
      {"Key", [](auto& i) { i.SetKey("x"); }, false},
      {"Description", [](auto& i) { i.SetDescription("x"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CIntercooledHeatExchanger ihe;
    Configure(ihe);
    const double before = ihe.TOutPrimary();
    // The setter runs after the solve so that there is a valid result for it to clear.
    c.set(ihe);
    EXPECT_EQ(ihe.ResultsValid(), !c.clears);
    if (!c.clears) {
      // Exact equality is checked here: an unchanged stored value shows that no new solve used the
      // changed input.
      EXPECT_EQ(ihe.TOutPrimary(), before);
    }
  }
}

// Three failing solves are tried. Each attempt beeps once, and the values stored by steps that
// completed before the failure are kept.
TEST_F(IntercooledHeatExchangerTest, AFailedSolutionBeepsAndKeepsWhatTheCompletedStepsStored) {
  // No primary flow: the first step already fails, nothing is updated.
  CIntercooledHeatExchanger ihe;
  Configure(ihe);
  const double before = ihe.TOutPrimary();
  // Zero primary flow makes the first step fail. SetTInPrimary then clears the results so the next
  // read tries to solve.
  ihe.SetMassFlowPrimary(0);
  ihe.SetTInPrimary(80);
  // The failed solve gives back the outlet stored by the earlier successful solve.
  EXPECT_EQ(ihe.TOutPrimary(), before);
  EXPECT_EQ(Fake().beeps, 1);
  EXPECT_FALSE(ihe.ResultsValid());
  // The results stay invalid, so every read retries the solve and beeps again.
  EXPECT_EQ(ihe.TOutPrimary(), before);
  EXPECT_EQ(Fake().beeps, 2);
  EXPECT_TRUE(Fake().messages.empty());

  // No matrix table: the lookup gives 0 and the secondary outlet divides by it, after
  // the primary outlet and the coefficient were stored.
  Fake().Reset();
  // No file is set on this exchanger, so its heat transfer table is empty and the lookup gives 0.
  CIntercooledHeatExchanger bare;
  bare.SetCoolantTypePrimary(ox::kCoolantWater);
  bare.SetMassFlowPrimary(1);
  bare.SetMatrixWidth(0.5);
  bare.SetMatrixHeight(0.2);
  bare.SetHeatRejection(10);
  bare.SetTInPrimary(90);
  EXPECT_DOUBLE_EQ(bare.TOutPrimary(), 90 + 10 / 4.2);
  EXPECT_EQ(bare.HeatTransferCoeff(), 0);
  // The secondary outlet step divided by the zero coefficient and failed, so its stored value
  // stays at its initial 0.
  EXPECT_EQ(bare.StoredTOutSecondary(), 0);
  EXPECT_EQ(Fake().beeps, 1);

  // No intercooling fluid flow: only the last step fails.
  Fake().Reset();
  CIntercooledHeatExchanger dry;
  Configure(dry);
  // With zero fluid flow, the first two steps still pass. Only the inlet step, which divides by
  // this flow, fails. The stored outlet is 90 + 10/(1.5 × 0.1) ≈ 156.7.
  dry.SetMassFlowSecondary(0);
  dry.SetTInPrimary(90);
  dry.TOutPrimary();
  EXPECT_EQ(dry.HeatTransferCoeff(), 1.5);  // first row, clamped
  EXPECT_DOUBLE_EQ(dry.StoredTOutSecondary(), 90 + 10 / (1.5 * 0.1));
  EXPECT_EQ(dry.TInSecondary(), 0);
  EXPECT_EQ(Fake().beeps, 1);
}

// ---------------------------------------------------------------------------------------
// Validation

TEST_F(IntercooledHeatExchangerTest, ValidationCases) {
  // These are exact message texts. IsValid joins its messages with CRLF, and CrLfLines splits them
  // again for the comparison.
  const std::string noFile = "No car heat transfer file is selected";
  const std::string badValues = "All values in the matrix data file must be greater than 0";
  struct Case {
    const char* name;
    std::function<void(CIntercooledHeatExchanger&)> change;
    std::vector<std::string> expected;
  };
  // Each case changes the complete configuration. The expected list holds one message per failing
  // check, in the order the checks run, and an empty list means IsValid returns true. The BAD
  // table yields the bad-values message twice.
  const std::vector<Case> cases = {
      {"complete", [](auto&) {}, {}},
      {"file none", [](auto& i) { i.SetVKQFilename("none"); }, {noFile}},
      {"file empty", [](auto& i) { i.SetVKQFilename(""); }, {noFile}},
      {"two bad rows", [](auto& i) { i.SetVKQFilename("BAD"); }, {badValues, badValues}},
      {"no coolant flow", [](auto& i) { i.SetMassFlowSecondary(0); }, {"Intercooling fluid flow rate must be greater than 0"}},
      {"no area", [](auto& i) { i.SetMatrixHeight(0); }, {"Face area must be greater than 0"}},
      {"no heat", [](auto& i) { i.SetHeatRejection(0); }, {"Heat rejection to coolant must be greater than 0"}},
      {"all three",
       [](auto& i) {
         // Negative values also fail the greater-than-0 checks. A zero width zeroes the face area,
         // and it is the area that gets reported.
         i.SetMassFlowSecondary(-1);
         i.SetMatrixWidth(0);
         i.SetHeatRejection(-5);
       },
       {"Intercooling fluid flow rate must be greater than 0", "Face area must be greater than 0",
        "Heat rejection to coolant must be greater than 0"}},
      // Numbers beyond computing are told by the field's label, and nothing else of them.
      {"flow not a number", [](auto& i) { i.SetMassFlowSecondary(std::nan("")); }, {"Intercooling fluid flow rate is not a number"}},
      {"infinite width", [](auto& i) { i.SetMatrixWidth(HUGE_VAL); }, {"Width is not a number"}},
      {"area beyond the numbers", [](auto& i) { i.SetMatrixWidth(1e305); i.SetMatrixHeight(1e305); },
       {"Face area is not a number"}},
      {"heat not a number", [](auto& i) { i.SetHeatRejection(-std::nan("")); },
       {"Heat rejection to coolant is not a number"}},
      // Not validated here.
      {"primary side", [](auto& i) { i.SetMassFlowPrimary(0); i.SetCoolantTypePrimary(0); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CIntercooledHeatExchanger ihe;
    Configure(ihe);
    c.change(ihe);
    // The string is pre-filled to show that IsValid replaces its contents instead of appending to
    // them.
    std::string messages = "left over";
    // IsValid returns true exactly when it produced no message.
    EXPECT_EQ(ihe.IsValid(messages), c.expected.empty());
    EXPECT_EQ(CrLfLines(messages), c.expected);
  }
}

// A new element has chosen no file: that is reported, and the checks go on.
TEST(IntercooledHeatExchangerValidation, WithoutAFileTheOtherChecksStillRun) {
  // Nothing is configured here, so every check fails. The no-file message comes first, followed by
  // the three input checks.
  CIntercooledHeatExchanger ihe;
  std::string messages;
  EXPECT_FALSE(ihe.IsValid(messages));
  EXPECT_EQ(CrLfLines(messages),
            (std::vector<std::string>{"No car heat transfer file is selected", "Intercooling fluid flow rate must be greater than 0",
                                      "Face area must be greater than 0", "Heat rejection to coolant must be greater than 0"}));
}

// A file that failed to load leaves the new element without a table: that scan fails.
TEST_F(IntercooledHeatExchangerTest, WithoutATableTheScanFailsAndEndsTheChecks) {
  // Only a file that does not load is set. Validation then stops with one general error instead of
  // running the individual checks.
  CIntercooledHeatExchanger ihe;
  ihe.SetVKQFilename("NO SUCH FILE");
  std::string messages;
  EXPECT_FALSE(ihe.IsValid(messages));
  EXPECT_EQ(CrLfLines(messages), (std::vector<std::string>{"An error occurred while testing input data for validity"}));
}

// Choosing no file loads nothing and says nothing; the table chosen before is dropped.
TEST_F(IntercooledHeatExchangerTest, NoFileChosenEmptiesTheTableWithoutAMessage) {
  // Both the empty name and " none" with its leading space count as choosing no file.
  for (const char* none : {"", " none"}) {
    SCOPED_TRACE(std::string("name '") + none + "'");
    CIntercooledHeatExchanger ihe;
    Configure(ihe);
    // Configure loaded the IC table, so the test starts from a non-empty table.
    ASSERT_FALSE(ihe.HeatTransferTable().Empty());
    Fake().Reset();
    ihe.SetVKQFilename(none);
    // The clone is validated as well, so the dropped table also shows through a copy.
    const auto copy = ihe.Clone();
    // gtest streams the first message only when the expectation fails, and it fails only when a
    // message exists.
    EXPECT_TRUE(Fake().messages.empty()) << Fake().messages.front().text;
    EXPECT_TRUE(ihe.HeatTransferTable().Empty());
    std::string messages;
    EXPECT_FALSE(copy->IsValid(messages));
    EXPECT_EQ(CrLfLines(messages), (std::vector<std::string>{"No car heat transfer file is selected"}));
  }
}

// ---------------------------------------------------------------------------------------
// Print-out, clone, file block, drawing

TEST_F(IntercooledHeatExchangerTest, PrintDataLines) {
  CIntercooledHeatExchanger ihe;
  Configure(ihe);
  ihe.SetDescription("Charge air");
  // This flow is printed as given, 0.45 kg/s.
  ihe.SetMassFlowSecondary(0.45);
  // These lines appear for every fluid type: tab-indented under the name, ending in CRLF, with the
  // matrix size shown in millimetres (0.2 m gives 200).
  const std::string common =
      "\tIntercooler:\r\n"
      "\t\tDescription = Charge air\r\n"
      "\t\tCar data:\r\n"
      "\t\t\tMatrix data file = IC\r\n"
      "\t\t\tIntercooling fluid flow rate = 0.45 [kg/s]\r\n"
      "\t\t\tMatrix height = 200 [mm]\r\n"
      "\t\t\tMatrix width = 500 [mm]\r\n"
      "\t\tHeat rejection to coolant = 10 [kW]\r\n";
  struct Case {
    int type;
    std::string fluidLine;
  };
  // Type 2 adds a line naming oil and type 1 adds one naming water. Type 3 adds no fluid line at
  // all.
  for (const Case& c : std::vector<Case>{{2, "\t\tIntercooling fluid = Oil\r\n"},
                                         {1, "\t\tIntercooling fluid = Water\r\n"},
                                         {3, ""}}) {
    SCOPED_TRACE(c.type);
    ihe.SetCoolantTypeSecondary(c.type);
    // GetPrintData appends to the string it is given, so the leading x must survive.
    std::string text = "x";
    ihe.GetPrintData(text);
    EXPECT_EQ(text, "x" + common + c.fluidLine);
  }
}

TEST_F(IntercooledHeatExchangerTest, CloneCopiesTheInputsButKeepsItsOwnChannels) {
  CIntercooledHeatExchanger ihe;
  Configure(ihe);
  ihe.SetKey("Intercooler 1");
  ihe.SetDescription("d");
  ihe.SetCoolantTypeSecondary(ox::kCoolantWater);
  // The original is solved before cloning so that there are results the copy could take.
  ihe.TOutPrimary();

  const auto cloned = ihe.Clone();
  auto& copy = dynamic_cast<CIntercooledHeatExchanger&>(*cloned);
  EXPECT_EQ(copy.Name(), "Intercooler");
  EXPECT_EQ(copy.Key(), "Intercooler 1");
  EXPECT_EQ(copy.Description(), "d");
  EXPECT_EQ(copy.CoolantTypePrimary(), ox::kCoolantWater);
  EXPECT_EQ(copy.SpecificHeatCapacityPrimary(), 4.2);
  EXPECT_EQ(copy.CoolantTypeSecondary(), ox::kCoolantWater);
  EXPECT_EQ(copy.SpecificHeatCapacitySecondary(), 4.2);
  EXPECT_EQ(copy.HeatRejection(), 10);
  EXPECT_EQ(copy.VKQFilename(), "IC");
  EXPECT_EQ(copy.HeatTransferTable(), ihe.HeatTransferTable());
  EXPECT_EQ(copy.MassFlowPrimary(), 1);
  EXPECT_EQ(copy.MassFlowSecondary(), 0.5);
  EXPECT_EQ(copy.MatrixHeight(), 0.2);
  EXPECT_EQ(copy.MatrixWidth(), 0.5);
  EXPECT_EQ(copy.MatrixArea(), ihe.MatrixArea());
  // The clone does not take the primary inlet or the solve's results. These come back at their
  // defaults even though the original was solved.
  EXPECT_EQ(copy.TInPrimary(), 0);
  EXPECT_FALSE(copy.ResultsValid());
  EXPECT_EQ(copy.HeatTransferCoeff(), 0);

  // Each copy has its own channel collection: a channel added to the copy does not appear in the
  // original.
  EXPECT_NE(copy.Channels(), ihe.Channels());
  EXPECT_EQ(copy.Channels()->Count(), 4);
  copy.Channels()->Add("Extra", "Extra", "", 0, 1, 1, 1);
  EXPECT_FALSE(ihe.Channels()->Contains("Extra"));
}

TEST_F(IntercooledHeatExchangerTest, WriteThenReadRestoresTheBlock) {
  const std::string file = dir.File("system.csy");
  const std::string section = "Oil Circuit:Intercooler 1";
  CIntercooledHeatExchanger ihe;
  Configure(ihe);
  ihe.SetKey("Intercooler 1");
  ihe.SetDescription("Charge air");
  ihe.SetCoolantTypePrimary(ox::kCoolantOil);
  ihe.SetCoolantTypeSecondary(ox::kCoolantWater);
  ihe.SetHeatRejection(12.5);
  ihe.SetMassFlowPrimary(1.75);
  ihe.SetMassFlowSecondary(0.625);
  ihe.SetMatrixWidth(0.35);
  ihe.SetMatrixHeight(0.15);
  // Edited channel settings are saved with the block and read back below.
  ihe.Channels()->Item("TOutSecondary").ContourStep = 4;
  ihe.Channels()->Item("HeatRejected").Min = 5;
  ihe.WriteData(file, section);

  ox::CDataFile written;
  written.InitialiseStore("");
  written.LoadFile(file);
  const std::vector<std::string> keys = written.Keys();
  const std::vector<std::string> tags = {":FILEVERSION",  ":COOLANT TYPE PRIME",   ":COOLANT TYPE SECOND",
                                         ":DESCRIPTION",  ":HEAT REJECTION",       ":VKQ FILENAME",
                                         ":KEY",          ":MASS FLOW RATE PRIME", ":MASS FLOW RATE SECOND",
                                         ":MATRIX HEIGHT", ":MATRIX WIDTH",        ":NAME"};
  // The file holds more keys than the tags listed. The listed tags come first in this order, and
  // the extra keys follow them.
  ASSERT_GT(keys.size(), tags.size());
  for (std::size_t i = 0; i < tags.size(); ++i) EXPECT_EQ(keys[i], section + tags[i]);
  EXPECT_EQ(written.GetText(section + ":FILEVERSION"), "C INTERCOOLER 1.0");

  // This is changed before reading. The water heat capacity is taken from Options when the type is
  // read (4.18), while oil still gives 2.1.
  ox::Options().CpWater = 4.18;
  CIntercooledHeatExchanger back;
  back.ReadData(file, section);
  EXPECT_TRUE(Fake().messages.empty());
  EXPECT_EQ(back.Key(), "Intercooler 1");
  EXPECT_EQ(back.Name(), "Intercooler");
  EXPECT_EQ(back.Description(), "Charge air");
  EXPECT_EQ(back.CoolantTypePrimary(), ox::kCoolantOil);
  EXPECT_EQ(back.SpecificHeatCapacityPrimary(), 2.1);
  EXPECT_EQ(back.CoolantTypeSecondary(), ox::kCoolantWater);
  EXPECT_EQ(back.SpecificHeatCapacitySecondary(), 4.18);
  EXPECT_EQ(back.HeatRejection(), 12.5);
  EXPECT_EQ(back.VKQFilename(), "IC");
  // Reading the file name loads the same heat transfer table again.
  EXPECT_EQ(back.HeatTransferTable(), ihe.HeatTransferTable());
  EXPECT_EQ(back.MassFlowPrimary(), 1.75);
  EXPECT_EQ(back.MassFlowSecondary(), 0.625);
  EXPECT_EQ(back.MatrixWidth(), 0.35);
  EXPECT_EQ(back.MatrixHeight(), 0.15);
  EXPECT_EQ(back.MatrixArea(), 0.35 * 0.15);
  EXPECT_EQ(back.TInPrimary(), 0);  // not in the file
  EXPECT_EQ(back.Channels()->Item("TOutSecondary").ContourStep, 4);
  EXPECT_EQ(back.Channels()->Item("HeatRejected").Min, 5);
  // Units were not edited, so they keep the value set at construction.
  EXPECT_EQ(back.Channels()->Item("HeatRejected").Units, "kW");
}

// A version text other than C INTERCOOLER 1.0 gives one OK message naming the file and the
// required version. Reading then goes on and takes the heat rejection and the named file's table.
TEST_F(IntercooledHeatExchangerTest, ReadingAnotherVersionWarnsAndReadsOn) {
  const std::string file = dir.File("old.csy");
  const std::string section = "Oil Circuit:Intercooler 1";
  {
    ox::CDataFile store;
    store.InitialiseStore("");
    store.SetValue(section + ":FILEVERSION", "C INTERCOOLER 2.0");
    store.SetValue(section + ":HEAT REJECTION", 7.5);
    store.SetValue(section + ":VKQ FILENAME", "IC");
    store.SaveFile(file, false);
  }
  CIntercooledHeatExchanger ihe;
  ihe.ReadData(file, section);
  ASSERT_EQ(Fake().messages.size(), 1u);
  EXPECT_EQ(Fake().messages[0].text,
            "Cannot load " + file + " since file version does not match required version: C INTERCOOLER 1.0");
  EXPECT_EQ(Fake().messages[0].buttons, ox::MsgButtons::OK);
  EXPECT_EQ(ihe.HeatRejection(), 7.5);
  // kIntercoolerHeatTransfer is the table these tests expect the IC file to hold.
  EXPECT_EQ(ihe.HeatTransferTable(), oxtest::kIntercoolerHeatTransfer);
}

// Read and write failures throw OxError, and its Source names the class and the method.
TEST_F(IntercooledHeatExchangerTest, FileErrorsNameTheElement) {
  CIntercooledHeatExchanger ihe;
  try {
    ihe.ReadData(dir.File("missing.csy"), "Oil Circuit:Intercooler 1");
    // This is reached only when no exception was thrown.
    FAIL() << "no error";
  } catch (const ox::OxError& e) {
    EXPECT_EQ(e.Source(), "CIntercooledHeatExchanger.ReadData");
  }
  try {
    ihe.WriteData(dir.File("no-such-folder/x.csy"), "Oil Circuit:Intercooler 1");
    FAIL() << "no error";
  } catch (const ox::OxError& e) {
    EXPECT_EQ(e.Source(), "CIntercooledHeatExchanger.WriteData");
  }
}

TEST_F(IntercooledHeatExchangerTest, DrawShowsTheStoredValuesInTheirColours) {
  CIntercooledHeatExchanger ihe;
  Configure(ihe);
  ihe.TOutPrimary();
  ihe.SetTInPrimary(95);  // stale now: drawing must not solve

  oxtest::RecordingSurface surface;
  // The width is set and the calls are cleared before drawing. Only Draw's own calls are then
  // recorded, and the width check can see that Draw restores the width.
  surface.SetDrawWidth(3);
  surface.calls.clear();
  // With these arguments the box spans 2250, 1350 to 2750, 1850. That is 0.25 to 0.75 of the 1000
  // cell horizontally and 0.35 to 0.85 vertically.
  ihe.Draw(surface, 2000, 1000, 1000);
  EXPECT_FALSE(ihe.ResultsValid());
  EXPECT_EQ(surface.DrawWidth(), 3);

  const auto boxes = surface.Of("Box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].args, (std::vector<double>{2250, 1350, 2750, 1850}));
  EXPECT_EQ(boxes[0].colour, ox::kMagenta);
  const auto circles = surface.Of("Circle");
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_EQ(circles[0].args, (std::vector<double>{2500, 2250, 150}));
  EXPECT_EQ(circles[0].colour, ox::kMagenta);
  int red = 0, magenta = 0;
  for (const auto& line : surface.Of("Line")) (line.colour == ox::kRed ? red : magenta) += 1;
  EXPECT_EQ(red, 4);
  EXPECT_EQ(magenta, 9);

  struct Label {
    std::string text;
    ox::Rgb colour;
  };
  // The labels in order: the name in bold black, the stored primary outlet 92.4 in red, the fluid
  // inlet 149.5 (140 + 9.52) and outlet 140.0 in magenta, then the heat and the secondary flow in
  // black.
  const std::vector<Label> expected = {
      {"Intercooler", ox::kBlack}, {"92.4 C", ox::kRed},   {"149.5 C", ox::kMagenta},
      {"140.0 C", ox::kMagenta},   {"10.0 kW", ox::kBlack}, {"0.5 kg/s", ox::kBlack},
  };
  const auto printed = surface.Of("Print");
  ASSERT_EQ(printed.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].text);
    EXPECT_EQ(printed[i].text, expected[i].text);
    EXPECT_EQ(printed[i].colour, expected[i].colour);
    EXPECT_EQ(printed[i].bold, i == 0);
  }
  // Each fluid temperature stands at its own leg: the inlet (149.5) at the left one, where
  // the arrow points into the exchanger, from 0.05 of the cell; the outlet (140.0) at the
  // right one, ending at 0.95.
  EXPECT_EQ(printed[2].args, (std::vector<double>{2050, 1000 + 1000 - 100}));
  // The outlet label's seven characters, "140.0 C", at 100 each, end at 2950, which is 0.95 of the
  // cell.
  EXPECT_EQ(printed[3].args, (std::vector<double>{2950 - 7 * 100, 1000 + 1000 - 100}));
  double arrowTip = 0;
  for (const auto& line : surface.Of("Line"))
    if (line.args[0] == 2100) arrowTip = line.args[2];  // the arrowhead's strokes from 0.1
  EXPECT_EQ(arrowTip, 2250);  // pointing into the exchanger's left side
  EXPECT_LT(printed[2].args[0], arrowTip);
  // Bold is off again after the name has been printed.
  EXPECT_FALSE(surface.bold);
}

}  // namespace
