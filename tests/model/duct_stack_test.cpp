// Exchangers stacked one behind the other in one duct: the shared duct equation, the air
// handed from the front to the rear, lines within a circuit and across circuits, the
// checks of the lines and the file tag.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "exchanger_fixtures.h"
#include "model/cooling_system.h"
#include "model/ducted_heat_exchanger.h"
#include "model/engine_circuit.h"
#include "model/heat_source.h"
#include "numerics/kalto.h"
#include "numerics/platform.h"
#include "store/data_file.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace {

using ox::CDuctedHeatExchanger;
using oxtest::Fake;

// The wind-tunnel model of the shared test radiator (exchanger_fixtures.h), by hand: the
// RAD model matrix loses 490 Pa at exactly 10 m/s at the tunnel's reference density.
constexpr double kQModel = 0.5 * 1.225 * 100;
const double kCIn = (700 - 500 - kQModel) / kQModel;
const double kRModel = 0.25 * (1 + kCIn + 490 / kQModel);
constexpr double kFlatK = 0.5;
constexpr double kArea = 0.5 * 0.4;

std::unique_ptr<CDuctedHeatExchanger> Exchanger(const std::string& name, const std::string& car, double speed) {
  auto dhe = std::make_unique<CDuctedHeatExchanger>();
  oxtest::ConfigureRadiator(*dhe, car, "RAD", speed);
  dhe->SetName(name);
  return dhe;
}

std::unique_ptr<ox::CHeatSource> Engine() {
  auto engine = std::make_unique<ox::CHeatSource>();
  engine->SetIsEngine(true);
  engine->SetName("Engine");
  return engine;
}

// A document of two circuits, each an engine and one or two FLAT exchangers, at 20 m/s.
class DuctStackTest : public oxtest::MatrixFolderTest {
 protected:
  void SetUp() override {
    MatrixFolderTest::SetUp();
    doc = ox::CCoolingSystem::MakeDefault();
    doc->Environment().AirTemperature = 20;
    doc->Environment().AirSpeedMax = 20;
    doc->Environment().AirSpeedMinPC = 50;
    doc->Environment().RangeSpeedSteps = 3;
    doc->Environment().RangeHeatSteps = 3;
    Setup(Water(), 40, 1.5);
    Setup(Oil(), 15, 0.6);
  }
  void Setup(ox::CEngineCircuit& circuit, double heat, double flow) {
    circuit.HeatRejection = heat;
    circuit.MassFlowPrimary = flow;
    circuit.AirSpeed = 20;
    circuit.Add(Engine());
  }
  ox::CEngineCircuit& Water() { return doc->Circuit("Water Circuit"); }
  ox::CEngineCircuit& Oil() { return doc->Circuit("Oil Circuit"); }
  CDuctedHeatExchanger& Add(ox::CEngineCircuit& circuit, const std::string& name) {
    return *doc->AddHex(circuit.Key(), Exchanger(name, "FLAT", 20))->AsDucted();
  }
  static std::string Ref(ox::CEngineCircuit& circuit, CDuctedHeatExchanger& front) {
    return circuit.Key() + ":" + front.Key();
  }

  std::unique_ptr<ox::CCoolingSystem> doc;
};

// Two FLAT matrices in one duct: V^2 (1 + C_in + 0.5 + 0.5) = R_m U^2; the rear takes the
// front's air mass flow at the front's outlet temperature, and its face velocity from its
// own inlet density.
TEST_F(DuctStackTest, TheSharedDuctMatchesTheHandSolution) {
  auto& front = Add(Water(), "Front");
  auto& rear = Add(Water(), "Rear");
  rear.SetInDuctOf(Ref(Water(), front));
  doc->Build();
  EXPECT_TRUE(rear.Stacked());
  EXPECT_FALSE(front.Stacked());
  ASSERT_EQ(front.LossesBehind().size(), 1u);
  std::string messages;
  EXPECT_TRUE(doc->IsValid(messages)) << messages;

  Fake().Reset();
  Water().Refresh();
  ASSERT_EQ(Water().SolveFailure(), 0) << Water().SolveFailureReason();
  EXPECT_EQ(Fake().beeps, 0);
  const double u = 20;
  const double v = u * std::sqrt(kRModel / (1 + kCIn + 2 * kFlatK));
  EXPECT_NEAR(front.FaceVelocity(), v, 2e-3 * v);
  EXPECT_EQ(rear.TInSecondary(), front.TOutSecondary());
  EXPECT_EQ(rear.MassFlowSecondary(), front.MassFlowSecondary());
  const double rhoRear = ox::AirDensity(static_cast<float>(rear.TInSecondary()));
  EXPECT_NEAR(rear.FaceVelocity(), rear.MassFlowSecondary() / rhoRear / kArea, 1e-9);
  EXPECT_GT(rear.FaceVelocity(), front.FaceVelocity());  // warmer air, same mass
  EXPECT_NEAR(rear.VelocityRatio(), rear.FaceVelocity() / u * 100, 1e-6);
  EXPECT_EQ(rear.PressureDrop(), static_cast<float>(kFlatK));
  EXPECT_GT(rear.TOutSecondary(), rear.TInSecondary());

  // The same line with the front after the rear in the loop closes on the same state.
  const double hottest = std::max(front.StoredTOutPrimary(), rear.StoredTOutPrimary());
  ASSERT_TRUE(doc->MoveHex(Water().Key(), rear.Key(), true));
  doc->Build();
  Water().Refresh();
  ASSERT_EQ(Water().SolveFailure(), 0) << Water().SolveFailureReason();
  // The rear now reads the front of the pass before: equal within the loop's tolerance.
  EXPECT_NEAR(rear.TInSecondary(), front.TOutSecondary(), 1e-3);
  EXPECT_NEAR(front.FaceVelocity(), v, 2e-3 * v);
  EXPECT_GT(std::fabs(std::max(front.StoredTOutPrimary(), rear.StoredTOutPrimary()) - hottest), 0.0);
}

// Across circuits, the circuit in front is solved first at every grid point: the rear's
// air inlet is the front's air outlet at each point, in either order of the circuits, and
// the sweep gives the same results on one thread and on several.
TEST_F(DuctStackTest, ACrossCircuitLineInBothOrders) {
  auto& water = Add(Water(), "Radiator");
  auto& oil = Add(Oil(), "Oil Cooler");
  for (bool waterBehind : {true, false}) {
    SCOPED_TRACE(waterBehind ? "radiator behind the oil cooler" : "oil cooler behind the radiator");
    water.SetInDuctOf(waterBehind ? Ref(Oil(), oil) : "");
    oil.SetInDuctOf(waterBehind ? "" : Ref(Water(), water));
    std::string messages;
    ASSERT_TRUE(doc->IsValid(messages)) << messages;
    std::vector<ox::RangeResults> results;
    for (int threads : {1, 3}) {
      ox::CCoolingSystem::SetSweepThreads(threads);
      ASSERT_TRUE(doc->Refresh());
      results.push_back(doc->RangeData());
    }
    ox::CCoolingSystem::SetSweepThreads(0);
    EXPECT_EQ(results[0], results[1]);
    const int front = waterBehind ? 2 : 1, rear = waterBehind ? 1 : 2;
    EXPECT_EQ(doc->FailedGrid(front)->Count(), 0);
    EXPECT_EQ(doc->FailedGrid(rear)->Count(), 0);
    // Channels: 1 heat, 3 air out, 4 face velocity.
    const auto& frontAirOut = doc->Range(front, 2, 3);
    const auto& frontVelocity = doc->Range(front, 2, 4);
    const auto& rearAirOut = doc->Range(rear, 2, 3);
    const auto& rearHeat = doc->Range(rear, 2, 1);
    const double massPerVelocity = kArea * ox::AirDensity(20.0f);
    for (std::size_t i = 0; i < frontAirOut.size(); ++i)
      for (std::size_t j = 0; j < frontAirOut[i].size(); ++j) {
        SCOPED_TRACE(testing::Message() << "point " << i << ", " << j);
        const double mass = frontVelocity[i][j] * massPerVelocity;
        const double rearAirIn = rearAirOut[i][j] - rearHeat[i][j] / (ox::Options().CpAir * mass);
        EXPECT_NEAR(rearAirIn, frontAirOut[i][j], 1e-6 * frontAirOut[i][j]);
        if (j > 0) {
          EXPECT_GT(rearAirIn, 20.5);
        }
      }
  }
}

// Standing still without a fan the front has no air, and so the rear has none, saying why.
TEST_F(DuctStackTest, TheRearFailsWithTheFront) {
  auto& front = Add(Oil(), "Condenser");
  auto& rear = Add(Water(), "Radiator");
  rear.SetInDuctOf(Ref(Oil(), front));
  doc->Environment().AirSpeedMinPC = 0;
  doc->Environment().RangeSpeedSteps = 4;  // 0, 5, ... 20 m/s
  ASSERT_TRUE(doc->Refresh());
  EXPECT_NE(doc->FailedGrid(2)->At(0, 0), 0);
  EXPECT_NE(doc->FailedGrid(1)->At(0, 0), 0);
  EXPECT_EQ(doc->FailedGrid(1)->At(1, 0), 0);
  Water().AirSpeed = 0;
  Water().Refresh();
  EXPECT_EQ(rear.Fault(), ox::SolveFault::FrontFailed);
  EXPECT_EQ(Water().SolveFailureReason(),
            "Radiator: no air (the exchanger in front of it in the duct has no solution)");
}

TEST_F(DuctStackTest, ValidationNamesTheExchangers) {
  auto& a = Add(Water(), "Radiator");
  auto& b = Add(Water(), "Aux Radiator");
  auto& c = Add(Oil(), "Oil Cooler");
  auto& d = Add(Oil(), "Condenser");
  struct Case {
    const char* what;
    std::string aIn, bIn, cIn, dIn;
    std::vector<std::string> problems;
  };
  const std::string ra = Ref(Water(), a), rb = Ref(Water(), b), rc = Ref(Oil(), c), rd = Ref(Oil(), d);
  const std::vector<Case> cases = {
      {"a line of three across circuits", "", ra, rb, "", {}},
      {"missing", "Water Circuit:Duct 9", "", "", "", {"\"Radiator\" (Water Circuit) is in the duct of \"Water Circuit:Duct 9\", which does not exist"}},
      {"itself", ra, "", "", "", {"\"Radiator\" (Water Circuit) cannot be in its own duct"}},
      {"branching", "", ra, ra, "",
       {"\"Aux Radiator\" (Water Circuit) and \"Oil Cooler\" (Oil Circuit) are all in the duct of \"Radiator\" "
        "(Water Circuit): a duct holds one line of exchangers, one behind the other"}},
      {"a loop", rb, ra, "", "",
       {"\"Radiator\" (Water Circuit) and \"Aux Radiator\" (Water Circuit) are in each other's ducts: a line of "
        "exchangers needs one at its front"}},
      {"two ways", rc, "", "", rb,
       {"Water Circuit and Oil Circuit would depend on each other: \"Radiator\" (Water Circuit) is in the duct of "
        "\"Oil Cooler\" (Oil Circuit), and \"Condenser\" (Oil Circuit) in the duct of \"Aux Radiator\" (Water "
        "Circuit)"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    a.SetInDuctOf(k.aIn);
    b.SetInDuctOf(k.bIn);
    c.SetInDuctOf(k.cIn);
    d.SetInDuctOf(k.dIn);
    std::string text;
    for (const std::string& line : oxtest::CrLfLines(doc->StackProblems())) text += line + "\n";
    std::string expected;
    for (const std::string& line : k.problems) expected += line + "\n";
    EXPECT_EQ(text, expected);
    // A refused line is not linked: every exchanger keeps its own duct.
    doc->Build();
    EXPECT_EQ(b.Stacked(), k.problems.empty() && !k.bIn.empty());
    std::string messages;
    EXPECT_EQ(doc->IsValid(messages), k.problems.empty()) << messages;
  }
  // Unequal areas share no duct.
  a.SetInDuctOf("");
  b.SetInDuctOf(ra);
  c.SetInDuctOf("");
  d.SetInDuctOf("");
  b.SetMatrixWidth(0.6);
  EXPECT_EQ(doc->StackProblems(),
            std::string("\"Aux Radiator\" (Water Circuit) and \"Radiator\" (Water Circuit) share one duct, so their "
                        "matrix areas must be equal (0.24 m2 and 0.2 m2)") +
                ox::kCrLf);
}

// A stacked exchanger's own model data stay unused and unchecked; the tag is written only
// when set, and reads back.
TEST_F(DuctStackTest, TheTagRoundTripsAndTheRearsModelDataAreNotChecked) {
  auto& front = Add(Water(), "Front");
  auto& rear = Add(Water(), "Rear");
  rear.SetModelAirSpeed(0);
  std::string messages;
  EXPECT_FALSE(rear.IsValid(messages));
  rear.SetInDuctOf(Ref(Water(), front));
  doc->Build();
  EXPECT_TRUE(rear.IsValid(messages)) << messages;

  const std::string file = dir.File("stack.csy");
  doc->WriteData(file);
  ox::CDataFile store;
  store.InitialiseStore("");
  store.LoadFile(file);
  EXPECT_EQ(store.GetText("Water Circuit:" + rear.Key() + ":IN DUCT OF"), "Water Circuit:" + front.Key());
  EXPECT_FALSE(store.HasKey("Water Circuit:" + front.Key() + ":IN DUCT OF"));
  auto back = ox::CCoolingSystem::MakeDefault();
  back->ReadData(file);
  back->Build();
  auto& rearBack = *back->Circuit("Water Circuit").Item(rear.Key()).AsDucted();
  EXPECT_EQ(rearBack.InDuctOf(), rear.InDuctOf());
  EXPECT_TRUE(rearBack.Stacked());
}

}  // namespace
