/*
 * Tests for CDuctedHeatExchanger that pin down its behaviour: the eight result channels a new
 * element carries, which setters invalidate the air-flow and heat solutions, the duct air-flow
 * iteration and how it fails, the heat balance on the solved flow, validation messages and their
 * order, and the print-out, clone, file round trip and drawing. Most tests build an element
 * through Configure, which loads the shared radiator fixtures by file name, and then read a result
 * so that the lazy solves run. Reading TOutPrimary solves the air flow and then the heat when they
 * are stale, while MassFlowSecondary solves only the air flow. Beeps and shown messages are read
 * back through Fake().
 */
#include "model/ducted_heat_exchanger.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "exchanger_fixtures.h"
#include "numerics/error.h"
#include "numerics/kalto.h"
#include "numerics/numtext.h"
#include "numerics/platform.h"
#include "store/data_file.h"
#include "support/fake_platform.h"
#include "support/recording_surface.h"
#include "support/temp_dir.h"

namespace {

using ox::CDuctedHeatExchanger;
using oxtest::CrLfLines;
using oxtest::Fake;

// Fixture whose base supplies the temporary folder `dir` used by the file tests. Configure names
// the matrix file for the car and for the model: the test comments treat "RAD" as
// velocity-dependent tables and "FLAT" as a constant loss coefficient and heat transfer
// coefficient.
class DuctedHeatExchangerTest : public oxtest::MatrixFolderTest {
 protected:
  // The shared test radiator (exchanger_fixtures.h) at 20 m/s.
  static void Configure(CDuctedHeatExchanger& dhe, const std::string& car, const std::string& model) {
    oxtest::ConfigureRadiator(dhe, car, model);
  }
};

// A default-constructed element has zero area, coolant type and heat capacity, both validity flags
// cleared, and an empty heat-transfer table, yet it already owns its channel set.
TEST(DuctedHeatExchangerCreation, StartsEmptyWithItsEightChannels) {
  CDuctedHeatExchanger dhe;
  EXPECT_EQ(std::string(dhe.ClassName()), "CDuctedHeatExchanger");
  EXPECT_EQ(dhe.MatrixArea(), 0);
  EXPECT_EQ(dhe.CoolantTypePrimary(), 0);
  EXPECT_EQ(dhe.SpecificHeatCapacityPrimary(), 0);
  EXPECT_FALSE(dhe.AirFlowValid());
  EXPECT_FALSE(dhe.HeatValid());
  EXPECT_TRUE(dhe.HeatTransferTable().Empty());

  // Each expected channel carries its contour range (min, max, step) and its own Index. The Index
  // differs from its position in the collection.
  struct Expected {
    const char* key;
    const char* units;
    double min, max, step;
    int index;
  };
  // The list follows collection order, not Index order: HeatRejected sits fourth but carries index
  // 1, and VRatio sits sixth with index 8.
  const std::vector<Expected> expected = {
      {"TOutPrimary", "deg C", 80, 120, 2, 2}, {"TOutAir", "deg C", 80, 120, 2, 3},
      {"HeatTransferCoeff", "kW/C.m2", 0, 20, 1, 6}, {"HeatRejected", "kW", 0, 400, 10, 1},
      {"VAir", "m/s", 0, 50, 2, 4}, {"VRatio", "%", 10, 30, 2, 8},
      {"PressureDrop", "Cp", 0, 20, 1, 5}, {"Drag", "N", 0, 200, 10, 7},
  };
  // Asserted rather than expected, so the loop below never asks for an item past the end.
  ASSERT_EQ(dhe.Channels()->Count(), static_cast<int>(expected.size()));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Item takes 1-based positions, hence i + 1.
    const ox::CChannel& c = dhe.Channels()->Item(static_cast<int>(i) + 1);
    SCOPED_TRACE(expected[i].key);
    EXPECT_EQ(c.Key, expected[i].key);
    // Every channel uses its key as its long name.
    EXPECT_EQ(c.LongName, expected[i].key);
    EXPECT_EQ(c.Units, expected[i].units);
    EXPECT_EQ(c.Min, expected[i].min);
    EXPECT_EQ(c.Max, expected[i].max);
    EXPECT_EQ(c.ContourStep, expected[i].step);
    EXPECT_EQ(c.Index, expected[i].index);
  }
}

// Width, height and coolant type: tests/model/matrix_heat_exchanger_test.cpp.
TEST(DuctedHeatExchangerCreation, TheAreaCanBeSetOnItsOwn) {
  // A clone sets it before width and height.
  CDuctedHeatExchanger dhe;
  dhe.SetMatrixWidth(0.5);
  dhe.SetMatrixHeight(0.4);
  // The explicit 0.3 replaces the 0.5 × 0.4 = 0.2 that width and height give, and reading the area
  // does not recompute it from them.
  dhe.SetMatrixArea(0.3);
  EXPECT_EQ(dhe.MatrixArea(), 0.3);
}

// For each setter, the test checks which of the two cached solutions it marks stale. Width and
// height clear neither flag, although the same-air-speed test below shows that they still count as
// changed inputs when the air speed is set again.
TEST_F(DuctedHeatExchangerTest, EachSetterMarksStaleWhatItFeeds) {
  struct Case {
    const char* name;
    std::function<void(CDuctedHeatExchanger&)> set;
    bool clearsAirFlow, clearsHeat;
  };
  const std::vector<Case> cases = {
      {"AirSpeed", [](auto& d) { d.SetAirSpeed(25); }, true, false},
      {"Angle", [](auto& d) { d.SetAngle(10); }, true, false},
      {"ModelAirSpeed", [](auto& d) { d.SetModelAirSpeed(21); }, true, false},
      {"ModelAirTemperature", [](auto& d) { d.SetModelAirTemperature(16); }, true, false},
      {"ModelPressureFront", [](auto& d) { d.SetModelPressureFront(501); }, true, false},
      {"ModelPressureFrontBlanked", [](auto& d) { d.SetModelPressureFrontBlanked(701); }, true, false},
      {"ModelPressureBack", [](auto& d) { d.SetModelPressureBack(11); }, true, false},
      {"MassFlowPrimary", [](auto& d) { d.SetMassFlowPrimary(2); }, false, true},
      {"MassFlowSecondary", [](auto& d) { d.SetMassFlowSecondary(2); }, false, true},
      {"SpecificHeatCapacityPrimary", [](auto& d) { d.SetSpecificHeatCapacityPrimary(3); }, false, true},
      {"TInPrimary", [](auto& d) { d.SetTInPrimary(90); }, false, true},
      {"TInSecondary", [](auto& d) { d.SetTInSecondary(25); }, false, true},
      {"CoolantTypePrimary", [](auto& d) { d.SetCoolantTypePrimary(2); }, false, true},
      {"MatrixArea", [](auto& d) { d.SetMatrixArea(0.3); }, true, true},
      {"MatrixWidth", [](auto& d) { d.SetMatrixWidth(0.6); }, false, false},
      {"MatrixHeight", [](auto& d) { d.SetMatrixHeight(0.3); }, false, false},
      {"VKQFilenameCar", [](auto& d) { d.SetVKQFilenameCar("FLAT"); }, true, true},
      {"ModelVKQFilename", [](auto& d) { d.SetModelVKQFilename("RAD"); }, true, true},
      {"Name", [](auto& d) { d.SetName("x"); }, false, false},
      {"Key", [](auto& d) { d.SetKey("x"); }, false, false},
      {"Description", [](auto& d) { d.SetDescription("x"); }, false, false},
  };
  // Each case starts from a freshly configured element, so one setter's effect cannot leak into
  // the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDuctedHeatExchanger dhe;
    Configure(dhe, "RAD", "RAD");
    // Reading TOutPrimary runs both solves, so both flags are set (asserted next) and `before`
    // holds the solved outlet.
    const double before = dhe.TOutPrimary();
    ASSERT_TRUE(dhe.AirFlowValid() && dhe.HeatValid());
    c.set(dhe);
    // The air-speed, angle, model-tunnel and area setters clear the air-flow flag. The primary and
    // secondary flow, temperature, heat capacity and coolant setters clear the heat flag. The two
    // file names clear both.
    EXPECT_EQ(dhe.AirFlowValid(), !c.clearsAirFlow);
    EXPECT_EQ(dhe.HeatValid(), !c.clearsHeat);
    // Stored thermal results stay in place until a heat input is set.
    if (!c.clearsHeat) {
      EXPECT_EQ(dhe.TOutPrimary(), before);
    }
  }
  // No setter beeps or shows a message, even the ones that reload matrix files.
  EXPECT_EQ(Fake().beeps, 0);
  EXPECT_TRUE(Fake().messages.empty());
}

// Car and model share the matrix, the car runs at the tunnel speed and the model's drop
// lies on a tabulated point: the first guess already meets the duct coefficient, so the
// iteration stops after one pass, leaving the root finder's 10 % first step in the field.
TEST_F(DuctedHeatExchangerTest, SameMatrixAtTunnelSpeedStopsAfterOnePass) {
  CDuctedHeatExchanger dhe;
  Configure(dhe, "RAD", "RAD");
  const double airFlow = dhe.MassFlowSecondary();

  // 1.1 × 10 = 11 m/s, which gives a velocity ratio of 11 / 20 × 100 = 55 % against the 20 m/s
  // tunnel speed.
  EXPECT_NEAR(dhe.FaceVelocity(), 1.1 * 10, 1e-4);
  EXPECT_NEAR(dhe.VelocityRatio(), 1.1 * 10 / 20 * 100, 1e-3);
  EXPECT_NEAR(dhe.PressureDrop(), 8, 1e-5);  // the loss coefficient at Vm, not at 1.1 Vm
  const double rho = ox::AirDensity(20);
  // Air mass flow is face velocity × area 0.2 m² × density at the 20 °C air inlet, so 11 × 0.2 ×
  // ρ.
  EXPECT_DOUBLE_EQ(airFlow, dhe.FaceVelocity() * 0.2 * rho);
  // Drag is v² × ½ρ × loss coefficient × area × cos(angle). With the angle at 0 the cosine is 1.
  EXPECT_DOUBLE_EQ(dhe.Drag(), dhe.FaceVelocity() * dhe.FaceVelocity() * (rho * 0.5) * dhe.PressureDrop() * 0.2 *
                                   std::cos(0.0));
  EXPECT_TRUE(dhe.AirFlowValid());
  EXPECT_FALSE(dhe.HeatValid());  // the air flow alone does not run the heat solution
  EXPECT_EQ(Fake().beeps, 0);
}

// With a car matrix whose loss does not depend on velocity, the duct equation scales
// with the car's speed: the face velocity and the air flow follow it, the ratio stays.
TEST_F(DuctedHeatExchangerTest, DoublingTheAirSpeedDoublesTheAirFlow) {
  // Both elements use the FLAT car matrix and differ only in air speed: 15 m/s against 30 m/s.
  CDuctedHeatExchanger slow, fast;
  Configure(slow, "FLAT", "RAD");
  Configure(fast, "FLAT", "RAD");
  slow.SetAirSpeed(15);
  fast.SetAirSpeed(30);
  const double slowFlow = slow.MassFlowSecondary();
  const double fastFlow = fast.MassFlowSecondary();
  // The ratio is compared within a tolerance rather than exactly, because each speed is reached by
  // its own iteration.
  EXPECT_NEAR(fastFlow / slowFlow, 2, 2e-3);
  EXPECT_NEAR(fast.FaceVelocity() / slow.FaceVelocity(), 2, 2e-3);
  EXPECT_NEAR(fast.VelocityRatio(), slow.VelocityRatio(), 0.1);
  // The FLAT loss coefficient is 0.5 at any velocity, so the pressure drop is exactly that.
  EXPECT_EQ(fast.PressureDrop(), 0.5);
}

// A circuit sets the air speed before every solve. Set again to the same speed, the
// solved air flow is kept while the air temperature, the matrix area and the stored air
// flow are those it was solved with; otherwise it is solved again, and what it gives is
// what an element set up afresh with the same inputs gives, to the bit.
TEST_F(DuctedHeatExchangerTest, TheSameAirSpeedKeepsTheAirFlowOnlyWhileItsInputsStand) {
  // Each case changes one input between two SetAirSpeed calls with the same speed. `kept` says
  // whether the air flow stays valid across the second call.
  struct Case {
    const char* name;
    std::function<void(CDuctedHeatExchanger&)> change;
    bool kept;
  };
  // Primary-side inputs leave the air solution alone. Air inlet temperature, width, height and the
  // stored air flow force a new solve.
  const std::vector<Case> cases = {
      {"nothing", [](auto&) {}, true},
      {"TInPrimary", [](auto& d) { d.SetTInPrimary(90); }, true},
      {"MassFlowPrimary", [](auto& d) { d.SetMassFlowPrimary(2); }, true},
      {"TInSecondary", [](auto& d) { d.SetTInSecondary(35); }, false},
      {"MatrixWidth", [](auto& d) { d.SetMatrixWidth(0.6); }, false},
      {"MatrixHeight", [](auto& d) { d.SetMatrixHeight(0.3); }, false},
      {"MassFlowSecondary", [](auto& d) { d.SetMassFlowSecondary(2); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDuctedHeatExchanger dhe, fresh;
    Configure(dhe, "RAD", "RAD");
    // Moving away from the configured 20 m/s and reading TOutPrimary gives a solved state at 30
    // m/s to compare against.
    dhe.SetAirSpeed(30);
    dhe.TOutPrimary();
    c.change(dhe);
    dhe.SetAirSpeed(30);
    EXPECT_EQ(dhe.AirFlowValid(), c.kept);
    // The fresh element takes the same change before its first air-speed set, so its single solve
    // sees the same inputs as the second call on dhe.
    Configure(fresh, "RAD", "RAD");
    c.change(fresh);
    fresh.SetAirSpeed(30);
    // bit_cast compares the exact bits of the doubles, so a kept flow that differs in its last
    // digit from a fresh solve fails here.
    EXPECT_EQ(std::bit_cast<uint64_t>(dhe.MassFlowSecondary()), std::bit_cast<uint64_t>(fresh.MassFlowSecondary()));
    EXPECT_EQ(std::bit_cast<uint64_t>(dhe.Drag()), std::bit_cast<uint64_t>(fresh.Drag()));
    // The heat solution on the kept or new air flow, with the inlet a circuit sets next.
    dhe.SetTInPrimary(95);
    fresh.SetTInPrimary(95);
    EXPECT_EQ(std::bit_cast<uint64_t>(dhe.TOutPrimary()), std::bit_cast<uint64_t>(fresh.TOutPrimary()));
  }
  EXPECT_EQ(Fake().beeps, 0);
}

// Two identical elements differ only in the matrix angle: 0 against 90 degrees.
TEST_F(DuctedHeatExchangerTest, DragFollowsTheMatrixAngle) {
  CDuctedHeatExchanger upright, flat;
  Configure(upright, "RAD", "RAD");
  Configure(flat, "RAD", "RAD");
  flat.SetAngle(90);
  // Reading the air mass flow runs the air solve, after which Drag holds its result.
  upright.MassFlowSecondary();
  flat.MassFlowSecondary();
  // A clearly non-zero upright drag makes the relative tolerance below meaningful.
  ASSERT_GT(upright.Drag(), 1);
  // cos(3.1415926 / 2) is not quite 0.
  EXPECT_NEAR(flat.Drag(), 0, 1e-6 * upright.Drag());
  // The angle enters only the drag, not the face velocity.
  EXPECT_EQ(flat.FaceVelocity(), upright.FaceVelocity());
}

TEST_F(DuctedHeatExchangerTest, HeatFromCoefficientAreaAndInletTemperatures) {
  CDuctedHeatExchanger dhe;
  Configure(dhe, "FLAT", "RAD");  // a coefficient of 1 kW/C.m2 at every flow
  const double tOut = dhe.TOutPrimary();
  EXPECT_EQ(dhe.HeatTransferCoeff(), 1);
  // 1 kW/C.m² × area 0.2 m² × inlet difference (100 − 20) = 16 kW.
  EXPECT_DOUBLE_EQ(dhe.HeatExchanged(), 16);
  // Primary outlet = 100 − Q / (primary flow 1 kg/s × heat capacity 4.2) = 100 − 16 / 4.2.
  EXPECT_DOUBLE_EQ(tOut, 100 - 16 / 4.2);
  // Air outlet = Q / (air mass flow × 1.0) + inlet 20, with the air side's heat capacity entering
  // as 1.0.
  EXPECT_DOUBLE_EQ(dhe.TOutSecondary(), 16 / (1.0 * dhe.StoredMassFlowSecondary()) + 20);
  EXPECT_TRUE(dhe.HeatValid());

  // No temperature difference, no heat.
  dhe.SetTInPrimary(20);
  // Equal inlets give a zero temperature difference, so Q is 0 and both outlets equal their inlets
  // exactly.
  EXPECT_EQ(dhe.TOutPrimary(), 20);
  EXPECT_EQ(dhe.HeatExchanged(), 0);
  EXPECT_EQ(dhe.TOutSecondary(), 20);
  EXPECT_EQ(Fake().beeps, 0);
}

TEST_F(DuctedHeatExchangerTest, TheCoefficientIsLookedUpAtTheDensityCorrectedVelocity) {
  CDuctedHeatExchanger dhe;
  Configure(dhe, "RAD", "RAD");
  dhe.TOutPrimary();
  const float rho = ox::AirDensity(20);
  // The velocity is recomputed as stored air mass flow / density / area 0.2, in float, as the
  // element is expected to use it.
  const float v = static_cast<float>(dhe.StoredMassFlowSecondary() / rho / 0.2);
  std::string status;
  // The lookup is at the 1 kg/s primary flow column in the fixture radiator table. `status` is
  // only the out parameter the call requires.
  EXPECT_EQ(dhe.HeatTransferCoeff(), ox::HeatTransferLookup(1, v, oxtest::kRadiatorHeatTransfer, status, rho));
  EXPECT_GT(dhe.HeatTransferCoeff(), 1.4);  // between the 10 and 20 m/s rows
  EXPECT_LT(dhe.HeatTransferCoeff(), 2.0);
}

// With no air speed the duct coefficient divides by zero: one beep for the air flow,
// and the heat solution that follows stores its first results and then fails on the
// zero air mass flow it read, a second beep. The air flow is not solved twice.
TEST_F(DuctedHeatExchangerTest, NoAirSpeedBeepsTwiceAndKeepsWhatWasStored) {
  // Same configured radiator, with only the car's air speed set to 0.
  CDuctedHeatExchanger dhe;
  Configure(dhe, "RAD", "RAD");
  dhe.SetAirSpeed(0);

  const double tOut = dhe.TOutPrimary();
  EXPECT_EQ(Fake().beeps, 2);
  EXPECT_TRUE(Fake().messages.empty());
  // After the failed air solve, the face velocity and the stored air mass flow both stay at 0.
  EXPECT_EQ(dhe.FaceVelocity(), 0);
  EXPECT_EQ(dhe.StoredMassFlowSecondary(), 0);
  EXPECT_FALSE(dhe.AirFlowValid());
  EXPECT_FALSE(dhe.HeatValid());
  EXPECT_EQ(dhe.HeatTransferCoeff(), 0.5);  // lowest velocity row, 1 kg/s column
  // The heat solve reaches the table's lowest row: 80 K × 0.2 m² × 0.5 = 8 kW, stored before it
  // fails.
  EXPECT_DOUBLE_EQ(dhe.HeatExchanged(), 80 * 0.2 * 0.5);
  // The primary outlet is already stored from those 8 kW: 100 − 8 / 4.2.
  EXPECT_DOUBLE_EQ(tOut, 100 - 8 / 4.2);
  // The air outlet is still 0, because the failure on the zero air mass flow comes before it is
  // stored.
  EXPECT_EQ(dhe.StoredTOutSecondary(), 0);

  // A failed solve leaves its flag cleared, so the next read tries again.
  dhe.TOutPrimary();
  // Both flags are still cleared, so both solves run again and add two more beeps.
  EXPECT_EQ(Fake().beeps, 4);
}

TEST_F(DuctedHeatExchangerTest, AFailedHeatSolutionKeepsThePreviousOutletTemperature) {
  CDuctedHeatExchanger dhe;
  Configure(dhe, "RAD", "RAD");
  const double before = dhe.TOutPrimary();
  // This setter clears only the heat flag, so the next read re-solves the heat alone.
  dhe.SetMassFlowPrimary(0);  // the heat balance divides by zero
  // The outlet from the earlier successful solve is still what gets returned.
  EXPECT_EQ(dhe.TOutPrimary(), before);
  // One beep, for the heat solve only. The air flow is still valid and is not solved again.
  EXPECT_EQ(Fake().beeps, 1);
  EXPECT_FALSE(dhe.HeatValid());
  EXPECT_TRUE(dhe.AirFlowValid());
}

TEST(DuctedHeatExchangerFailure, AnElementWithoutMatrixDataBeepsInsteadOfThrowing) {
  // No files, no area and no flows: only the air speed is set.
  CDuctedHeatExchanger dhe;
  dhe.SetAirSpeed(20);
  // The read returns 0 instead of throwing; the failures are reported as beeps.
  EXPECT_EQ(dhe.TOutPrimary(), 0);
  EXPECT_EQ(Fake().beeps, 2);  // the air flow on the empty tables, the heat on the zero area
}

// Too little loss in the car matrix for the duct coefficient the model measured: the
// duct equation has no root, and the root finder gives up on its 500th call.
TEST_F(DuctedHeatExchangerTest, ANonConvergingAirFlowRaisesExcessiveIteration) {
  CDuctedHeatExchanger dhe;
  Configure(dhe, "FLAT", "RAD");
  // The blanked front pressure drops from the configured 700 to 400. With the FLAT car matrix's
  // constant loss, the duct equation then has no root.
  dhe.SetModelPressureFrontBlanked(400);

  // Two attempts: the error leaves both flags cleared, so the second read retries and throws the
  // same error again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      dhe.TOutPrimary();
      FAIL() << "no error";
    } catch (const ox::OxError& e) {
      // The error comes from the root finder, with number 10000 and source NextGuessInterpolate.
      EXPECT_EQ(e.Number(), 10000);
      EXPECT_EQ(e.Source(), "NextGuessInterpolate");
      EXPECT_EQ(e.Description(), "Excessive iteration");
    }
    EXPECT_FALSE(dhe.AirFlowValid());
    EXPECT_FALSE(dhe.HeatValid());
  }
  // Reading only the air flow throws as well, since the failure is in the air solve itself.
  EXPECT_THROW(dhe.MassFlowSecondary(), ox::OxError);
  // This failure throws instead of beeping.
  EXPECT_EQ(Fake().beeps, 0);
}

// ---------------------------------------------------------------------------------------
// Validation

TEST_F(DuctedHeatExchangerTest, ACompleteElementIsValid) {
  CDuctedHeatExchanger dhe;
  Configure(dhe, "RAD", "RAD");
  // Pre-filled text checks that IsValid replaces the messages rather than appending to them.
  std::string messages = "left over";
  EXPECT_TRUE(dhe.IsValid(messages));
  EXPECT_EQ(messages, "");
}

TEST_F(DuctedHeatExchangerTest, ValidationReportsEachProblemInOrder) {
  // Only the two file names are set, and everything else keeps its default zero.
  CDuctedHeatExchanger dhe;
  dhe.SetVKQFilenameCar("RAD");
  dhe.SetModelVKQFilename("RAD");
  std::string messages;
  EXPECT_FALSE(dhe.IsValid(messages));
  // Messages come back separated by CR LF, in this fixed order. Angle 0 and the zero rear pressure
  // and air speed raise nothing.
  EXPECT_EQ(CrLfLines(messages), (std::vector<std::string>{
                                      "Hot fluid mass flow must be greater than 0",
                                      "Face area must be greater than 0",
                                      "Blanked front pressure must be greater than 0",
                                      "Front pressure must be greater than 0",
                                      "Tunnel air temperature must be greater than 0",
                                      "Tunnel velocity must be greater than 0",
                                      "Specific heat capacity of hot fluid must be greater than 0",
                                  }));
}

// A file that is not chosen has no table to scan: its message stands alone and the
// checks after it still run.
TEST_F(DuctedHeatExchangerTest, ANoneFileOnANewElementSkipsOnlyItsTableScan) {
  CDuctedHeatExchanger dhe;
  // "none" on a new element counts as no file, so the scan of its table is skipped.
  dhe.SetVKQFilenameCar("none");
  dhe.SetMassFlowPrimary(0);
  std::string messages;
  EXPECT_FALSE(dhe.IsValid(messages));
  const std::vector<std::string> lines = CrLfLines(messages);
  // Asserted so that the three indexed reads below stay in range.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "No car pressure drop file is selected");
  EXPECT_EQ(lines[1], "Hot fluid mass flow must be greater than 0");
  EXPECT_EQ(lines[2], "Face area must be greater than 0");
  // The scan-error line must not appear when the file is only unselected.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "An error occurred while testing input data for validity"), 0);
}

// A file that failed to load leaves the new element without a table: that scan fails.
TEST_F(DuctedHeatExchangerTest, AMissingFileOnANewElementFailsTheTableScan) {
  CDuctedHeatExchanger dhe;
  // A name that loads nothing, on an element with no table from before.
  dhe.SetVKQFilenameCar("NO SUCH FILE");
  std::string messages;
  EXPECT_FALSE(dhe.IsValid(messages));
  // The failed scan is the only line: none of the zero-input checks that a new element would
  // otherwise fail are reported.
  EXPECT_EQ(CrLfLines(messages), (std::vector<std::string>{"An error occurred while testing input data for validity"}));
}

// Choosing no file (empty, or the editors' " none" entry) loads nothing and says nothing:
// the tables of the file chosen before are dropped, and only the validation speaks.
TEST_F(DuctedHeatExchangerTest, NoFileChosenEmptiesTheTablesWithoutAMessage) {
  // Every one of these names, including one that merely contains "none", is treated as no file
  // chosen.
  for (const char* none : {"", " none", "none", "my none file"}) {
    SCOPED_TRACE(std::string("name '") + none + "'");
    CDuctedHeatExchanger dhe;
    Configure(dhe, "RAD", "RAD");
    ASSERT_FALSE(dhe.HeatTransferTable().Empty());
    // Cleared so that only messages from the two setters below are counted.
    Fake().Reset();
    dhe.SetVKQFilenameCar(none);
    dhe.SetModelVKQFilename(none);
    // The streamed text is evaluated only when the expectation fails, that is, when the list is
    // non-empty, so front() is safe.
    EXPECT_TRUE(Fake().messages.empty()) << Fake().messages.front().text;
    // The name is stored exactly as given, leading space included.
    EXPECT_EQ(dhe.VKQFilenameCar(), none);
    EXPECT_EQ(dhe.ModelVKQFilename(), none);
    EXPECT_TRUE(dhe.HeatTransferTable().Empty());
    EXPECT_TRUE(dhe.CoefficientTable().Empty());
    EXPECT_TRUE(dhe.PressureTable().Empty());
    // Cloning (the editor does on every opening) reports nothing either.
    const auto copy = dhe.Clone();
    EXPECT_TRUE(Fake().messages.empty());
    std::string messages;
    // Of the RAD configuration, only the two file checks fail on the clone.
    EXPECT_FALSE(copy->IsValid(messages));
    EXPECT_EQ(CrLfLines(messages), (std::vector<std::string>{"No car pressure drop file is selected",
                                                              "No model pressure drop file is selected"}));
  }
}

TEST_F(DuctedHeatExchangerTest, ValidationCases) {
  const std::string angle = "Angle must be between 0 and 90 degrees";
  const std::string noCar = "No car pressure drop file is selected";
  const std::string noModel = "No model pressure drop file is selected";
  const std::string badHt =
      "All heat transfer coefficient and face velocity values in the matrix data file must be greater than 0";
  const std::string badPd = "All pressure drop and face velocity values in the matrix data file must be greater than 0";
  struct Case {
    const char* name;
    std::function<void(CDuctedHeatExchanger&)> change;
    std::vector<std::string> expected;
  };
  // Each case changes one thing on a valid configured element. An empty expected list means valid.
  // The angle range is inclusive of 0 and 90, and a front pressure equal to the blanked one
  // passes.
  const std::vector<Case> cases = {
      {"angle 0", [](auto& d) { d.SetAngle(0); }, {}},
      {"angle 90", [](auto& d) { d.SetAngle(90); }, {}},
      {"angle 90.5", [](auto& d) { d.SetAngle(90.5); }, {angle}},
      {"angle -1", [](auto& d) { d.SetAngle(-1); }, {angle}},
      // The editor's " none" entry: no file to load, no table to scan.
      {"car file none", [](auto& d) { d.SetVKQFilenameCar(" none"); }, {noCar}},
      {"the none test is case-sensitive", [](auto& d) { d.SetVKQFilenameCar("None"); }, {}},
      // Both bad matrix rows are reported, one line each; the model table has one.
      {"bad car matrix", [](auto& d) { d.SetVKQFilenameCar("BAD"); }, {badHt, badHt}},
      {"bad model matrix", [](auto& d) { d.SetModelVKQFilename("BAD"); }, {badPd}},
      {"model file empty", [](auto& d) { d.SetModelVKQFilename(""); }, {noModel}},
      {"no hot fluid flow", [](auto& d) { d.SetMassFlowPrimary(0); }, {"Hot fluid mass flow must be greater than 0"}},
      {"no area", [](auto& d) { d.SetMatrixWidth(0); }, {"Face area must be greater than 0"}},
      {"front equals blanked", [](auto& d) { d.SetModelPressureFront(700); }, {}},
      {"front above blanked", [](auto& d) { d.SetModelPressureFront(700.5); },
       {"Front pressure must be less than or equal to blanked front pressure"}},
      {"model at 0 deg C", [](auto& d) { d.SetModelAirTemperature(0); },
       {"Tunnel air temperature must be greater than 0"}},
      {"no tunnel speed", [](auto& d) { d.SetModelAirSpeed(0); }, {"Tunnel velocity must be greater than 0"}},
      {"no specific heat", [](auto& d) { d.SetSpecificHeatCapacityPrimary(0); },
       {"Specific heat capacity of hot fluid must be greater than 0"}},
      // Numbers beyond computing are told by the field's label, and nothing else of them.
      {"angle not a number", [](auto& d) { d.SetAngle(std::nan("")); }, {"Angle is not a number"}},
      {"infinite height", [](auto& d) { d.SetMatrixHeight(HUGE_VAL); }, {"Height is not a number"}},
      {"area beyond the numbers", [](auto& d) { d.SetMatrixWidth(1e305); d.SetMatrixHeight(1e305); },
       {"Face area is not a number"}},
      {"tunnel", [](auto& d) { d.SetModelAirSpeed(std::nan("")); d.SetModelAirTemperature(-HUGE_VAL); },
       {"Tunnel velocity is not a number", "Tunnel air temperature is not a number"}},
      {"pressures",
       [](auto& d) {
         // Each non-finite pressure gets one line with its own label, and no range message follows
         // for it.
         d.SetModelPressureFront(std::nan(""));
         d.SetModelPressureBack(HUGE_VAL);
         d.SetModelPressureFrontBlanked(std::nan(""));
       },
       {"Front pressure is not a number", "Rear pressure is not a number", "Blanked front pressure is not a number"}},
      // Not validated here.
      {"no back pressure, no air speed, cold inlets",
       [](auto& d) {
         // Zero rear pressure, zero air speed and inlets below absolute zero all pass validation.
         d.SetModelPressureBack(0);
         d.SetAirSpeed(0);
         d.SetTInPrimary(-300);
         d.SetTInSecondary(-300);
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDuctedHeatExchanger dhe;
    Configure(dhe, "RAD", "RAD");
    c.change(dhe);
    std::string messages;
    // The element is valid exactly when no message is produced.
    EXPECT_EQ(dhe.IsValid(messages), c.expected.empty());
    EXPECT_EQ(CrLfLines(messages), c.expected);
  }
}

// ---------------------------------------------------------------------------------------
// Print-out, clone, file block, drawing

TEST_F(DuctedHeatExchangerTest, PrintDataLines) {
  CDuctedHeatExchanger dhe;
  // Car RAD and model FLAT, so the two "Matrix data file" lines differ.
  Configure(dhe, "RAD", "FLAT");
  dhe.SetDescription("Main radiator");
  // The angle prints as given (12.5). Pressures print to one decimal, so 500.25 becomes 500.3.
  // Lengths print in mm: 0.4 m gives 400.
  dhe.SetAngle(12.5);
  dhe.SetModelPressureFront(500.25);
  // GetPrintData appends to the text it is given, keeping the leading "before" line.
  std::string text = "before\r\n";
  dhe.GetPrintData(text);
  EXPECT_EQ(text,
            "before\r\n"
            "\tRadiator:\r\n"
            "\t\tDescription = Main radiator\r\n"
            "\t\tCar data:\r\n"
            "\t\t\tMatrix data file = RAD\r\n"
            "\t\t\tAngle = 12.5 [deg]\r\n"
            "\t\t\tMatrix height = 400 [mm]\r\n"
            "\t\t\tMatrix width = 500 [mm]\r\n"
            "\t\tModel data:\r\n"
            "\t\t\tTunnel velocity = 20 [m/s]\r\n"
            "\t\t\tTunnel air temperature = 15 [deg C]\r\n"
            "\t\t\tBlanked front pressure = 700.0 [Pa]\r\n"
            "\t\t\tFront pressure = 500.3 [Pa]\r\n"
            "\t\t\tRear pressure = 10.0 [Pa]\r\n"
            "\t\t\tMatrix data file = FLAT\r\n");
}

TEST_F(DuctedHeatExchangerTest, CloneCopiesInputsAndSharesTheChannels) {
  CDuctedHeatExchanger dhe;
  Configure(dhe, "RAD", "FLAT");
  dhe.SetKey("Duct 1");
  dhe.SetDescription("d");
  dhe.SetAngle(30);
  // The stored air flow is set explicitly before the solve, so the clone is checked against the
  // original's stored value below.
  dhe.SetMassFlowSecondary(1.5);
  dhe.TOutPrimary();

  // Clone returns a pointer to the base type, hence the dynamic_cast.
  const auto cloned = dhe.Clone();
  auto& copy = dynamic_cast<CDuctedHeatExchanger&>(*cloned);
  EXPECT_EQ(copy.Name(), "Radiator");
  EXPECT_EQ(copy.Key(), "Duct 1");
  EXPECT_EQ(copy.Description(), "d");
  EXPECT_EQ(copy.AirSpeed(), 20);
  EXPECT_EQ(copy.Angle(), 30);
  EXPECT_EQ(copy.MassFlowPrimary(), 1);
  EXPECT_EQ(copy.MatrixWidth(), 0.5);
  EXPECT_EQ(copy.MatrixHeight(), 0.4);
  EXPECT_EQ(copy.MatrixArea(), dhe.MatrixArea());
  EXPECT_EQ(copy.ModelAirSpeed(), 20);
  EXPECT_EQ(copy.ModelAirTemperature(), 15);
  EXPECT_EQ(copy.ModelPressureBack(), 10);
  EXPECT_EQ(copy.ModelPressureFront(), 500);
  EXPECT_EQ(copy.ModelPressureFrontBlanked(), 700);
  EXPECT_EQ(copy.TInSecondary(), 20);
  EXPECT_EQ(copy.TInPrimary(), 100);
  EXPECT_EQ(copy.VKQFilenameCar(), "RAD");
  EXPECT_EQ(copy.ModelVKQFilename(), "FLAT");
  // The three matrix tables come across equal to the original's.
  EXPECT_EQ(copy.HeatTransferTable(), dhe.HeatTransferTable());
  EXPECT_EQ(copy.CoefficientTable(), dhe.CoefficientTable());
  EXPECT_EQ(copy.PressureTable(), dhe.PressureTable());
  // The coolant type waits for the circuit; its heat capacity came along.
  EXPECT_EQ(copy.CoolantTypePrimary(), 0);
  EXPECT_EQ(copy.SpecificHeatCapacityPrimary(), 4.2);
  // Results are recomputed on demand, not copied; the air flow is copied as set.
  EXPECT_FALSE(copy.HeatValid());
  EXPECT_FALSE(copy.AirFlowValid());
  EXPECT_EQ(copy.StoredTOutPrimary(), 0);
  EXPECT_EQ(copy.FaceVelocity(), 0);
  EXPECT_EQ(copy.StoredMassFlowSecondary(), dhe.StoredMassFlowSecondary());

  // Both elements hold the same channel collection, so a channel added through the copy is seen by
  // the original.
  EXPECT_EQ(copy.Channels(), dhe.Channels());
  copy.Channels()->Add("Extra", "Extra", "", 0, 1, 1, 1);
  EXPECT_TRUE(dhe.Channels()->Contains("Extra"));
}

TEST_F(DuctedHeatExchangerTest, WriteThenReadRestoresTheBlock) {
  // `dir` is the fixture's temporary folder.
  const std::string file = dir.File("system.csy");
  const std::string section = "Water Circuit:Duct 1";
  CDuctedHeatExchanger dhe;
  Configure(dhe, "RAD", "FLAT");
  dhe.SetKey("Duct 1");
  dhe.SetDescription("Front radiator");
  dhe.SetAngle(12.25);
  // The oil coolant type brings its own heat capacity: on read-back it is 2.1, and no
  // heat-capacity key is written.
  dhe.SetCoolantTypePrimary(ox::kCoolantOil);
  dhe.SetMassFlowPrimary(1.125);
  dhe.SetMatrixWidth(0.55);
  dhe.SetMatrixHeight(0.375);
  dhe.SetModelAirSpeed(22.5);
  dhe.SetModelAirTemperature(17.5);
  dhe.SetModelPressureBack(11.5);
  dhe.SetModelPressureFront(510.5);
  dhe.SetModelPressureFrontBlanked(705.5);
  dhe.SetTInSecondary(25.5);
  dhe.SetTInPrimary(95.5);
  dhe.SetAirSpeed(33.5);
  // The channel edits are written in the channels' own blocks and must survive the round trip.
  dhe.Channels()->Item("TOutAir").ContourStep = 5;
  dhe.Channels()->Item("Drag").Max = 150;
  dhe.WriteData(file, section);

  // The block's keys, in the order written, then the channels' blocks.
  ox::CDataFile written;
  // The store is initialised before loading the file so its keys can be read back.
  written.InitialiseStore("");
  written.LoadFile(file);
  std::vector<std::string> keys = written.Keys();
  // After the version and description keys, the remaining keys run in alphabetical order.
  const std::vector<std::string> tags = {
      ":FILEVERSION", ":DESCRIPTION", ":AIRSPEED", ":ANGLE", ":COOLANT TYPE PRIME", ":KEY", ":MASS FLOW PRIME",
      ":MATRIX HEIGHT", ":MATRIX WIDTH", ":MODEL AIR SPEED", ":MODEL AIR TEMPERATURE", ":MODEL PRESSURE BACK",
      ":MODEL PRESSURE FRONT", ":MODEL PRESSURE FRONT BLANKED", ":MODEL VKQ FILENAME", ":NAME", ":T IN COLD",
      ":T IN HOT", ":VKQ FILENAME CAR"};
  // Strictly greater, so keys[tags.size()], the first channel key, exists.
  ASSERT_GT(keys.size(), tags.size());
  for (std::size_t i = 0; i < tags.size(); ++i) EXPECT_EQ(keys[i], section + tags[i]);
  // The channel blocks follow, starting with TOutPrimary, the first channel in the collection.
  EXPECT_EQ(keys[tags.size()], section + ":CHANNEL TOutPrimary:FILEVERSION");
  EXPECT_EQ(written.GetText(section + ":FILEVERSION"), "C DHE 1.0");

  CDuctedHeatExchanger back;
  back.ReadData(file, section);
  // The version matches, so reading shows no message.
  EXPECT_TRUE(Fake().messages.empty());
  EXPECT_EQ(back.Key(), "Duct 1");
  EXPECT_EQ(back.Name(), "Radiator");
  EXPECT_EQ(back.Description(), "Front radiator");
  EXPECT_EQ(back.AirSpeed(), 33.5);
  EXPECT_EQ(back.Angle(), 12.25);
  EXPECT_EQ(back.CoolantTypePrimary(), ox::kCoolantOil);
  EXPECT_EQ(back.SpecificHeatCapacityPrimary(), 2.1);
  EXPECT_EQ(back.MassFlowPrimary(), 1.125);
  EXPECT_EQ(back.MatrixWidth(), 0.55);
  EXPECT_EQ(back.MatrixHeight(), 0.375);
  // The area is rebuilt as width × height; no area key is written.
  EXPECT_EQ(back.MatrixArea(), 0.55 * 0.375);
  EXPECT_EQ(back.ModelAirSpeed(), 22.5);
  EXPECT_EQ(back.ModelAirTemperature(), 17.5);
  EXPECT_EQ(back.ModelPressureBack(), 11.5);
  EXPECT_EQ(back.ModelPressureFront(), 510.5);
  EXPECT_EQ(back.ModelPressureFrontBlanked(), 705.5);
  EXPECT_EQ(back.TInSecondary(), 25.5);
  EXPECT_EQ(back.TInPrimary(), 95.5);
  EXPECT_EQ(back.VKQFilenameCar(), "RAD");
  EXPECT_EQ(back.ModelVKQFilename(), "FLAT");
  EXPECT_EQ(back.HeatTransferTable(), dhe.HeatTransferTable());
  EXPECT_EQ(back.CoefficientTable(), dhe.CoefficientTable());
  EXPECT_EQ(back.PressureTable(), dhe.PressureTable());
  EXPECT_EQ(back.Channels()->Item("TOutAir").ContourStep, 5);
  EXPECT_EQ(back.Channels()->Item("Drag").Max, 150);
  EXPECT_EQ(back.Channels()->Item("Drag").Units, "N");
  // Reading the channel blocks updates the eight existing channels without adding any.
  EXPECT_EQ(back.Channels()->Count(), 8);
}

TEST_F(DuctedHeatExchangerTest, ReadingAnotherVersionWarnsAndReadsOn) {
  const std::string file = dir.File("old.csy");
  const std::string section = "Oil Circuit:Duct 2";
  {
    // The store is written in its own scope with a version other than C DHE 1.0 and only two
    // values.
    ox::CDataFile store;
    store.InitialiseStore("");
    store.SetValue(section + ":FILEVERSION", "C DHE 0.9");
    store.SetValue(section + ":ANGLE", 45.0);
    store.SetValue(section + ":NAME", "Oil cooler");
    store.SaveFile(file, false);
  }
  CDuctedHeatExchanger dhe;
  dhe.ReadData(file, section);
  ASSERT_GE(Fake().messages.size(), 1u);
  const oxtest::ShownMessage& first = Fake().messages.front();
  // The message names the file and the required version.
  EXPECT_EQ(first.text, "Cannot load " + file + " since file version does not match required version: C DHE 1.0");
  EXPECT_EQ(first.icon, ox::MsgIcon::None);
  EXPECT_EQ(first.buttons, ox::MsgButtons::OK);
  // Despite the warning, the values present are still read.
  EXPECT_EQ(dhe.Angle(), 45);
  EXPECT_EQ(dhe.Name(), "Oil cooler");
}

TEST_F(DuctedHeatExchangerTest, FileErrorsNameTheElement) {
  CDuctedHeatExchanger dhe;
  try {
    // A missing file throws, with the element's name as the error source.
    dhe.ReadData(dir.File("missing.csy"), "Water Circuit:Duct 1");
    FAIL() << "no error";
  } catch (const ox::OxError& e) {
    EXPECT_EQ(e.Source(), "CDuctedHeatExchange.ReadData");
    EXPECT_FALSE(e.Description().empty());
  }
  try {
    // A folder that does not exist makes the write throw.
    dhe.WriteData(dir.File("no-such-folder/x.csy"), "Water Circuit:Duct 1");
    FAIL() << "no error";
  } catch (const ox::OxError& e) {
    EXPECT_EQ(e.Source(), "CDuctedHeatExchange.WriteData");
  }
}

TEST_F(DuctedHeatExchangerTest, DrawShowsTheStoredValuesInTheirColours) {
  CDuctedHeatExchanger dhe;
  Configure(dhe, "RAD", "RAD");
  // Solving first gives stored values to draw.
  dhe.TOutPrimary();
  const bool airValid = dhe.AirFlowValid();
  dhe.SetTInPrimary(90);  // stale now: drawing must not solve

  oxtest::RecordingSurface surface;
  // The width is set to 2 and the calls are cleared, so only Draw's calls are recorded and the
  // width can be checked afterwards.
  surface.SetDrawWidth(2);
  surface.calls.clear();
  // For a cell at (1000, 500) of size 1000, the box spans the middle half: 1000 + 250 to 1000 +
  // 750 and 500 + 250 to 500 + 750.
  dhe.Draw(surface, 1000, 500, 1000);

  EXPECT_FALSE(dhe.HeatValid());
  EXPECT_EQ(dhe.AirFlowValid(), airValid);
  // Draw leaves the draw width as it found it.
  EXPECT_EQ(surface.DrawWidth(), 2);

  const auto boxes = surface.Of("Box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].args, (std::vector<double>{1250, 750, 1750, 1250}));
  EXPECT_EQ(boxes[0].colour, ox::kBlue);
  int red = 0, blue = 0;
  // Lines are counted by colour: four red for the hot fluid and four blue for the air, the same
  // colours as their temperature labels.
  for (const auto& line : surface.Of("Line")) (line.colour == ox::kRed ? red : blue) += 1;
  EXPECT_EQ(red, 4);
  EXPECT_EQ(blue, 4);

  const auto printed = surface.Of("Print");
  struct Label {
    std::string text;
    ox::Rgb colour;
  };
  // Numbers are formatted to one decimal, the way Draw shows the stored results.
  auto f1 = [](double v) { return ox::FormatNumber(v, "0.0"); };
  // The labels in drawing order, built from the stored values so that none is re-solved.
  const std::vector<Label> expected = {
      {"Radiator", ox::kBlack},
      {f1(dhe.StoredTOutPrimary()) + " C", ox::kRed},
      {"20.0 C", ox::kBlue},
      {f1(dhe.StoredTOutSecondary()) + " C", ox::kBlue},
      {"1.20 kg/m3", ox::kBlack},
      {"20.0 m/s", ox::kBlack},
      {f1(dhe.HeatExchanged()) + " kW", ox::kBlack},
      {f1(dhe.FaceVelocity()) + " m/s", ox::kBlack},
  };
  ASSERT_EQ(printed.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].text);
    EXPECT_EQ(printed[i].text, expected[i].text);
    EXPECT_EQ(printed[i].colour, expected[i].colour);
    // Only the first label, the element name, is bold.
    EXPECT_EQ(printed[i].bold, i == 0);
  }
  // The name is centred under the symbol in bold; the air speed ends at 0.4 of the cell.
  EXPECT_EQ(printed[0].args, (std::vector<double>{1500 - 8 * 120 / 2.0, 500 + 1100}));
  EXPECT_EQ(printed[5].args, (std::vector<double>{1400 - 8 * 100, 500 + 50}));
  // Bold is switched off again after drawing.
  EXPECT_FALSE(surface.bold);
}

TEST(DuctedHeatExchangerDraw, AnAirTemperatureWithoutDensityLeavesThatLabelOut) {
  CDuctedHeatExchanger dhe;
  // At −273 °C the air density label cannot be given.
  dhe.SetTInSecondary(-273);
  oxtest::RecordingSurface surface;
  // Drawing a default element with this inlet must not throw.
  EXPECT_NO_THROW(dhe.Draw(surface, 0, 0, 1000));
  const auto printed = surface.Printed();
  // The density label is left out, so seven labels remain.
  EXPECT_EQ(printed.size(), 7u);
  for (const auto& text : printed) EXPECT_EQ(text.find("kg/m3"), std::string::npos);
}

}  // namespace
