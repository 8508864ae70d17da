// The document's Refresh: every circuit solved over the speed by heat grid.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "circuit_fixtures.h"
#include "exchanger_fixtures.h"
#include "model/cooling_system.h"
#include "model/ducted_heat_exchanger.h"
#include "model/heat_source.h"
#include "model/intercooled_heat_exchanger.h"
#include "numerics/platform.h"
#include "support/fake_platform.h"

namespace {

using ox::CCoolingSystem;
using ox::CEngineCircuit;
using ox::RangeGrid;
using oxtest::CatchOx;
using oxtest::Fake;
using oxtest::RuleElement;
using oxtest::SourceAdding;

// An exchanger that takes half of the difference to 30 deg C and notes the operating
// point of its circuit at every solve.
class Probe : public RuleElement {
 public:
  // The rule moves an inlet halfway to 30 deg C (50 gives 40). The probe holds a reference to the
  // circuit, so it reads the circuit's current AirSpeed and HeatRejection at each solve, and the
  // circuit must outlive it.
  explicit Probe(const CEngineCircuit& circuit)
      : RuleElement([](double t) { return t - 0.5 * (t - 30); }), circuit_(circuit) {}
  // Notes the operating point before delegating. The several passes that close the loop at one
  // grid point then add a single entry, and the list gives the order in which the sweep visits its
  // points.
  double TOutPrimary() override {
    const std::pair<double, double> point{circuit_.AirSpeed, circuit_.HeatRejection};
    // Only back-to-back repeats are dropped. A point the sweep came back to later would show up
    // again, which the exact comparisons below would catch.
    if (points.empty() || points.back() != point) points.push_back(point);
    return RuleElement::TOutPrimary();
  }
  std::vector<std::pair<double, double>> points;  // (speed, heat), consecutive repeats dropped

 private:
  const CEngineCircuit& circuit_;
};

class RangeSweepTest : public testing::Test {
 protected:
  // Speeds 10, 20, 30, 40; the water circuit's 50 kW swept from 60 %: 30, 40, 50 kW. The
  // water circuit is an engine block and a probe at 1 kg/s of water, so the block's
  // outlet is 30 + 2 x heat / 4.2.
  void SetUp() override {
    // Speed runs from 25 % of 40 = 10 to 40 in 3 steps of 10. Heat runs from 60 % of 50 = 30 to 50
    // in 2 steps of 10. That gives a 4 by 3 grid.
    doc = CCoolingSystem::MakeDefault();
    auto& env = doc->Environment();
    env.AirSpeedMax = 40;
    env.AirSpeedMinPC = 25;
    env.RangeSpeedSteps = 3;
    env.HeatRejectionMinPC = 60;
    env.RangeHeatSteps = 2;
    env.AirTemperature = 25;
    water = &doc->Circuit("Water Circuit");
    water->MassFlowPrimary = 1;
    water->HeatRejection = 50;
    doc->AddHex("Water Circuit", SourceAdding(0, true));
    // AddHex returns the added element through its base type. The cast recovers the probe, which
    // the document owns, so this pointer is valid only while doc lives.
    probe = dynamic_cast<Probe*>(doc->AddHex("Water Circuit", std::make_unique<Probe>(*water)));
  }

  std::unique_ptr<CCoolingSystem> doc;
  CEngineCircuit* water = nullptr;
  Probe* probe = nullptr;
};

TEST_F(RangeSweepTest, SolvesSpeedBySpeedEachForTheHeatsInAscendingOrder) {
  doc->Refresh();

  std::vector<std::pair<double, double>> expected;
  // Speed is the outer loop and heat the inner one, each ascending: all three heats at 10 m/s come
  // before any point at 20 m/s.
  for (double speed : {10, 20, 30, 40})
    for (double heat : {30, 40, 50}) expected.emplace_back(speed, heat);
  EXPECT_EQ(probe->points, expected);
  // A linear loop closes in three passes; the sweep then reads the outlet once more.
  EXPECT_EQ(probe->inlets.size(), 12u * 4u);
  // After the sweep the circuit holds its last point, the top speed and the full heat.
  EXPECT_EQ(water->AirSpeed, 40);
  EXPECT_EQ(water->HeatRejection, 50);
  EXPECT_TRUE(ox::ResultsAvailable());
  // The busy indicator is switched on once for the whole sweep and off once at its end.
  EXPECT_EQ(Fake().busyCalls, (std::vector<bool>{true, false}));
  EXPECT_EQ(Fake().beeps, 0);

  const RangeGrid& block = doc->Range(1, 1, 2);
  ASSERT_EQ(block.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    ASSERT_EQ(block[i].size(), 3u);
    for (std::size_t j = 0; j < 3; ++j) {
      const double heat = 30 + 10.0 * double(j);
      // At 30 kW, for example, the block's outlet is 30 + 60 / 4.2, about 44.29 deg C, and the
      // probe halves its excess to about 37.14, which is 30 + 30 / 4.2.
      EXPECT_NEAR(block[i][j], 30 + 2 * heat / 4.2, 1e-4);
      EXPECT_NEAR(doc->Range(1, 2, 2)[i][j], 30 + heat / 4.2, 1e-4);
    }
  }
  // Channels a heat source does not produce, and the empty oil circuit, stay zero.
  const RangeGrid zero(4, std::vector<double>(3, 0.0));
  for (int channel : {1, 3, 4, 5, 6, 7, 8, 9}) EXPECT_EQ(doc->Range(1, 1, channel), zero);
  // The oil circuit has no elements, yet it has slots 1 and 2, because the slot count follows the
  // water circuit's two elements.
  for (int element : {1, 2}) EXPECT_EQ(doc->Range(2, element, 2), zero);
}

TEST_F(RangeSweepTest, StepCountsOfZero) {
  struct Case {
    int16_t speedSteps, heatSteps;
    std::vector<std::pair<double, double>> points;
  };
  // A step count of 0 keeps only the top value (40 m/s, 50 kW). Four heat steps from 30 to 50 kW
  // are 5 kW apart.
  const std::vector<Case> cases = {
      {0, 0, {{40, 50}}},
      {0, 4, {{40, 30}, {40, 35}, {40, 40}, {40, 45}, {40, 50}}},
      {3, 0, {{10, 50}, {20, 50}, {30, 50}, {40, 50}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.speedSteps) + " x " + std::to_string(c.heatSteps));
    doc->Environment().RangeSpeedSteps = c.speedSteps;
    doc->Environment().RangeHeatSteps = c.heatSteps;
    // Each case starts from the same 50 kW base, whatever the previous Refresh left in the
    // circuit.
    water->HeatRejection = 50;
    // The probe keeps adding points across refreshes, so it is emptied before each case.
    probe->points.clear();
    doc->Refresh();
    EXPECT_EQ(probe->points, c.points);
    const RangeGrid& grid = doc->Range(1, 1, 2);
    // Every axis has one more point than its step count.
    EXPECT_EQ(grid.size(), static_cast<std::size_t>(c.speedSteps) + 1);
    EXPECT_EQ(grid[0].size(), static_cast<std::size_t>(c.heatSteps) + 1);
  }
}

TEST_F(RangeSweepTest, TheSweepKeepsTheSinglePrecisionHeatItEndsAt) {
  water->HeatRejection = 0.1;
  doc->Environment().RangeHeatSteps = 3;
  doc->Refresh();
  // The heat the circuit ends at goes through single precision. float(0.1) widened back to double
  // is not the double 0.1, so comparing with 0.1 itself would fail.
  EXPECT_EQ(water->HeatRejection, double(float(0.1)));
}

TEST_F(RangeSweepTest, ElementSlotsRunToTheLargestCircuitInBothCircuits) {
  doc->Circuit("Oil Circuit").MassFlowPrimary = 1;
  doc->Circuit("Oil Circuit").HeatRejection = 10;
  // An outlet that closes the loop at once: the one element's grid holds its results.
  doc->AddHex("Oil Circuit", std::make_unique<RuleElement>([](double) { return 50.0; }));
  // Water now has three elements, so both circuits get slots 1 to 3, and slot 4 is out of range.
  doc->AddHex("Water Circuit", SourceAdding(1, false));
  doc->Refresh();
  // This checks that the oil element solved everywhere before its zero slots are read as empty
  // rather than failed.
  ASSERT_FALSE(doc->FailedGrid(2)->Any());
  const RangeGrid zero(4, std::vector<double>(3, 0.0));
  for (int element : {2, 3}) EXPECT_EQ(doc->Range(2, element, 2), zero);
  EXPECT_NE(doc->Range(2, 1, 2), zero);
  // Element 4, circuit 3 and channel 10 are each one past the last valid index, which is 1-based.
  EXPECT_EQ(CatchOx([&] { doc->Range(2, 4, 2); }).Number(), ox::err::SubscriptOutOfRange);
  EXPECT_EQ(CatchOx([&] { doc->Range(3, 1, 2); }).Number(), ox::err::SubscriptOutOfRange);
  EXPECT_EQ(CatchOx([&] { doc->Range(1, 1, 10); }).Number(), ox::err::SubscriptOutOfRange);
}

TEST_F(RangeSweepTest, BadGridSizesAreRefusedBeforeAnySolve) {
  doc->Refresh();
  const ox::RangeResults previous = doc->RangeData();
  // Cleared so that any refused Refresh which set it again would be caught.
  ox::ResultsAvailable() = false;

  struct Case {
    int16_t speedSteps, heatSteps;
    const char* message;
  };
  const std::vector<Case> cases = {
      {-1, 2, "The number of steps in the speed range must be 0 or greater"},
      {3, -1, "The number of steps in the heat rejection range must be 0 or greater"},
      {1001, 0, "The number of steps in the speed range must not be greater than 1000"},
      {0, 32767, "The number of steps in the heat rejection range must not be greater than 1000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    Fake().Reset();
    probe->inlets.clear();
    doc->Environment().RangeSpeedSteps = c.speedSteps;
    doc->Environment().RangeHeatSteps = c.heatSteps;
    const ox::OxError e = CatchOx([&] { doc->Refresh(); });
    EXPECT_EQ(e.Source(), "CCoolingSystem.Refresh");
    EXPECT_EQ(e.Description(), c.message);
    // No inlet was read, so validation runs before the first solve. The previous results stay
    // untouched, while the busy indicator still goes on and off.
    EXPECT_TRUE(probe->inlets.empty());
    EXPECT_EQ(doc->RangeData(), previous);
    EXPECT_FALSE(ox::ResultsAvailable());
    EXPECT_EQ(Fake().busyCalls, (std::vector<bool>{true, false}));
  }

  doc->Environment().RangeSpeedSteps = 1000;
  doc->Environment().RangeHeatSteps = 0;
  doc->Refresh();
  // The upper limit itself is accepted and gives 1001 speeds.
  EXPECT_EQ(doc->Range(1, 1, 2).size(), 1001u);
}

TEST_F(RangeSweepTest, AThirdCircuitIsRefusedBeforeAnySolve) {
  auto air = std::make_unique<CEngineCircuit>();
  air->SetKey("Air Circuit");
  air->SetName("Air Circuit");
  // The sweep takes only two circuits. A third one is refused as an out-of-range subscript, before
  // any solve.
  doc->AddItem("Air Circuit", std::move(air));
  doc->AddHex("Air Circuit", SourceAdding(1, true));
  const ox::OxError e = CatchOx([&] { doc->Refresh(); });
  EXPECT_EQ(e.Number(), ox::err::SubscriptOutOfRange);
  EXPECT_EQ(e.Source(), "CCoolingSystem.Refresh");
  EXPECT_TRUE(probe->inlets.empty());
  // No earlier Refresh ran in this test, so the results are still empty.
  EXPECT_TRUE(doc->RangeData().empty());
  EXPECT_EQ(Fake().busyCalls, (std::vector<bool>{true, false}));
}

// A root finder at its limit when the results are read fails that point, as any other
// failed solution does, instead of ending the whole sweep.
TEST_F(RangeSweepTest, ARootFinderAtItsLimitInAResultGetterFailsThePoint) {
  // Every outlet read throws the root finder's iteration error, so every oil grid point meets it.
  doc->AddHex("Oil Circuit", std::make_unique<RuleElement>([](double) -> double {
    throw ox::OxError(ox::err::ExcessiveIteration, "NextGuessInterpolate", "Excessive iteration");
  }));
  // Refresh still succeeds and results are published. The error is recorded per point and not
  // passed on.
  EXPECT_TRUE(doc->Refresh());
  EXPECT_TRUE(ox::ResultsAvailable());
  const ox::FlagGrid* failed = doc->FailedGrid(2);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->Count(), failed->Speeds() * failed->Heats());
  for (int i = 0; i < failed->Speeds(); ++i)
    for (int j = 0; j < failed->Heats(); ++j) EXPECT_TRUE(failed->At(i, j) & CEngineCircuit::kIterationLimit);
  // The design-point message names the cause.
  EXPECT_NE(doc->DesignPointFailure(2).find("iteration limit"), std::string::npos) << doc->DesignPointFailure(2);
  EXPECT_EQ(Fake().busyCalls, (std::vector<bool>{true, false}));
}

// Real exchangers in the oil circuit: each result goes to its channel number.
class RangeSweepExchangerTest : public oxtest::MatrixFolderTest {};

TEST_F(RangeSweepExchangerTest, EachElementsResultsGoToItsPositionAndChannelNumbers) {
  auto doc = CCoolingSystem::MakeDefault();
  auto& env = doc->Environment();
  env.AirSpeedMax = 40;
  // Speeds are 20 and 40 m/s, heats 10 and 20 kW: a 2 by 2 grid.
  env.AirSpeedMinPC = 50;
  env.RangeSpeedSteps = 1;
  env.HeatRejectionMinPC = 50;
  env.RangeHeatSteps = 1;
  env.AirTemperature = 25;
  auto& oil = doc->Circuit("Oil Circuit");
  oil.MassFlowPrimary = 1;
  oil.HeatRejection = 20;
  doc->AddHex("Oil Circuit", SourceAdding(0, true));
  auto duct = std::make_unique<ox::CDuctedHeatExchanger>();
  duct->SetMatrixWidth(0.5);
  duct->SetMatrixHeight(0.4);
  duct->SetVKQFilenameCar("RAD");
  duct->SetModelVKQFilename("RAD");
  duct->SetModelAirSpeed(20);
  duct->SetModelAirTemperature(15);
  duct->SetModelPressureFront(500);
  duct->SetModelPressureBack(10);
  duct->SetModelPressureFrontBlanked(700);
  auto* radiator = dynamic_cast<ox::CDuctedHeatExchanger*>(doc->AddHex("Oil Circuit", std::move(duct)));
  auto cooler = std::make_unique<ox::CIntercooledHeatExchanger>();
  cooler->SetVKQFilename("IC");
  cooler->SetMatrixWidth(0.5);
  cooler->SetMatrixHeight(0.2);
  cooler->SetHeatRejection(5);
  cooler->SetMassFlowSecondary(0.5);
  auto* intercooler = dynamic_cast<ox::CIntercooledHeatExchanger*>(doc->AddHex("Oil Circuit", std::move(cooler)));
  // Clears the fake's record after setup, so the beep count checked below covers only the Refresh.
  Fake().Reset();

  doc->Refresh();
  // Stops here if the sweep beeped, as it does when a point fails. The element getters below would
  // then not match the stored values.
  ASSERT_EQ(Fake().beeps, 0);
  // Index [1][1] is the top speed at full heat, the last point solved. The elements' getters still
  // hold that state, so each channel can be compared with them exactly.
  auto last = [&](int element, int channel) { return doc->Range(2, element, channel).at(1).at(1); };
  EXPECT_GT(radiator->Drag(), 0);
  EXPECT_EQ(last(2, 7), radiator->Drag());
  EXPECT_EQ(last(2, 1), radiator->HeatExchanged());
  EXPECT_EQ(last(2, 2), radiator->TOutPrimary());
  EXPECT_EQ(last(2, 3), radiator->TOutSecondary());
  EXPECT_EQ(last(2, 4), radiator->FaceVelocity());
  EXPECT_EQ(last(2, 5), radiator->PressureDrop());
  EXPECT_EQ(last(2, 6), radiator->HeatTransferCoeff());
  EXPECT_EQ(last(2, 8), radiator->VelocityRatio());
  // The slower point's drag differs, so the channel holds a value for each point and not one value
  // copied across the grid.
  EXPECT_NE(doc->Range(2, 2, 7).at(0).at(0), last(2, 7));  // a slower point

  EXPECT_EQ(last(3, 1), intercooler->HeatRejection());
  EXPECT_EQ(last(3, 2), intercooler->TOutPrimary());
  EXPECT_EQ(last(3, 3), intercooler->TOutSecondary());
  EXPECT_EQ(last(3, 6), intercooler->HeatTransferCoeff());
  // These intercooler channels are never written and stay zero.
  for (int channel : {4, 5, 7, 8}) EXPECT_EQ(last(3, channel), 0);
  // Element 1 is the heat source at the head of the loop.
  EXPECT_GT(last(1, 2), last(2, 2));  // the oil leaves the engine hotter than the radiator
}

}  // namespace
