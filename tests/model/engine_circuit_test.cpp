/*
 * Tests the engine circuit's solution of its coolant loop, its keyed collection of elements, the
 * values Build pushes into them, and its validation, print, drawing and file output. Most tests
 * build a circuit and add elements through Add, which hands back the stored element or null. They
 * then call Refresh, Build, Draw or WriteData and inspect the elements' temperatures, the
 * circuit's failure flags and reason text, or the output strings. Beeps and message boxes are read
 * from the fake platform through Fake(), and Reset clears them where a test counts them per case.
 */
#include "model/engine_circuit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "circuit_fixtures.h"
#include "model/ducted_heat_exchanger.h"
#include "model/environment.h"
#include "model/heat_source.h"
#include "model/intercooled_heat_exchanger.h"
#include "numerics/platform.h"
#include "store/data_file.h"
#include "support/fake_platform.h"
#include "support/recording_surface.h"
#include "support/temp_dir.h"

namespace {

using ox::CElement;
using ox::CEngineCircuit;
using ox::CHeatSource;
using oxtest::CatchOx;
using oxtest::Fake;
using oxtest::RuleElement;
using oxtest::SourceAdding;

// Gathers the element keys in collection order, so a test can check the order after Add, Remove,
// Move, Clone or ReadData with one vector comparison.
std::vector<std::string> Keys(const CEngineCircuit& circuit) {
  std::vector<std::string> keys;
  for (const auto& e : circuit.Elements()) keys.push_back(e->Key());
  return keys;
}

// A water circuit at 1 kg/s, so that a source of 4.2 x d kW adds d deg C.
std::unique_ptr<CEngineCircuit> WaterCircuit() {
  auto circuit = std::make_unique<CEngineCircuit>();
  // Name and key are both "Water Circuit"; the drawing and print tests expect that name in their
  // output.
  circuit->SetName("Water Circuit");
  circuit->SetKey("Water Circuit");
  circuit->MassFlowPrimary = 1;
  return circuit;
}

// The loop of the worked example: a source adding 10 deg C and an exchanger that takes
// half of the difference to 30 deg C.
TEST(EngineCircuitSolution, LinearLoopClosesOnTheThirdPass) {
  auto circuit = WaterCircuit();
  // Add returns the stored element as a CElement pointer, and the cast recovers the concrete type
  // so its temperatures can be read after Refresh.
  auto* source = dynamic_cast<CHeatSource*>(circuit->Add(SourceAdding(10)));
  auto* exchanger =
      dynamic_cast<RuleElement*>(circuit->Add(std::make_unique<RuleElement>([](double t) { return t - 0.5 * (t - 30); })));
  circuit->Refresh();

  // Pass 1 starts the loop at 85, so the exchanger sees 95 and returns 62.5. Pass 2 starts from
  // 62.5, sees 72.5 and returns 51.25. The secant through (85, 62.5) and (62.5, 51.25) gives 40,
  // which pass 3 carries round unchanged, so the loop closes.
  EXPECT_EQ(exchanger->inlets, (std::vector<double>{95, 72.5, 50}));
  EXPECT_EQ(source->TInPrimary(), 40);
  EXPECT_EQ(source->TOutPrimary(), 50);
  EXPECT_EQ(exchanger->outlet, 40);
  EXPECT_EQ(Fake().beeps, 0);
  EXPECT_EQ(circuit->SolveFailure(), 0);
}

TEST(EngineCircuitSolution, EmptyCircuitEndsAtOnce) {
  CEngineCircuit circuit;
  circuit.Refresh();
  EXPECT_EQ(Fake().beeps, 0);
}

TEST(EngineCircuitSolution, HeatSourcesOnlyBeepAtTheSecantStepAndKeepTheSecondPass) {
  auto circuit = WaterCircuit();
  auto* source = dynamic_cast<CHeatSource*>(circuit->Add(SourceAdding(10)));
  // A lone source adds 10 on every pass, so passes from 85 and 95 both miss by 10 and the secant's
  // slope is 0. The circuit beeps once, flags kLoopFailed and keeps pass 2's inlet 95 and outlet
  // 105.
  circuit->Refresh();
  EXPECT_EQ(Fake().beeps, 1);
  EXPECT_EQ(source->TInPrimary(), 95);
  EXPECT_EQ(source->StoredTOutPrimary(), 105);
  EXPECT_EQ(circuit->SolveFailure(), CEngineCircuit::kLoopFailed);
}

TEST(EngineCircuitSolution, ChainTemperaturesAreSinglePrecision) {
  auto circuit = WaterCircuit();
  auto* first = dynamic_cast<RuleElement*>(
      circuit->Add(std::make_unique<RuleElement>([](double t) { return t + 0.1; })));
  auto* second = dynamic_cast<RuleElement*>(
      circuit->Add(std::make_unique<RuleElement>([](double t) { return t - 0.5 * (t - 30); })));
  circuit->Refresh();
  ASSERT_GE(second->inlets.size(), 1u);
  EXPECT_EQ(first->inlets[0], 85);
  // The first element turns 85 into 85.1, but the second receives float(85.1) widened back to
  // double, so values handed along the chain lose precision.
  EXPECT_EQ(second->inlets[0], double(float(85.1)));
}

TEST(EngineCircuitSolution, ALoopThatNeverClosesStopsAfterAThousandPasses) {
  auto circuit = WaterCircuit();
  bool up = false;
  auto* element = dynamic_cast<RuleElement*>(circuit->Add(std::make_unique<RuleElement>([&up](double t) {
    up = !up;
    return up ? t + 10 : t - 10;
  })));
  // The element flips the sign of its step on each call, so no pass returns its own start. The
  // loop stops after kMaxPasses calls, beeps once and records kPassLimit, whose text gives 1000
  // passes.
  circuit->Refresh();
  EXPECT_EQ(element->inlets.size(), static_cast<std::size_t>(CEngineCircuit::kMaxPasses));
  EXPECT_EQ(Fake().beeps, 1);
  EXPECT_EQ(circuit->SolveFailure(), CEngineCircuit::kPassLimit);
  EXPECT_EQ(CEngineCircuit::SolveFailureText(circuit->SolveFailure()), "the loop did not close within 1000 passes");
}

TEST(EngineCircuitSolution, AnyErrorOfAnElementBeepsAndIsNotPassedOn) {
  // A root finder at its limit says so besides the loop's failure.
  for (const auto& [number, failure] :
       {std::pair{ox::err::ExcessiveIteration, CEngineCircuit::kLoopFailed | CEngineCircuit::kIterationLimit},
        std::pair{ox::err::Overflow, int(CEngineCircuit::kLoopFailed)}}) {
    // The beep count is cleared so that each case must produce exactly one beep of its own.
    Fake().Reset();
    auto circuit = WaterCircuit();
    auto* source = dynamic_cast<CHeatSource*>(circuit->Add(SourceAdding(10)));
    // The element throws on every call with the case's error number, and Refresh must catch it
    // rather than let it out. The source's stored outlet stays at 95, the value from pass 1.
    circuit->Add(std::make_unique<RuleElement>([number](double) -> double {
      throw ox::OxError(number, "NextGuessInterpolate", "Excessive iteration");
    }));
    EXPECT_NO_THROW(circuit->Refresh());
    EXPECT_EQ(Fake().beeps, 1);
    EXPECT_EQ(source->StoredTOutPrimary(), 95);
    EXPECT_EQ(circuit->SolveFailure(), failure);
  }
}

// An element that beeps and keeps its value fails the point even when the loop closes
// around it; the next Refresh starts clean, and a failure on a read after the Refresh
// still counts.
TEST(EngineCircuitSolution, AFailedElementSolutionFailsThePointUntilTheNextRefresh) {
  auto circuit = WaterCircuit();
  auto* source = dynamic_cast<CHeatSource*>(circuit->Add(SourceAdding(10)));
  circuit->Add(std::make_unique<RuleElement>([](double t) { return t - 0.5 * (t - 30); }));
  // 1e10 kW into 1e-300 kg/s: the outlet overflows, the source beeps and keeps its value.
  source->SetHeatRejection(1e10);
  circuit->MassFlowPrimary = 1e-300;
  // With 1e-300 kg/s the outlet overflows; the source marks its own solution failed, and the
  // circuit adds kElementFailed to its flags.
  circuit->Refresh();
  EXPECT_TRUE(source->SolveFailed());
  EXPECT_EQ(circuit->SolveFailure() & CEngineCircuit::kElementFailed, CEngineCircuit::kElementFailed);
  EXPECT_EQ(CEngineCircuit::SolveFailureText(CEngineCircuit::kElementFailed | CEngineCircuit::kLoopFailed),
            "an element's solution failed; the loop could not be closed");

  // Restoring 1 kg/s and calling Refresh again clears every flag, so failures do not carry from
  // one Refresh to the next.
  circuit->MassFlowPrimary = 1;
  circuit->Refresh();
  EXPECT_EQ(circuit->SolveFailure(), 0);
  // A read outside Refresh still reports into the circuit. The source's own flow is made tiny, and
  // TOutPrimary sets kElementFailed alone, with no loop bit.
  source->SetMassFlowPrimary(1e-300);
  source->TOutPrimary();
  EXPECT_EQ(circuit->SolveFailure(), CEngineCircuit::kElementFailed);
  // No failure gives an empty text.
  EXPECT_EQ(CEngineCircuit::SolveFailureText(0), "");
}

TEST(EngineCircuitSolution, AZeroLoopTemperatureInTheConvergenceTestBeeps) {
  auto circuit = WaterCircuit();
  // The element returns 0 whatever it receives.
  circuit->Add(std::make_unique<RuleElement>([](double) { return 0.0; }));
  circuit->Refresh();
  // Pass 1 from 85 to 0; pass 2 from 0: the secant divides by 85 - 0, the test by 0.
  EXPECT_EQ(Fake().beeps, 1);
}

TEST(EngineCircuitElements, KeysFollowTheKindAndAreNeverReused) {
  CEngineCircuit circuit;
  circuit.Add(std::make_unique<ox::CDuctedHeatExchanger>());
  circuit.Add(SourceAdding(1, true));
  circuit.Add(std::make_unique<ox::CDuctedHeatExchanger>());
  circuit.Add(SourceAdding(1, false));
  circuit.Add(std::make_unique<ox::CIntercooledHeatExchanger>());
  // Each kind keeps its own counter: ducts, engine blocks (SourceAdding with true), other heat
  // sources (false) and intercoolers number separately from 1.
  EXPECT_EQ(Keys(circuit),
            (std::vector<std::string>{"Duct 1", "Engine Block 1", "Duct 2", "Heat Source 1", "Intercooler 1"}));

  // Removing "Duct 1" does not free its number, so the next duct becomes "Duct 3".
  circuit.Remove("Duct 1");
  circuit.Add(std::make_unique<ox::CDuctedHeatExchanger>());
  EXPECT_EQ(Keys(circuit),
            (std::vector<std::string>{"Engine Block 1", "Duct 2", "Heat Source 1", "Intercooler 1", "Duct 3"}));
  EXPECT_EQ(circuit.Count(), 5);

  // Remove takes a 1-based position or a key. A missing key and a position past the end are both
  // ignored with no beep or message, as the checks below show.
  circuit.Remove(1);
  circuit.Remove("No such element");
  circuit.Remove(99);
  EXPECT_EQ(Keys(circuit), (std::vector<std::string>{"Duct 2", "Heat Source 1", "Intercooler 1", "Duct 3"}));
  EXPECT_EQ(Fake().beeps, 0);
  EXPECT_TRUE(Fake().messages.empty());

  // Clear restarts the counters, so the first duct after it is "Duct 1" again.
  circuit.Clear();
  circuit.Add(std::make_unique<ox::CDuctedHeatExchanger>());
  EXPECT_EQ(Keys(circuit), (std::vector<std::string>{"Duct 1"}));
}

TEST(EngineCircuitElements, AnUnnamedElementIsNamedAfterItsKey) {
  CEngineCircuit circuit;
  CElement* unnamed = circuit.Add(SourceAdding(1, true));
  // An explicit name is kept while the key still follows the kind's counter.
  CElement* named = circuit.Add(SourceAdding(1, true, "V8 left bank"));
  EXPECT_EQ(unnamed->Name(), "Engine Block 1");
  EXPECT_EQ(named->Name(), "V8 left bank");
  EXPECT_EQ(named->Key(), "Engine Block 2");
  // Item finds an element by key or 1-based position and returns a reference. Either form with no
  // match throws ItemNotFound.
  EXPECT_EQ(&circuit.Item("Engine Block 2"), named);
  EXPECT_EQ(&circuit.Item(1), unnamed);
  EXPECT_EQ(CatchOx([&] { circuit.Item(3); }).Number(), ox::err::ItemNotFound);
  EXPECT_EQ(CatchOx([&] { circuit.Item("Duct 1"); }).Number(), ox::err::ItemNotFound);
}

// An element class the circuit does not know.
class UnknownKind : public CElement {
 public:
  // Every override is a stub; what matters is a class name that Add refuses, as the test below
  // shows.
  const char* ClassName() const override { return "CUnknown"; }
  double MassFlowPrimary() const override { return 0; }
  void SetMassFlowPrimary(double) override {}
  int32_t CoolantTypePrimary() const override { return 0; }
  void SetCoolantTypePrimary(int32_t) override {}
  double TInPrimary() const override { return 0; }
  void SetTInPrimary(double) override {}
  double TOutPrimary() override { return 0; }
  std::unique_ptr<CElement> Clone() const override { return std::make_unique<UnknownKind>(); }
  bool IsValid(std::string&) override { return true; }
  void GetPrintData(std::string&) override {}
  void Draw(ox::DrawingSurface&, float, float, float) override {}
  void ReadData(const std::string&, const std::string&) override {}
  void WriteData(const std::string&, const std::string&) override {}
};

TEST(EngineCircuitElements, AnObjectOfAnotherClassIsRefused) {
  CEngineCircuit circuit;
  // Add refuses both an unknown class and null by returning nullptr, and neither changes the
  // count.
  EXPECT_EQ(circuit.Add(std::make_unique<UnknownKind>()), nullptr);
  EXPECT_EQ(circuit.Add(nullptr), nullptr);
  EXPECT_EQ(circuit.Count(), 0);
  // Each refusal shows one message box; the first is checked for its text and its information
  // icon.
  ASSERT_EQ(Fake().messages.size(), 2u);
  EXPECT_EQ(Fake().messages[0].text, "You cannot add an object of this type to this collection");
  EXPECT_EQ(Fake().messages[0].icon, ox::MsgIcon::Information);
}

TEST(EngineCircuitElements, BuildPushesTheCircuitsValuesAndSharesTheHeatAmongEngineBlocks) {
  // Options() holds the capacity the circuit uses for oil. Setting 1.8 lets the test see it reach
  // the elements and the circuit.
  ox::Options().CpOil = 1.8;
  CEngineCircuit circuit;
  circuit.SetCoolantType(ox::kCoolantOil);
  circuit.MassFlowPrimary = 2.5;
  circuit.HeatRejection = 100;
  circuit.TInAir = 25;
  circuit.AirSpeed = 40;
  auto* left = dynamic_cast<CHeatSource*>(circuit.Add(SourceAdding(1, true)));
  auto* right = dynamic_cast<CHeatSource*>(circuit.Add(SourceAdding(1, true)));
  auto* turbo = dynamic_cast<CHeatSource*>(circuit.Add(SourceAdding(0, false)));
  turbo->SetHeatRejection(7);
  auto* duct = dynamic_cast<ox::CDuctedHeatExchanger*>(circuit.Add(std::make_unique<ox::CDuctedHeatExchanger>()));
  // Build splits the circuit's 100 kW evenly over the two engine blocks, 50 each, and leaves the
  // other source's own 7. Every element gets the circuit's flow and coolant type, and the duct
  // gets the air temperature and speed.
  circuit.Build();

  EXPECT_EQ(left->HeatRejection(), 50);
  EXPECT_EQ(right->HeatRejection(), 50);
  EXPECT_EQ(turbo->HeatRejection(), 7);
  for (const auto& e : circuit.Elements()) {
    EXPECT_EQ(e->MassFlowPrimary(), 2.5);
    EXPECT_EQ(e->CoolantTypePrimary(), ox::kCoolantOil);
  }
  EXPECT_EQ(left->SpecificHeatCapacityPrime(), 1.8);
  EXPECT_EQ(duct->TInSecondary(), 25);
  EXPECT_EQ(duct->AirSpeed(), 40);
  EXPECT_EQ(circuit.SpecificHeatCapacityCoolant(), 1.8);
}

TEST(EngineCircuitElements, Move) {
  // One row per call. It holds the call, whether Move reports a move, the key order afterwards and
  // the expected beep count.
  struct Case {
    const char* name;
    std::function<bool(CEngineCircuit&)> move;
    bool moved;
    std::vector<std::string> order;
    int beeps;
  };
  const std::vector<std::string> start = {"Engine Block 1", "Duct 1", "Heat Source 1"};
  // Moving the first element up or the last down, or naming a missing key, is refused quietly.
  // Positions 0 and past the end are refused with one beep.
  const std::vector<Case> cases = {
      {"first up", [](auto& c) { return c.Move(1, true); }, false, start, 0},
      {"last down", [](auto& c) { return c.Move(3, false); }, false, start, 0},
      {"last down by key", [](auto& c) { return c.Move("Heat Source 1", false); }, false, start, 0},
      {"second up", [](auto& c) { return c.Move(2, true); }, true, {"Duct 1", "Engine Block 1", "Heat Source 1"}, 0},
      {"first down by key", [](auto& c) { return c.Move("Engine Block 1", false); }, true,
       {"Duct 1", "Engine Block 1", "Heat Source 1"}, 0},
      {"last up", [](auto& c) { return c.Move(3, true); }, true, {"Engine Block 1", "Heat Source 1", "Duct 1"}, 0},
      {"missing key", [](auto& c) { return c.Move("Duct 7", true); }, false, start, 0},
      {"position 0", [](auto& c) { return c.Move(0, false); }, false, start, 1},
      {"position past the end", [](auto& c) { return c.Move(4, true); }, false, start, 1},
  };
  // Each case starts from a fresh platform and a fresh circuit of three elements, so cases do not
  // affect each other.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fake().Reset();
    CEngineCircuit circuit;
    circuit.Add(SourceAdding(1, true));
    circuit.Add(std::make_unique<ox::CDuctedHeatExchanger>());
    circuit.Add(SourceAdding(1, false));
    EXPECT_EQ(c.move(circuit), c.moved);
    EXPECT_EQ(Keys(circuit), c.order);
    EXPECT_EQ(Fake().beeps, c.beeps);
    // After every case "Duct 1" is still found by its key, so a move keeps keys and positions in
    // step.
    EXPECT_EQ(circuit.Item("Duct 1").Key(), "Duct 1");
  }
}

TEST(EngineCircuitElements, CloneCopiesTheValuesAndRenumbersTheElements) {
  CEngineCircuit circuit;
  circuit.AirSpeed = 30;
  circuit.SetCoolantType(2);
  circuit.SetDescription("oil");
  circuit.HeatRejection = 45;
  circuit.SetKey("Oil Circuit");
  circuit.MassFlowPrimary = 1.5;
  circuit.SetName("Oil");
  circuit.TInAir = 22;
  circuit.Add(SourceAdding(1, true, "block"));
  circuit.Add(SourceAdding(1, true));
  // Removing the first element leaves "Engine Block 2", named after its original key.
  circuit.Remove(1);
  auto copy = circuit.Clone();
  EXPECT_EQ(copy->AirSpeed, 30);
  EXPECT_EQ(copy->CoolantType(), 2);
  // The copy's coolant capacity follows coolant type 2, which the check equates with the oil value
  // in Options().
  EXPECT_EQ(copy->SpecificHeatCapacityCoolant(), ox::Options().CpOil);
  EXPECT_EQ(copy->Description(), "oil");
  EXPECT_EQ(copy->HeatRejection, 45);
  EXPECT_EQ(copy->Key(), "Oil Circuit");
  EXPECT_EQ(copy->MassFlowPrimary, 1.5);
  EXPECT_EQ(copy->Name(), "Oil");
  EXPECT_EQ(copy->TInAir, 22);
  // The copy renumbers its elements, so "Engine Block 2" becomes key "Engine Block 1" but keeps
  // its name. The next check also shows the copy holds its own element objects.
  EXPECT_EQ(Keys(*copy), std::vector<std::string>{"Engine Block 1"});
  EXPECT_EQ(copy->Item(1).Name(), "Engine Block 2");
  EXPECT_NE(&copy->Item(1), &circuit.Item(1));
}

TEST(EngineCircuitElements, ValidationOfTheCircuitAndItsElements) {
  CEngineCircuit circuit;
  circuit.SetName("Water Circuit");
  std::string messages;
  // A new circuit has no flow and no heat rejection, so both circuit checks fail, each on its own
  // CRLF-ended line.
  EXPECT_FALSE(circuit.IsValid(messages));
  EXPECT_EQ(messages, "Coolant flow rate is 0 kg/s: without coolant flow no point of the range has a solution\r\n"
            "Heat rejection to coolant must be greater than 0\r\n");

  circuit.Add(SourceAdding(1, true, "Block"));
  circuit.Add(SourceAdding(1, false));
  // IsValid replaces the text rather than appending, so the circuit lines appear once. Each
  // element's own messages follow under a blank line and a "circuit: element:" heading; the
  // elements show zero flow because Build has not run.
  EXPECT_FALSE(circuit.IsValid(messages));
  EXPECT_EQ(messages,
            "Coolant flow rate is 0 kg/s: without coolant flow no point of the range has a solution\r\n"
            "Heat rejection to coolant must be greater than 0\r\n"
            "\r\nWater Circuit: Block: \r\nHot fluid mass flow must be greater than 0\r\n"
            "\r\nWater Circuit: Heat Source 1: \r\nHot fluid mass flow must be greater than 0\r\n");

  circuit.MassFlowPrimary = 2;
  circuit.HeatRejection = 10;
  circuit.SetCoolantType(3);  // keeps the capacity of water
  // Build pushes the flow of 2 and the heat rejection of 10 into the elements, so their checks
  // pass and the text comes back empty.
  circuit.Build();
  EXPECT_TRUE(circuit.IsValid(messages));
  EXPECT_EQ(messages, "");
}

TEST(EngineCircuitElements, PrintLines) {
  CEngineCircuit empty;
  std::string text = "x";
  // A new circuit with no elements leaves the text as it was.
  empty.GetPrintData(text);
  EXPECT_EQ(text, "x");

  auto circuit = WaterCircuit();
  circuit->SetDescription("main loop");
  circuit->HeatRejection = 150;
  circuit->MassFlowPrimary = 2.5;
  circuit->Add(SourceAdding(1, true, "Block"));
  // The block's line shows 150 kW, the same as the circuit's heat rejection, and element lines are
  // indented one tab deeper than the circuit's.
  circuit->GetPrintData(text);
  EXPECT_EQ(text,
            "xWater Circuit:\r\n\tDescription = main loop\r\n\tHeat rejection to coolant = 150 [kW]\r\n"
            "\tCoolant flow rate = 2.5 [kg/s]\r\n\r\n"
            "\tBlock:\r\n\t\tDescription = \r\n\t\tHeat rejection to coolant = 150 [kW]\r\n\r\n");
}

TEST(EngineCircuitDrawing, ElementsInARowAndTheRedReturnPipe) {
  auto circuit = WaterCircuit();
  circuit->MassFlowPrimary = 2.5;
  circuit->Add(SourceAdding(1, true));
  circuit->Add(std::make_unique<ox::CDuctedHeatExchanger>());
  circuit->Add(SourceAdding(1, false));
  oxtest::RecordingSurface surface;
  const int16_t s = 1000;
  const float margin = 0.25f, row = 1.1f;
  // s is the size of one cell; elements sit side by side, cell i starting at s times (margin + i).
  circuit->Draw(surface, s, margin, row);

  // r is the row position scaled by 2.25, the vertical offset of the element row in cells.
  const double r = double(row) * 2.25;
  // Element symbols: the engine block's circles in the first cell, the duct's box in
  // the second, the other source's circle in the third.
  const auto circles = surface.Of("Circle");
  ASSERT_EQ(circles.size(), 3u);
  // With s = 1000 the engine block's circle is centred at x = 250 + 500 = 750, and at y of about
  // 2975 once r is about 2.475.
  EXPECT_DOUBLE_EQ(circles[0].args[0], s * 0.25 + s / 2.0);
  EXPECT_DOUBLE_EQ(circles[0].args[1], float(s * r) + s / 2.0);
  EXPECT_DOUBLE_EQ(circles[2].args[0], s * 2.25 + s / 2.0);
  const auto boxes = surface.Of("Box");
  ASSERT_EQ(boxes.size(), 1u);
  // The duct in cell 1 starts its box at 1250, offset by a quarter cell to 1500.
  EXPECT_DOUBLE_EQ(boxes[0].args[0], s * 1.25 + 0.25 * s);

  // The return pipe: one connected path from the last outlet round to the first inlet.
  const double c = 2 + 0.25;
  const auto pipe = surface.Of("LineTo");
  ASSERT_EQ(pipe.size(), 3u);
  const auto& lines = surface.Of("Line");
  const auto& start = lines.back();
  EXPECT_EQ(start.colour, ox::kRed);
  // The pipe leaves the last outlet at mid height and runs right half a cell, from 3250 to 3750.
  EXPECT_DOUBLE_EQ(start.args[0], s * c + s);
  EXPECT_DOUBLE_EQ(start.args[1], s * r + s / 2.0);
  EXPECT_DOUBLE_EQ(start.args[2], s * c + 1.5 * s);
  EXPECT_DOUBLE_EQ(start.args[3], s * r + s / 2.0);
  // The three LineTo corners go down to (r + 1.5) cells, left to the margin at 250, then up to the
  // first inlet's mid height, closing the loop.
  const std::vector<std::pair<double, double>> corners = {
      {s * c + 1.5 * s, (r + 1.5) * s}, {0.25 * s, (r + 1.5) * s}, {0.25 * s, s * r + s / 2.0}};
  for (std::size_t i = 0; i < corners.size(); ++i) {
    EXPECT_EQ(pipe[i].colour, ox::kRed);
    EXPECT_DOUBLE_EQ(pipe[i].args[2], corners[i].first);
    EXPECT_DOUBLE_EQ(pipe[i].args[3], corners[i].second);
  }

  // The circuit's name in bold black, then the flow ending a character short of the pipe.
  const auto printed = surface.Of("Print");
  // The name is the second-to-last text printed, drawn in bold black on the bottom pipe's line.
  const auto& name = printed[printed.size() - 2];
  EXPECT_EQ(name.text, "Water Circuit");
  EXPECT_TRUE(name.bold);
  EXPECT_EQ(name.colour, ox::kBlack);
  EXPECT_DOUBLE_EQ(name.args[0], 0.27 * s + 0.25);
  EXPECT_DOUBLE_EQ(name.args[1], (r + 1.5) * s);
  const auto& flow = printed.back();
  EXPECT_EQ(flow.text, "2.5 kg/s");
  EXPECT_FALSE(flow.bold);
  EXPECT_EQ(flow.colour, ox::kBlack);
  // The flow label's x is the pipe's right corner minus 900; with s = 1000 that is 3750 - 900 =
  // 2850.
  EXPECT_DOUBLE_EQ(flow.args[0], s * c + 1.5 * s - 900);
  EXPECT_DOUBLE_EQ(flow.args[1], (r + 1.5) * s);
  // The surface's bold flag ends false, so Draw switches bold off after the name.
  EXPECT_FALSE(surface.bold);
}

TEST(EngineCircuitDrawing, AnEmptyCircuitDrawsNothing) {
  CEngineCircuit circuit;
  oxtest::RecordingSurface surface;
  circuit.Draw(surface, 1000, 0.25f, 0.1f);
  // With no elements, Draw makes no call at all on the surface, not even for the circuit's name.
  EXPECT_TRUE(surface.calls.empty());
}

class EngineCircuitFileTest : public testing::Test {
 protected:
  // Each test gets its own temporary directory and file path, so file tests do not see each
  // other's output.
  oxtest::TempDir dir;
  std::string file = dir.File("circuit.csy");
};

TEST_F(EngineCircuitFileTest, WriteThenReadGivesTheSameElementsWithRenumberedKeys) {
  CEngineCircuit circuit;
  circuit.SetName("Water Circuit");
  circuit.SetKey("Water Circuit");
  circuit.SetDescription("main");
  circuit.AirSpeed = 40;
  circuit.HeatRejection = 120;
  circuit.MassFlowPrimary = 3;
  circuit.TInAir = 25;
  circuit.Add(SourceAdding(1, false, "scrap"));
  circuit.Add(SourceAdding(1, true, "Block"));
  auto* duct = circuit.Add(std::make_unique<ox::CDuctedHeatExchanger>());
  duct->Channels()->Item("Drag").Max = 500;
  auto* turbo = dynamic_cast<CHeatSource*>(circuit.Add(SourceAdding(0, false)));
  turbo->SetHeatRejection(12);
  circuit.Remove(1);
  // The scrap source is removed first, so the written keys have a gap: "Heat Source 2" has no
  // "Heat Source 1" before it.
  EXPECT_EQ(Keys(circuit), (std::vector<std::string>{"Engine Block 1", "Duct 1", "Heat Source 2"}));
  circuit.WriteData(file, "Water Circuit");

  ox::CDataFile store;
  store.LoadFile(file);
  EXPECT_EQ(store.GetText("Water Circuit:FILEVERSION"), "C ENGINE CIRCUIT 1.0");
  EXPECT_EQ(store.GetText("Water Circuit:HEX KEY1"), "Engine Block 1");
  // HEX KEYn lists element keys by 1-based position, and each element's block lives under
  // "circuit:key:" with its class name as TYPE.
  EXPECT_EQ(store.GetText("Water Circuit:HEX KEY3"), "Heat Source 2");
  EXPECT_EQ(store.GetText("Water Circuit:Duct 1:TYPE"), "CDuctedHeatExchanger");
  EXPECT_EQ(store.GetText("Water Circuit:Heat Source 2:TYPE"), "CHeatSource");
  // There is no HEX KEY4, so the list stops at the element count.
  EXPECT_FALSE(store.HasKey("Water Circuit:HEX KEY4"));
  const auto keys = store.Keys();
  // The circuit's own values come first after FILEVERSION, in name order, then the key list, then
  // each element's block starting with its TYPE.
  const std::vector<std::string> head = {"Water Circuit:FILEVERSION", "Water Circuit:AIR SPEED",
                                         "Water Circuit:COOLANT TYPE", "Water Circuit:DESCRIPTION",
                                         "Water Circuit:HEAT REJECTION", "Water Circuit:KEY",
                                         "Water Circuit:MASS FLOW PRIME", "Water Circuit:NAME",
                                         "Water Circuit:T IN COLD", "Water Circuit:HEX KEY1",
                                         "Water Circuit:Engine Block 1:TYPE",
                                         "Water Circuit:Engine Block 1:FILEVERSION"};
  ASSERT_GE(keys.size(), head.size());
  EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + static_cast<long>(head.size())), head);

  Fake().Reset();
  CEngineCircuit read;
  read.Add(SourceAdding(1, true));  // replaced by the file's elements
  // Reading replaces the element already in the circuit, as the key list below shows.
  read.ReadData(file, "Water Circuit");
  EXPECT_EQ(read.Name(), "Water Circuit");
  EXPECT_EQ(read.Key(), "Water Circuit");
  EXPECT_EQ(read.Description(), "main");
  EXPECT_EQ(read.AirSpeed, 40);
  EXPECT_EQ(read.HeatRejection, 120);
  EXPECT_EQ(read.MassFlowPrimary, 3);
  EXPECT_EQ(read.TInAir, 25);
  EXPECT_EQ(read.CoolantType(), 1);
  // Keys are renumbered on reading, so "Heat Source 2" comes back as "Heat Source 1". Names keep
  // what was written, which is why that source is still named "Heat Source 2".
  EXPECT_EQ(Keys(read), (std::vector<std::string>{"Engine Block 1", "Duct 1", "Heat Source 1"}));
  std::vector<std::string> names;
  for (const auto& e : read.Elements()) {
    names.push_back(e->Name());
    EXPECT_EQ(e->MassFlowPrimary(), 3);
    EXPECT_EQ(e->CoolantTypePrimary(), 1);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Block", "Duct 1", "Heat Source 2"}));
  // The non-block source keeps its own 12 kW, while the one engine block takes the circuit's full
  // 120. Coolant type 1 gives the water capacity, and the duct's channel limit survives the round
  // trip.
  EXPECT_EQ(dynamic_cast<CHeatSource&>(read.Item(3)).HeatRejection(), 12);
  EXPECT_EQ(dynamic_cast<CHeatSource&>(read.Item(1)).HeatRejection(), 120);
  EXPECT_EQ(dynamic_cast<CHeatSource&>(read.Item(1)).SpecificHeatCapacityPrime(), ox::Options().CpWater);
  EXPECT_EQ(read.Item(2).Channels()->Item("Drag").Max, 500);
  EXPECT_EQ(Fake().beeps, 0);
}

TEST_F(EngineCircuitFileTest, AnUnknownElementClassBeepsAndFailsKeepingWhatWasRead) {
  CEngineCircuit circuit;
  circuit.Add(SourceAdding(1, true));
  circuit.Add(SourceAdding(1, false));
  circuit.WriteData(file, "Oil Circuit");
  ox::CDataFile store;
  store.LoadFile(file);
  // Both the version string and one element's class are altered, so the read meets a version
  // mismatch and an unknown TYPE.
  store.SetValue("Oil Circuit:FILEVERSION", "C ENGINE CIRCUIT 2.0");
  store.SetValue("Oil Circuit:Heat Source 1:TYPE", "CRadiator");
  store.SaveFile(file, false);

  Fake().Reset();
  CEngineCircuit read;
  // Reading beeps once and shows one version message. It then throws BadFileFormat under the
  // circuit's ReadData, with the bad class name in the description.
  const ox::OxError e = CatchOx([&] { read.ReadData(file, "Oil Circuit"); });
  EXPECT_EQ(e.Source(), "CEngineCircuit.ReadData");
  EXPECT_EQ(e.Number(), ox::err::BadFileFormat);
  EXPECT_NE(e.Description().find("CRadiator"), std::string::npos);
  EXPECT_EQ(Fake().beeps, 1);
  EXPECT_EQ(Fake().Texts(), std::vector<std::string>{"Cannot load " + file +
                                                     " since file version does not match required version: "
                                                     "C ENGINE CIRCUIT 1.0"});
  // The engine block read before the bad element stays in the circuit.
  EXPECT_EQ(Keys(read), std::vector<std::string>{"Engine Block 1"});
}

TEST_F(EngineCircuitFileTest, ElementErrorsArePassedOnUnderTheCircuitsName) {
  CEngineCircuit circuit;
  circuit.Add(SourceAdding(1, true));
  circuit.WriteData(file, "Water Circuit");
  ox::CDataFile store;
  store.LoadFile(file);
  // The stored value is not a number, so the element's read fails.
  store.SetValue("Water Circuit:Engine Block 1:IS ENGINE", "maybe");
  store.SaveFile(file, false);
  // The element's TypeMismatch keeps its number but is passed on under the circuit's ReadData as
  // its source.
  const ox::OxError e = CatchOx([&] { CEngineCircuit().ReadData(file, "Water Circuit"); });
  EXPECT_EQ(e.Number(), ox::err::TypeMismatch);
  EXPECT_EQ(e.Source(), "CEngineCircuit.ReadData");
}

}  // namespace

// Why a point has no solution names the elements, each distinct reason once: a circuit of
// many elements failing alike says so in one line.
TEST(EngineCircuitSolution, TheFailureReasonNamesTheElementsOnce) {
  auto circuit = WaterCircuit();
  // The names repeat on purpose: the two "Pump" elements share one reason and are grouped.
  for (const char* name : {"Pump", "Pump", "Block", "Head", "Turbo"}) circuit->Add(SourceAdding(1, true, name));
  // With zero coolant flow every element fails for the same no-flow reason.
  circuit->MassFlowPrimary = 0;
  circuit->Refresh();
  const std::string noFlow = ": no coolant flow (coolant mass flow or specific heat capacity is 0)";
  // Equal reasons merge with a count: "Pump" shows "(2 elements)", Block and Head follow, and
  // Turbo is folded into "and 1 more".
  EXPECT_EQ(circuit->SolveFailureReason(),
            "Pump" + noFlow + " (2 elements); Block" + noFlow + "; Head" + noFlow + "; and 1 more");

  // Without an element at fault the loop's own failure is the reason.
  auto loop = WaterCircuit();
  loop->Add(SourceAdding(10));
  // A lone source fails the secant step, so the loop's own text is the reason.
  loop->Refresh();
  EXPECT_EQ(loop->SolveFailureReason(), "the loop could not be closed");
  auto fine = WaterCircuit();
  fine->Add(SourceAdding(10));
  fine->Add(std::make_unique<RuleElement>([](double t) { return t - 0.5 * (t - 30); }));
  fine->Refresh();
  // A loop that closes with no element at fault leaves the reason empty.
  EXPECT_EQ(fine->SolveFailureReason(), "");
}
