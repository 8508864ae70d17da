/*
 * Tests of CHeatSource, a circuit element whose outlet temperature follows from the heat balance
 * T_out = T_in + Q / (m × cp). Each test builds its own source; WorkedExample gives inputs whose
 * outlet is 85 + 50 / (2 × 4.2) ≈ 90.952 deg C. The tests check when that outlet is recomputed or
 * kept, how the coolant type sets the capacity from ox::Options, and the validation, print and
 * drawing texts. They also check how a source's block and its channel range are written to and
 * read from a data file. Beeps and message boxes are read back from the fake platform.
 */
#include "model/heat_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <functional>
#include <string>
#include <vector>

#include "circuit_fixtures.h"
#include "model/cooling_system.h"
#include "numerics/platform.h"
#include "store/data_file.h"
#include "support/fake_platform.h"
#include "support/recording_surface.h"
#include "support/temp_dir.h"

namespace {

using ox::CHeatSource;
using oxtest::Fake;

// 85 deg C in, 50 kW, 4.2 kJ/kg.C, 2 kg/s.
void WorkedExample(CHeatSource& source) {
  // With these inputs the heat capacity flow is 2 × 4.2 = 8.4 kW/C, so 50 kW raises the coolant by
  // about 5.952 C to about 90.952.
  source.SetTInPrimary(85);
  source.SetHeatRejection(50);
  source.SetSpecificHeatCapacityPrime(4.2);
  source.SetMassFlowPrimary(2);
}

// A new source has no coolant type and zero capacity, and starts with a single channel for its
// outlet temperature; the channel collection is read from index 1 here.
TEST(HeatSource, CreatedEmptyWithItsOneChannel) {
  CHeatSource source;
  EXPECT_EQ(std::string(source.ClassName()), "CHeatSource");
  EXPECT_EQ(source.CoolantTypePrimary(), 0);
  EXPECT_EQ(source.SpecificHeatCapacityPrime(), 0);
  EXPECT_FALSE(source.IsEngine());
  ASSERT_EQ(source.Channels()->Count(), 1);
  const ox::CChannel& c = source.Channels()->Item(1);
  EXPECT_EQ(c.Key, "TOutPrimary");
  EXPECT_EQ(c.LongName, "TOutPrimary");
  EXPECT_EQ(c.Units, "deg C");
  EXPECT_EQ(c.Min, 80);
  EXPECT_EQ(c.Max, 120);
  EXPECT_EQ(c.ContourStep, 2);
  EXPECT_EQ(c.Index, 2);
}

TEST(HeatSource, OutletFromTheHeatBalance) {
  CHeatSource source;
  WorkedExample(source);
  EXPECT_NEAR(source.TOutPrimary(), 90.952, 0.0005);
  EXPECT_DOUBLE_EQ(source.TOutPrimary(), 85 + 50 / 8.4);

  // With no heat the rise is zero, so the outlet equals the inlet exactly.
  source.SetHeatRejection(0);
  EXPECT_EQ(source.TOutPrimary(), 85);
  // Negative heat cools the coolant: -8.4 / 8.4 = -1 C, so 85 becomes 84.
  source.SetHeatRejection(-8.4);
  EXPECT_EQ(source.TOutPrimary(), 84);
  // A solvable balance never beeps.
  EXPECT_EQ(Fake().beeps, 0);
}

TEST(HeatSource, EveryInputOfTheFormulaMakesTheNextReadRecompute) {
  // Each entry changes one input of the formula; the coolant type counts too, because choosing oil
  // replaces the capacity of 4.2.
  const std::vector<std::pair<const char*, std::function<void(CHeatSource&)>>> writes = {
      {"TInPrimary", [](CHeatSource& s) { s.SetTInPrimary(95); }},
      {"HeatRejection", [](CHeatSource& s) { s.SetHeatRejection(84); }},
      {"SpecificHeatCapacityPrime", [](CHeatSource& s) { s.SetSpecificHeatCapacityPrime(2.1); }},
      {"MassFlowPrimary", [](CHeatSource& s) { s.SetMassFlowPrimary(1); }},
      {"CoolantTypePrimary", [](CHeatSource& s) { s.SetCoolantTypePrimary(ox::kCoolantOil); }},
  };
  for (const auto& [name, write] : writes) {
    SCOPED_TRACE(name);
    CHeatSource source;
    WorkedExample(source);
    const double before = source.TOutPrimary();
    // A second read with no write between must give the same value, so the outlet is held between
    // reads.
    EXPECT_EQ(source.TOutPrimary(), before);
    write(source);
    // After any one of these writes the held outlet must not be reused.
    EXPECT_NE(source.TOutPrimary(), before);
  }
}

// Without a mass flow the balance cannot be solved: the outlet keeps its starting 0 and every read
// beeps again, so a failed solution is never held.
TEST(HeatSource, NoFlowBeepsKeepsThePreviousOutletAndRetriesOnTheNextRead) {
  CHeatSource source;
  source.SetTInPrimary(85);
  source.SetHeatRejection(50);
  source.SetSpecificHeatCapacityPrime(4.2);
  EXPECT_EQ(source.TOutPrimary(), 0);
  EXPECT_EQ(Fake().beeps, 1);
  EXPECT_EQ(source.TOutPrimary(), 0);
  EXPECT_EQ(Fake().beeps, 2);

  source.SetMassFlowPrimary(2);
  const double good = source.TOutPrimary();
  // Zero flow and zero heat make 0 / 0; the last good outlet is kept rather than replaced.
  source.SetMassFlowPrimary(0);
  source.SetHeatRejection(0);  // 0 / 0
  EXPECT_EQ(source.TOutPrimary(), good);
  EXPECT_EQ(Fake().beeps, 3);

  // 1e300 × 1e300 overflows to infinity, which is treated as a failed solution as well: same
  // outlet, one more beep.
  source.SetMassFlowPrimary(1e300);
  source.SetSpecificHeatCapacityPrime(1e300);  // the product overflows
  EXPECT_EQ(source.TOutPrimary(), good);
  EXPECT_EQ(Fake().beeps, 4);
}

// Only type 1 (water) and type 2 (oil) take a capacity from the options; any other type is stored
// but leaves the capacity already set.
TEST(HeatSource, CoolantTypeTakesTheCapacityOfWaterOrOilOnly) {
  ox::Options().CpWater = 4.1;
  ox::Options().CpOil = 1.9;
  CHeatSource source;
  source.SetSpecificHeatCapacityPrime(3);
  source.SetCoolantTypePrimary(3);
  EXPECT_EQ(source.SpecificHeatCapacityPrime(), 3);
  EXPECT_EQ(source.CoolantTypePrimary(), 3);
  source.SetCoolantTypePrimary(2);
  EXPECT_EQ(source.SpecificHeatCapacityPrime(), 1.9);
  source.SetCoolantTypePrimary(1);
  EXPECT_EQ(source.SpecificHeatCapacityPrime(), 4.1);
}

TEST(HeatSource, ValidationMessages) {
  struct Case {
    double flow, cp;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {2, 4.2, ""},
      {0, 4.2, "Hot fluid mass flow must be greater than 0\r\n"},
      {2, -1, "Specific heat capacity must be greater than 0\r\n"},
      {-1, 0, "Hot fluid mass flow must be greater than 0\r\nSpecific heat capacity must be greater than 0\r\n"},
  };
  for (const auto& c : cases) {
    CHeatSource source;
    source.SetMassFlowPrimary(c.flow);
    source.SetSpecificHeatCapacityPrime(c.cp);
    // The string starts as "stale" to show that IsValid replaces the text rather than adding to
    // it.
    std::string messages = "stale";
    // Each failing check adds its own CRLF-ended line, the flow line before the capacity line;
    // zero fails both checks, as well as negative values.
    EXPECT_EQ(source.IsValid(messages), c.expected.empty());
    EXPECT_EQ(messages, c.expected);
  }
  // A heat that is no number is told by the field's label; an engine block's heat is its
  // circuit's, checked there.
  for (bool engine : {false, true}) {
    CHeatSource source;
    source.SetMassFlowPrimary(2);
    source.SetSpecificHeatCapacityPrime(4.2);
    source.SetIsEngine(engine);
    // A NaN heat fails validation only for a source that is not an engine block; an engine block
    // passes with no text.
    source.SetHeatRejection(std::numeric_limits<double>::quiet_NaN());
    std::string messages;
    EXPECT_EQ(source.IsValid(messages), engine);
    EXPECT_EQ(messages, engine ? "" : "Heat rejection to coolant is not a number\r\n");
  }
}

TEST(HeatSource, CloneCopiesTheInputsButNotTheCoolantTypeAndHasItsOwnChannels) {
  CHeatSource source;
  WorkedExample(source);
  source.SetCoolantTypePrimary(1);
  source.SetSpecificHeatCapacityPrime(3.3);
  source.SetDescription("block");
  source.SetIsEngine(true);
  source.SetKey("Engine Block 1");
  source.SetName("V8");
  source.Channels()->Item(1).Max = 150;

  // The clone keeps every other input, including the capacity 3.3, but its coolant type is back to
  // 0 and its channel starts over at Max 120, not the 150 set on the original.
  auto copy = source.Clone();
  auto* clone = dynamic_cast<CHeatSource*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->CoolantTypePrimary(), 0);
  EXPECT_EQ(clone->SpecificHeatCapacityPrime(), 3.3);
  EXPECT_EQ(clone->Description(), "block");
  EXPECT_TRUE(clone->IsEngine());
  EXPECT_EQ(clone->Key(), "Engine Block 1");
  EXPECT_EQ(clone->Name(), "V8");
  EXPECT_EQ(clone->HeatRejection(), 50);
  EXPECT_EQ(clone->MassFlowPrimary(), 2);
  EXPECT_EQ(clone->TInPrimary(), 85);
  EXPECT_NE(clone->Channels(), source.Channels());
  EXPECT_EQ(clone->Channels()->Item(1).Max, 120);
}

TEST(HeatSource, PrintLines) {
  CHeatSource source;
  source.SetName("Engine Block 1");
  source.SetDescription("V8");
  source.SetHeatRejection(137.5);
  std::string text;
  // The print text is the name line with one tab and each field with two tabs, every line ending
  // in CRLF, and the heat shown with one decimal and its unit.
  source.GetPrintData(text);
  EXPECT_EQ(text, "\tEngine Block 1:\r\n\t\tDescription = V8\r\n\t\tHeat rejection to coolant = 137.5 [kW]\r\n");
}

TEST(HeatSource, DrawingOfAnEngineBlockAndOfAnotherSource) {
  for (bool engine : {true, false}) {
    SCOPED_TRACE(engine ? "engine block" : "heat source");
    CHeatSource source;
    WorkedExample(source);
    source.TOutPrimary();
    source.SetIsEngine(engine);
    source.SetName("Engine");
    oxtest::RecordingSurface surface;
    // The width is set and the record cleared before drawing, so only Draw's own calls are seen;
    // no Width call means Draw leaves the width as it finds it.
    surface.SetDrawWidth(2);
    surface.calls.clear();
    source.Draw(surface, 1000, 500, 1000);

    const auto circles = surface.Of("Circle");
    // An engine block has a second circle of radius 200 inside the radius-250 symbol; another
    // source has only the outer one.
    ASSERT_EQ(circles.size(), engine ? 2u : 1u);
    EXPECT_EQ(circles[0].args, (std::vector<double>{1500, 1000, 250}));
    if (engine) {
      EXPECT_EQ(circles[1].args, (std::vector<double>{1500, 1000, 200}));
    }
    for (const auto& c : circles) EXPECT_EQ(c.colour, ox::kRed);

    const auto lines = surface.Of("Line");
    ASSERT_EQ(lines.size(), 4u);
    // The inlet line ends at the circle's left edge (1500 - 250) and the outlet line starts at its
    // right edge (1500 + 250).
    EXPECT_EQ(lines[0].args, (std::vector<double>{1000, 1000, 1250, 1000}));
    EXPECT_EQ(lines[1].args, (std::vector<double>{1750, 1000, 2000, 1000}));
    // The two short lines meet at (1250, 1000), forming an arrowhead at the inlet.
    EXPECT_EQ(lines[2].args, (std::vector<double>{1100, 1050, 1250, 1000}));
    EXPECT_EQ(lines[3].args, (std::vector<double>{1100, 950, 1250, 1000}));

    const auto printed = surface.Of("Print");
    ASSERT_EQ(printed.size(), 3u);
    // The name, bold and black, centred under the symbol (6 bold characters of 120).
    EXPECT_EQ(printed[0].text, "Engine");
    EXPECT_TRUE(printed[0].bold);
    EXPECT_EQ(printed[0].colour, ox::kBlack);
    EXPECT_EQ(printed[0].args, (std::vector<double>{1500 - 360, 1600}));
    // The outlet temperature in red above the end of the outlet line.
    EXPECT_EQ(printed[1].text, "91.0 C");
    EXPECT_FALSE(printed[1].bold);
    EXPECT_EQ(printed[1].colour, ox::kRed);
    EXPECT_DOUBLE_EQ(printed[1].args[0], 2000 - 300);
    EXPECT_DOUBLE_EQ(printed[1].args[1], 950 - 1.15 * 200);
    // The heat in black, centred on the circle.
    EXPECT_EQ(printed[2].text, "50.0 kW");
    EXPECT_EQ(printed[2].colour, ox::kBlack);
    EXPECT_EQ(printed[2].args, (std::vector<double>{1500 - 350, 1000 - 100}));

    EXPECT_TRUE(surface.Of("Width").empty());
  }
}

TEST(HeatSource, DrawingShowsTheStoredOutletWithoutComputing) {
  CHeatSource source;
  WorkedExample(source);
  oxtest::RecordingSurface surface;
  source.Draw(surface, 0, 0, 1000);
  // Without an earlier read of TOutPrimary the printed outlet is the stored starting 0, so Draw
  // does not solve the balance.
  EXPECT_EQ(surface.Printed()[1], "0.0 C");
}

class HeatSourceFileTest : public testing::Test {
 protected:
  oxtest::TempDir dir;
  // Each test writes to its own temporary folder; the section is the key prefix of the source's
  // block.
  std::string file = dir.File("source.csy");
  const std::string section = "Water Circuit:Engine Block 1";
};

TEST_F(HeatSourceFileTest, BlockRoundTrip) {
  CHeatSource source;
  source.SetCoolantTypePrimary(2);
  source.SetDescription("V8");
  source.SetHeatRejection(120);
  source.SetIsEngine(true);
  source.SetKey("Engine Block 1");
  source.SetMassFlowPrimary(3);
  source.SetName("Main engine");
  source.SetTInPrimary(88);
  source.WriteData(file, section);

  ox::CDataFile store;
  store.LoadFile(file);
  const std::vector<std::string> keys = {section + ":FILEVERSION", section + ":DESCRIPTION",
                                         section + ":COOLANT TYPE PRIME", section + ":HEAT SUPPLIED",
                                         section + ":IS ENGINE",       section + ":KEY",
                                         section + ":MASS FLOW PRIME", section + ":NAME",
                                         section + ":T IN"};
  // The keys appear in the order they are written.
  EXPECT_EQ(store.Keys(), keys);  // no specific heat capacity; channels as they start: none
  EXPECT_EQ(store.GetText(section + ":FILEVERSION"), "C HEAT SOURCE 1.0");

  CHeatSource read;
  read.ReadData(file, section);
  EXPECT_EQ(read.CoolantTypePrimary(), 2);
  // The capacity is not stored, so reading derives it from coolant type 2 as the oil capacity.
  EXPECT_EQ(read.SpecificHeatCapacityPrime(), ox::Options().CpOil);
  EXPECT_EQ(read.Description(), "V8");
  EXPECT_EQ(read.HeatRejection(), 120);
  EXPECT_TRUE(read.IsEngine());
  EXPECT_EQ(read.Key(), "Engine Block 1");
  EXPECT_EQ(read.MassFlowPrimary(), 3);
  EXPECT_EQ(read.Name(), "Main engine");
  EXPECT_EQ(read.TInPrimary(), 88);
  EXPECT_EQ(read.Channels()->Item(1).Max, 120);
  // The expected outlet takes the oil capacity as 2.1 kJ/kg.C: 88 + 120 / 6.3.
  EXPECT_DOUBLE_EQ(read.TOutPrimary(), 88 + 120 / (2.1 * 3));
  EXPECT_TRUE(Fake().messages.empty());
}

// The range chosen for an engine block's channel (Select Channel) is written in its block
// with the exchangers' channel tags and read back; only a channel that differs from how
// it starts is written.
TEST_F(HeatSourceFileTest, AChannelRangeTheUserChoseIsWrittenAndReadBack) {
  CHeatSource source;
  source.SetIsEngine(true);
  // Channels can also be looked up by key.
  ox::CChannel& channel = source.Channels()->Item("TOutPrimary");
  channel.Min = 60;
  channel.Max = 150;
  channel.ContourStep = 5;
  source.WriteData(file, section);

  ox::CDataFile store;
  store.LoadFile(file);
  // A changed channel is stored as a nested block named after its key.
  const std::string block = section + ":CHANNEL TOutPrimary";
  EXPECT_EQ(store.GetText(block + ":FILEVERSION"), "C CHANNEL 1.0");
  EXPECT_EQ(store.GetNumber(block + ":MAX"), 150);
  EXPECT_EQ(store.GetText(block + ":KEY"), "TOutPrimary");

  CHeatSource read;
  read.ReadData(file, section);
  const ox::CChannel& back = read.Channels()->Item("TOutPrimary");
  EXPECT_EQ(back.Min, 60);
  EXPECT_EQ(back.Max, 150);
  EXPECT_EQ(back.ContourStep, 5);
  // The units are not read from the file: they stay as the channel starts.
  EXPECT_EQ(back.Units, "deg C");
  // Reading fills the existing channel rather than adding a second one.
  EXPECT_EQ(read.Channels()->Count(), 1);
  EXPECT_TRUE(Fake().messages.empty());
}

// The bundled example never chose a heat source's range: it reads and writes exactly as
// it did before channel ranges of heat sources were kept.
TEST(HeatSourceFile, TheBundledExamplesReadAndWriteAsBefore) {
  oxtest::TempDir dir;
  for (const char* name : {"race-car.csy", "minimal.csy", "road-car.csy"}) {
    SCOPED_TRACE(name);
    auto doc = ox::CCoolingSystem::MakeDefault();
    doc->ReadData(std::string(OX_SOURCE_DIR "/examples/") + name);
    const std::string written = dir.File(name);
    doc->WriteData(written);
    // Each example must come back byte for byte after a read and a write.
    EXPECT_EQ(oxtest::ReadAll(written), oxtest::ReadAll(std::string(OX_SOURCE_DIR "/examples/") + name));
  }
}

TEST_F(HeatSourceFileTest, AnotherVersionWarnsAndStillLoadsAndAStoredCapacityWins) {
  ox::CDataFile store;
  store.SetValue(section + ":FILEVERSION", "C HEAT SOURCE 0.5");
  store.SetValue(section + ":COOLANT TYPE PRIME", int16_t{1});
  store.SetValue(section + ":IS ENGINE", "false");
  store.SetValue(section + ":HEAT SUPPLIED", 10.0);
  store.SetValue(section + ":SPECIFIC HEAT CAP COLD", 3.5);
  store.SaveFile(file, false);

  CHeatSource read;
  read.ReadData(file, section);
  // A version mismatch shows a single OK message, but the values are still read.
  ASSERT_EQ(Fake().Texts(), std::vector<std::string>{"Cannot load " + file +
                                                     " since file version does not match required version: "
                                                     "C HEAT SOURCE 1.0"});
  EXPECT_EQ(Fake().messages[0].buttons, ox::MsgButtons::OK);
  EXPECT_EQ(read.HeatRejection(), 10);
  // A stored capacity overrides the water capacity that coolant type 1 would give.
  EXPECT_EQ(read.SpecificHeatCapacityPrime(), 3.5);
  EXPECT_FALSE(read.IsEngine());
}

TEST_F(HeatSourceFileTest, FileErrorsArePassedOnUnderTheSourcesName) {
  CHeatSource source;
  // File errors are raised as OxError, with the failing method named as the source.
  const ox::OxError missing = oxtest::CatchOx([&] { source.ReadData(dir.File("none.csy"), section); });
  EXPECT_EQ(missing.Number(), ox::err::FileNotFound);
  EXPECT_EQ(missing.Source(), "CHeatSource.ReadData");

  ox::CDataFile store;
  store.SetValue(section + ":IS ENGINE", "perhaps");
  store.SaveFile(file, false);
  const ox::OxError bad = oxtest::CatchOx([&] { source.ReadData(file, section); });
  // A value that is not a boolean for IS ENGINE gives a type mismatch.
  EXPECT_EQ(bad.Number(), ox::err::TypeMismatch);
  EXPECT_EQ(bad.Source(), "CHeatSource.ReadData");

  const ox::OxError write =
      oxtest::CatchOx([&] { source.WriteData((dir.path() / "no folder" / "x.csy").string(), section); });
  EXPECT_EQ(write.Source(), "CHeatSource.WriteData");
}

}  // namespace
