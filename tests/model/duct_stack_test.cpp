// Exchangers stacked one behind the other in one duct: the shared duct equation, the air
// handed from the front to the rear, lines within a circuit and across circuits, the
// checks of the lines and the file tag.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "exchanger_fixtures.h"
#include "model/cooling_system.h"
#include "model/design_limits.h"
#include "model/ducted_heat_exchanger.h"
#include "model/engine_circuit.h"
#include "model/heat_source.h"
#include "model/study.h"
#include "numerics/kalto.h"
#include "numerics/numtext.h"
#include "numerics/platform.h"
#include "store/data_file.h"
#include "support/fake_platform.h"
#include "support/recording_surface.h"
#include "support/temp_dir.h"

namespace {

using ox::CDuctedHeatExchanger;
using oxtest::Fake;

using namespace oxtest::hand;  // the radiator's duct by hand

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

// A line of three, its rear in the other circuit: the head's duct carries all three
// losses, and each exchanger's air is the outlet of the one before it.
TEST_F(DuctStackTest, ALineOfThree) {
  auto& head = Add(Water(), "Condenser");
  auto& middle = Add(Water(), "Radiator");
  auto& rear = Add(Oil(), "Oil Cooler");
  middle.SetInDuctOf(Ref(Water(), head));
  rear.SetInDuctOf(Ref(Water(), middle));
  ASSERT_EQ(doc->StackProblems(), "");
  ASSERT_TRUE(doc->Refresh());
  EXPECT_EQ(doc->FailedGrid(1)->Count(), 0);
  EXPECT_EQ(doc->FailedGrid(2)->Count(), 0);
  EXPECT_EQ(head.LossesBehind().size(), 2u);
  const double v = 20 * std::sqrt(kRModel / (1 + kCIn + 3 * kFlatK));
  EXPECT_NEAR(head.FaceVelocity(), v, 2e-3 * v);
  EXPECT_EQ(middle.TInSecondary(), head.StoredTOutSecondary());
  EXPECT_EQ(middle.StoredMassFlowSecondary(), head.StoredMassFlowSecondary());
  EXPECT_NEAR(rear.TInSecondary(), middle.StoredTOutSecondary(), 1e-9);
  EXPECT_NEAR(rear.StoredMassFlowSecondary(), head.StoredMassFlowSecondary(), 1e-12);
  EXPECT_GT(rear.TInSecondary(), middle.TInSecondary());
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
  // A running fan on a rear core would do nothing: the duct's fan is the front's.
  a.SetInDuctOf("");
  b.SetInDuctOf(ra);
  c.SetInDuctOf("");
  d.SetInDuctOf("");
  ox::DuctFan fan;
  fan.curve = {{0, 200}, {2, 0}};
  fan.mode = ox::kFanAlwaysOn;
  b.SetFan(fan);
  EXPECT_EQ(doc->StackProblems(), std::string("\"Aux Radiator\" (Water Circuit) has a fan that would not run: in the "
                                              "duct of \"Radiator\" (Water Circuit), the duct's fan is the front "
                                              "exchanger's. Give that exchanger the fan") +
                                      ox::kCrLf);
  fan.mode = ox::kFanOff;
  b.SetFan(fan);
  EXPECT_EQ(doc->StackProblems(), "");
  b.SetFan(std::nullopt);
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
  // The printed data name the front; a line validation refuses shows the reference.
  std::string printed;
  doc->GetPrintData(printed);
  EXPECT_NE(printed.find("\t\tIn the duct of = Front\r\n"), std::string::npos);
  rear.SetMatrixWidth(0.6);
  doc->Build();
  doc->GetPrintData(printed);
  EXPECT_NE(printed.find("\t\tIn the duct of = Water Circuit:" + front.Key() + "\r\n"), std::string::npos);
  rear.SetMatrixWidth(0.5);
  doc->Build();

  auto back = ox::CCoolingSystem::MakeDefault();
  back->ReadData(file);
  back->Build();
  auto& rearBack = *back->Circuit("Water Circuit").Item(rear.Key()).AsDucted();
  EXPECT_EQ(rearBack.InDuctOf(), rear.InDuctOf());
  EXPECT_TRUE(rearBack.Stacked());
}

// Elements are keyed afresh by their places when a file is read and when the document is
// copied (as every editor does): a line follows its front, moved or after another was
// removed, and never ends up behind another exchanger.
TEST_F(DuctStackTest, ALineFollowsItsFrontWhenElementsAreKeyedAfresh) {
  auto& left = Add(Water(), "Left Radiator");
  auto& right = Add(Water(), "Right Radiator");
  auto& cooler = Add(Oil(), "Oil Cooler");
  cooler.SetInDuctOf(Ref(Water(), right));
  const auto frontOf = [](ox::CCoolingSystem& d) {
    d.Build();
    const auto pairs = d.LinkedDucts();
    return pairs.size() == 1 ? pairs[0].front->Name() : std::string("(not linked)");
  };
  ASSERT_EQ(frontOf(*doc), "Right Radiator");

  // Moved up, saved and read again: the right radiator is now the first duct.
  ASSERT_TRUE(doc->MoveHex(Water().Key(), right.Key(), true));
  const std::string file = dir.File("moved.csy");
  doc->WriteData(file);
  auto back = ox::CCoolingSystem::MakeDefault();
  back->ReadData(file);
  EXPECT_EQ(frontOf(*back), "Right Radiator");
  EXPECT_EQ(back->Circuit("Oil Circuit").Item(2).AsDucted()->InDuctOf(),
            "Water Circuit:" + back->Circuit("Water Circuit").Item(2).Key());

  // The left radiator removed, the copy keys the right one "Duct 1".
  ASSERT_TRUE(doc->RemoveHex(Water().Key(), left.Key()));
  auto copy = doc->Clone();
  EXPECT_EQ(frontOf(*copy), "Right Radiator");
  EXPECT_EQ(frontOf(*doc), "Right Radiator");
}

// The figures that solve beyond the grid (ambient limit, holding speed, operating points,
// goal seek) solve the circuit in front with the rear at every conditions they try.
TEST_F(DuctStackTest, LimitsOperatingPointsAndSeekAccountForTheLine) {
  auto& radiator = Add(Water(), "Radiator");
  auto& cooler = Add(Oil(), "Oil Cooler");
  radiator.SetInDuctOf(Ref(Oil(), cooler));
  ASSERT_TRUE(doc->Refresh());
  const double design = doc->Limits(1)->design.hottest;
  // Warmer air from the oil cooler: the radiator runs hotter than on its own.
  {
    auto alone = doc->Clone();
    alone->Circuit("Water Circuit").Item(radiator.Key()).AsDucted()->SetInDuctOf("");
    ASSERT_TRUE(alone->Refresh());
    EXPECT_GT(design, alone->Limits(1)->design.hottest + 1);
  }
  Water().CoolantLimit = design + 5;
  doc->Environment().OperatingPoints = {{"Design", 20, 100, 20}, {"Slow", 10, 100, 25}};
  ASSERT_TRUE(doc->Refresh());
  const ox::CircuitLimits& limits = *doc->Limits(1);
  ASSERT_TRUE(limits.design.solved);
  EXPECT_NEAR(limits.design.margin, 5, 1e-9);
  ASSERT_EQ(limits.design.ambientMark, ox::AmbientMark::None);
  // At the ambient limit, the whole system swept again reaches the coolant limit.
  auto atLimit = doc->Clone();
  atLimit->Environment().AirTemperature = limits.design.ambientLimit;
  ASSERT_TRUE(atLimit->Refresh());
  EXPECT_NEAR(atLimit->Limits(1)->design.hottest, *Water().CoolantLimit, 0.05);
  // The operating point at the design conditions is the grid's design point.
  const auto& points = doc->OperatingResults();
  ASSERT_EQ(points.size(), 2u);
  ASSERT_EQ(points[0].circuits.size(), 2u);
  EXPECT_TRUE(points[0].circuits[0].figures.solved);
  EXPECT_NEAR(points[0].circuits[0].figures.hottest, design, 1e-6 * design);
  EXPECT_TRUE(points[1].circuits[0].figures.solved);
  EXPECT_GT(points[1].circuits[0].figures.hottest, design);
  // A goal seek on the oil circuit's heat finds the radiator's coolant temperature.
  const std::string output = "Water Circuit/hottest_coolant";
  const double at18 = ox::SolveVariant(*doc, {"Oil Circuit/HeatRejection"}, {18}, {output}).outputs[0];
  EXPECT_GT(at18, design);
  const ox::SeekResult found = ox::Seek(*doc, "Oil Circuit/HeatRejection", output, at18, 10, 30);
  ASSERT_EQ(found.outcome, ox::SeekResult::Outcome::Found);
  EXPECT_NEAR(found.value, 18, 0.05);
}

// The System view of a line: the rear says above its air inlet temperature, the air
// between the two, where that air comes from, and the front below its outlet where its
// air goes, by name, with the circuit where another element has the same name. The front's fan
// is marked on its air outlet, blue with blades while it runs and grey while it stands;
// the rear's own fan (switched off), unused behind the front, is not. A line validation refuses is
// drawn as separate ducts.
TEST_F(DuctStackTest, TheDrawingNamesWhereTheAirComesFromAndGoes) {
  const ox::DuctFan fan{{{0, 300}, {3, 0}}, 0.35, ox::kFanAlwaysOn, 0};
  struct Case {
    const char* what;
    bool across, fanRuns, refused;
    std::string from, to;
  };
  const Case cases[] = {
      {"across circuits, the fan running", true, true, false, "from Front", "to Rear"},
      {"in one circuit, the fan standing", false, false, false, "from Front", "to Rear"},
      {"across circuits, the rear's name in both", true, true, false, "from Front", "to Rear (Water Circuit)"},
      {"refused: unequal areas", false, true, true, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();  // a fresh document
    auto& front = Add(c.across ? Oil() : Water(), "Front");
    auto& rear = Add(Water(), "Rear");
    rear.SetInDuctOf(Ref(c.across ? Oil() : Water(), front));
    // The oil circuit solves (no mark of a failure); its cooler may be named as the rear.
    if (!c.across) Add(Oil(), "Oil Cooler");
    if (c.across && c.to != "to Rear") Add(Oil(), "Rear");
    ox::DuctFan frontFan = fan;
    if (!c.fanRuns) frontFan.mode = ox::kFanOff;
    front.SetFan(frontFan);
    ox::DuctFan rearFan = fan;  // one that runs would be refused: it would not run there
    rearFan.mode = ox::kFanOff;
    rear.SetFan(rearFan);
    if (c.refused) rear.SetMatrixWidth(0.6);
    doc->Refresh();
    ASSERT_EQ(rear.Stacked(), !c.refused);

    oxtest::RecordingSurface surface;
    doc->Draw(surface);
    const std::vector<std::string> printed = surface.Printed();
    auto count = [&printed](const std::string& text) { return std::count(printed.begin(), printed.end(), text); };
    if (c.refused) {
      for (const std::string& text : printed)
        EXPECT_FALSE(text.rfind("from ", 0) == 0 || text.rfind("to ", 0) == 0) << text;
    } else {
      EXPECT_EQ(count(c.from), 1);
      EXPECT_EQ(count(c.to), 1);
      // The air between them: the front's outlet is the rear's inlet, labelled on both.
      EXPECT_EQ(rear.TInSecondary(), front.StoredTOutSecondary());
      EXPECT_EQ(count(ox::FormatNumber(front.StoredTOutSecondary(), "0.0") + " C"), 2);
      for (const auto& call : surface.Of("Print"))
        if (call.text == c.from || call.text == c.to) {
          EXPECT_EQ(call.colour, ox::kBlue);
        }
    }
    // One fan mark, the front's (the engines' circles are red).
    std::vector<oxtest::DrawCall> marks;
    for (const auto& circle : surface.Of("Circle"))
      if (circle.colour != ox::kRed) marks.push_back(circle);
    ASSERT_EQ(marks.size(), c.refused ? 2u : 1u);
    EXPECT_EQ(front.FanOn(), c.fanRuns);
    EXPECT_EQ(marks[0].colour, c.fanRuns ? ox::kBlue : ox::kGrey);

    // Drawn on its own afterwards, an exchanger names nothing: the names last one drawing.
    oxtest::RecordingSurface alone;
    front.Draw(alone, 0, 0, 1000);
    for (const std::string& text : alone.Printed()) EXPECT_NE(text, c.to);
  }
}

}  // namespace

namespace {

// Standing still is valid where every duct has a fan running at 0 m/s (the road car's
// line has the oil cooler's): at the top speed and at an operating point.
TEST(DuctsDrivenAtRest, StandingStillIsRefusedOnlyWithoutAFanInEveryDuct) {
  auto doc = ox::CCoolingSystem::MakeDefault();
  doc->ReadData(OX_SOURCE_DIR "/examples/road-car.csy");
  doc->Environment().OperatingPoints[0].AirSpeed = 0;
  std::string messages;
  EXPECT_TRUE(doc->IsValid(messages)) << messages;
  doc->Environment().AirSpeedMax = 0;
  EXPECT_TRUE(doc->IsValid(messages)) << messages;
  doc->Circuit("Oil Circuit").Item(2).AsDucted()->SetFan(std::nullopt);
  EXPECT_FALSE(doc->IsValid(messages));
  EXPECT_NE(messages.find("Car velocity is 0 m/s: without air flow through the ducts"), std::string::npos);
  doc->Environment().OperatingPoints[0].AirSpeed = -1;
  doc->IsValid(messages);
  EXPECT_NE(messages.find("Operating point \"Traffic\": car velocity must be 0 or more"), std::string::npos);
}

}  // namespace
