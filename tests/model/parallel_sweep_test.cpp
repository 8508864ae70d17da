// The sweep on several threads gives what one thread gives, bit for bit: results, the
// state the circuits are left in, beeps and messages in their order, and errors. Also
// what the sweep keeps (only the channels an element has), its memory budget, and Cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model/cooling_system.h"
#include "model/ducted_heat_exchanger.h"
#include "model/heat_source.h"
#include "model/intercooled_heat_exchanger.h"
#include "numerics/error.h"
#include "numerics/platform.h"
#include "support/fake_platform.h"

namespace {

using ox::CCoolingSystem;
using oxtest::Fake;

std::unique_ptr<CCoolingSystem> Load(const std::string& name) {
  auto doc = std::make_unique<CCoolingSystem>();
  doc->ReadData(OX_SOURCE_DIR "/examples/" + name + ".csy");
  return doc;
}

// Everything a caller can see after a sweep, with numbers as their bits.
struct Outcome {
  std::vector<uint64_t> range;
  std::vector<uint64_t> state;  // circuits' operating points and the elements' stored results
  std::vector<std::string> messages;
  int beeps = 0;
  int error = 0;
  bool available = false;

  bool operator==(const Outcome&) const = default;
};

void Bits(std::vector<uint64_t>& out, double value) { out.push_back(std::bit_cast<uint64_t>(value)); }

// The results and the circuits' state as they stand.
Outcome Capture(CCoolingSystem& doc) {
  Outcome outcome;
  for (const auto& elements : doc.RangeData())
    for (const auto& channels : elements)
      for (const auto& grid : channels) {
        Bits(outcome.range, double(grid.size()));
        for (const auto& row : grid)
          for (double value : row) Bits(outcome.range, value);
      }
  for (const auto& item : doc.Items()) {
    auto* circuit = dynamic_cast<ox::CEngineCircuit*>(item.get());
    if (!circuit) continue;
    Bits(outcome.state, circuit->HeatRejection);
    Bits(outcome.state, circuit->AirSpeed);
    for (const auto& element : circuit->Elements()) {
      Bits(outcome.state, element->TInPrimary());
      if (auto* d = dynamic_cast<ox::CDuctedHeatExchanger*>(element.get())) {
        for (double v : {d->StoredTOutPrimary(), d->StoredTOutSecondary(), d->StoredMassFlowSecondary(),
                         d->FaceVelocity(), d->VelocityRatio(), d->PressureDrop(), d->Drag(), d->HeatTransferCoeff(),
                         d->HeatExchanged(), double(d->AirFlowValid()), double(d->HeatValid())})
          Bits(outcome.state, v);
      } else if (auto* c = dynamic_cast<ox::CIntercooledHeatExchanger*>(element.get())) {
        for (double v : {c->StoredTOutPrimary(), c->StoredTOutSecondary(), c->TInSecondary(), c->HeatTransferCoeff(),
                         double(c->ResultsValid())})
          Bits(outcome.state, v);
      } else if (auto* s = dynamic_cast<ox::CHeatSource*>(element.get())) {
        Bits(outcome.state, s->StoredTOutPrimary());
        Bits(outcome.state, s->HeatRejection());
      }
    }
  }
  return outcome;
}

Outcome Sweep(CCoolingSystem& doc, int threads) {
  CCoolingSystem::SetSweepThreads(threads);
  Fake().Reset();
  ox::ResultsAvailable() = false;
  int error = 0;
  try {
    doc.Refresh();
  } catch (const ox::OxError& e) {
    error = e.Number();
  }
  CCoolingSystem::SetSweepThreads(0);
  Outcome outcome = Capture(doc);
  outcome.error = error;
  outcome.available = ox::ResultsAvailable();
  outcome.beeps = Fake().beeps;
  outcome.messages = Fake().Texts();
  return outcome;
}

// A variation of the race car: operating ranges, flows, ducts and the order of the
// elements drawn at random, many of them far enough out that solutions fail at some grid
// points (no air at standstill, no coolant flow, tunnel pressures that give no air flow).
void Vary(CCoolingSystem& doc, std::mt19937& random) {
  auto pick = [&](std::initializer_list<double> values) {
    std::uniform_int_distribution<std::size_t> at(0, values.size() - 1);
    return *(values.begin() + at(random));
  };
  auto& env = doc.Environment();
  env.RangeSpeedSteps = static_cast<int16_t>(pick({0, 1, 4, 9, 16}));
  env.RangeHeatSteps = static_cast<int16_t>(pick({0, 2, 7}));
  // From backwards through standstill: a failing row amid solved ones.
  env.AirSpeedMinPC = pick({0, 10, 40, 100, -100, -100});
  env.HeatRejectionMinPC = pick({0, 50, 90});
  env.AirSpeedMax = pick({70, 5, 120, 0.5});
  for (const char* key : {"Water Circuit", "Oil Circuit"}) {
    auto& circuit = doc.Circuit(key);
    circuit.MassFlowPrimary *= pick({1, 1, 0.1, 4, 0});
    circuit.HeatRejection *= pick({1, 0.2, 3});
    for (const auto& element : circuit.Elements()) {
      if (auto* duct = dynamic_cast<ox::CDuctedHeatExchanger*>(element.get())) {
        duct->SetMatrixWidth(duct->MatrixWidth() * pick({1, 0.3, 2}));
        duct->SetModelPressureBack(duct->ModelPressureBack() * pick({1, 1, 5, 0}));
        duct->SetModelPressureFront(duct->ModelPressureFront() * pick({1, 1, 0.5, 0}));
        duct->SetModelAirSpeed(duct->ModelAirSpeed() * pick({1, 1, 0.2}));
      } else if (auto* cooler = dynamic_cast<ox::CIntercooledHeatExchanger*>(element.get())) {
        cooler->SetMassFlowSecondary(cooler->MassFlowSecondary() * pick({1, 0.05, 0}));
        cooler->SetHeatRejection(cooler->HeatRejection() * pick({1, 3}));
      } else if (auto* source = dynamic_cast<ox::CHeatSource*>(element.get())) {
        if (!source->IsEngine()) source->SetHeatRejection(source->HeatRejection() * pick({1, 0}));
      }
    }
    for (int moves = static_cast<int>(pick({0, 1, 3})); moves > 0; --moves)
      circuit.Move(static_cast<int>(pick({1, 2})), false);
  }
}

// The serial outcome.
Outcome ExpectSameOnEveryThreadCount(const std::string& label,
                                     const std::function<std::unique_ptr<CCoolingSystem>()>& make) {
  SCOPED_TRACE(label);
  auto serialDoc = make();
  const Outcome serial = Sweep(*serialDoc, 1);
  for (int threads : {2, 7}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    auto doc = make();
    const Outcome parallel = Sweep(*doc, threads);
    EXPECT_EQ(parallel.error, serial.error);
    EXPECT_EQ(parallel.available, serial.available);
    EXPECT_EQ(parallel.beeps, serial.beeps);
    EXPECT_EQ(parallel.messages, serial.messages);
    EXPECT_TRUE(parallel.range == serial.range) << "results differ";
    EXPECT_TRUE(parallel.state == serial.state) << "circuit state differs";
  }
  return serial;
}

TEST(ParallelSweep, TheExamplesSweepAlikeOnAnyNumberOfThreads) {
  for (const char* name : {"minimal", "race-car", "road-car"}) {
    ExpectSameOnEveryThreadCount(name, [&] {
      auto doc = Load(name);
      doc->Environment().RangeSpeedSteps = 23;
      doc->Environment().RangeHeatSteps = 4;
      return doc;
    });
    // The example's own grid too.
    ExpectSameOnEveryThreadCount(std::string(name) + " as saved", [&] { return Load(name); });
  }
}

// Ten generated systems each, so that every part stays well within its time limit.
class GeneratedSystems : public testing::TestWithParam<unsigned> {};

TEST_P(GeneratedSystems, SweepAlikeOnAnyNumberOfThreads) {
  int failing = 0, clean = 0;
  for (unsigned seed = GetParam() * 10 + 1; seed <= GetParam() * 10 + 10; ++seed) {
    auto make = [&] {
      std::mt19937 random(seed);
      auto doc = Load("race-car");
      Vary(*doc, random);
      return doc;
    };
    const Outcome outcome = ExpectSameOnEveryThreadCount("seed " + std::to_string(seed), make);
    (outcome.beeps > 0 || !outcome.messages.empty() || outcome.error ? failing : clean) += 1;
  }
  // Each set covers both kinds of sweep.
  EXPECT_GE(failing, 1);
  EXPECT_GE(clean, 1);
}

INSTANTIATE_TEST_SUITE_P(ParallelSweep, GeneratedSystems, testing::Range(0u, 4u));

// A duct that stalls inside a band of air speeds: it beeps and keeps the outlet it had,
// so the rows in the band depend on the row before them, as a real exchanger's failed
// solution does. It offers exact copies, so its circuit is solved on several threads.
class StallingDuct : public ox::CDuctedHeatExchanger {
 public:
  StallingDuct(double from, double to) : from_(from), to_(to) {}
  double TOutPrimary() override {
    if (AirSpeed() >= from_ && AirSpeed() <= to_) {
      ox::Platform().Beep();
      return last_;
    }
    last_ = TInPrimary() - 0.01 * AirSpeed() * (TInPrimary() - TInSecondary());
    return last_;
  }
  std::unique_ptr<ox::CElement> CopyForSweep() const override { return std::make_unique<StallingDuct>(*this); }
  void TakeSweepState(const ox::CElement& copy) override { *this = dynamic_cast<const StallingDuct&>(copy); }

 private:
  double from_, to_;
  double last_ = 0;
};

TEST(ParallelSweep, RowsThatDependOnTheRowBeforeAreSolvedInOrder) {
  struct Case {
    int speedSteps, heatSteps;
    double from, to;  // the stalling band, m/s
  };
  for (const Case& c : {Case{20, 3, 30, 45}, Case{40, 0, 10, 70}, Case{13, 5, 0, 20}, Case{30, 2, 41, 41.5}}) {
    auto make = [&] {
      auto doc = CCoolingSystem::MakeDefault();
      auto& env = doc->Environment();
      env.AirSpeedMax = 70;
      env.AirSpeedMinPC = 0;
      env.RangeSpeedSteps = static_cast<int16_t>(c.speedSteps);
      env.RangeHeatSteps = static_cast<int16_t>(c.heatSteps);
      env.HeatRejectionMinPC = 20;
      env.AirTemperature = 25;
      auto& water = doc->Circuit("Water Circuit");
      water.MassFlowPrimary = 2;
      water.HeatRejection = 100;
      auto block = std::make_unique<ox::CHeatSource>();
      block->SetIsEngine(true);
      doc->AddHex("Water Circuit", std::move(block));
      doc->AddHex("Water Circuit", std::make_unique<StallingDuct>(c.from, c.to));
      return doc;
    };
    const Outcome serial = ExpectSameOnEveryThreadCount(std::to_string(c.speedSteps) + " steps", make);
    EXPECT_GT(serial.beeps, 0);
  }
}

TEST(ParallelSweep, OnlyTheChannelsAnElementProducesAreKept) {
  auto doc = Load("race-car");
  doc->Refresh();
  // The water circuit: engine block (channel 2), two ducts (1..8); oil: block, duct, intercooler.
  const std::vector<std::vector<std::vector<int>>> kept = {
      {{2}, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
      {{2}, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 6}}};
  const auto& range = doc->RangeData();
  const std::size_t rows = std::size_t(doc->Environment().RangeSpeedSteps) + 1;
  const std::size_t columns = std::size_t(doc->Environment().RangeHeatSteps) + 1;
  const ox::RangeGrid zero(rows, std::vector<double>(columns, 0.0));
  for (int c = 1; c <= 2; ++c)
    for (int k = 1; k <= 3; ++k)
      for (int slot = 1; slot <= 9; ++slot) {
        const auto& produced = kept[std::size_t(c - 1)][std::size_t(k - 1)];
        const bool has = std::find(produced.begin(), produced.end(), slot) != produced.end();
        EXPECT_EQ(range[std::size_t(c)][std::size_t(k)][std::size_t(slot)].empty(), !has) << c << k << slot;
        // What a caller reads is the same either way: a grid of the sweep's size.
        if (!has) {
          EXPECT_EQ(doc->Range(c, k, slot), zero);
        }
        EXPECT_EQ(doc->Range(c, k, slot).size(), rows);
      }
  // A copy answers alike.
  EXPECT_EQ(doc->Clone()->Range(1, 1, 5), zero);
}

TEST(ParallelSweep, ASweepOverTheMemoryBudgetIsRefusedBeforeAnySolve) {
  auto doc = Load("race-car");
  doc->Refresh();
  const ox::RangeResults previous = doc->RangeData();
  for (int n = 0; n < 20; ++n) doc->AddHex("Water Circuit", std::make_unique<ox::CDuctedHeatExchanger>());
  doc->Environment().RangeSpeedSteps = 1000;
  doc->Environment().RangeHeatSteps = 1000;
  EXPECT_GT(doc->RangeMemory(), CCoolingSystem::kRangeMemoryBudget);
  Fake().Reset();
  ox::ResultsAvailable() = false;
  try {
    doc->Refresh();
    ADD_FAILURE() << "the sweep ran";
  } catch (const ox::OxError& e) {
    EXPECT_EQ(e.Number(), 7);
    EXPECT_EQ(e.Source(), "CCoolingSystem.Refresh");
    EXPECT_EQ(e.Description(),
              "The results of this range would need 1.5 GB of memory, more than the 1.0 GB allowed. Reduce the "
              "number of steps in the speed or heat rejection range (now 1000 x 1000) or the number of elements "
              "(now 26).");
  }
  EXPECT_EQ(Fake().beeps, 0);
  EXPECT_EQ(doc->RangeData(), previous);
  EXPECT_FALSE(ox::ResultsAvailable());

  // The race car alone fits at the largest grid.
  auto car = Load("race-car");
  car->Environment().RangeSpeedSteps = 1000;
  car->Environment().RangeHeatSteps = 1000;
  EXPECT_LT(car->RangeMemory(), CCoolingSystem::kRangeMemoryBudget);
}

// A platform that asks to stop after a number of progress reports.
class Stopping : public oxtest::FakePlatform {
 public:
  bool Progress(double done) override {
    reports.push_back(done);
    return int(reports.size()) < stopAt;
  }
  int stopAt = 0;
  std::vector<double> reports;
};

TEST(ParallelSweep, StoppingLeavesTheDocumentAsItWas) {
  for (int threads : {1, 3}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    auto doc = Load("race-car");
    const Outcome before = Sweep(*doc, 1);
    ASSERT_TRUE(before.available);

    doc->Environment().RangeSpeedSteps = 40;
    doc->Environment().RangeHeatSteps = 3;
    Stopping stopping;
    stopping.stopAt = 5;
    ox::SetPlatform(&stopping);
    CCoolingSystem::SetSweepThreads(threads);
    ox::ResultsAvailable() = false;
    const bool completed = doc->Refresh();
    CCoolingSystem::SetSweepThreads(0);
    ox::SetPlatform(&Fake());
    EXPECT_FALSE(completed);
    EXPECT_EQ(stopping.reports.size(), 5u);
    EXPECT_EQ(stopping.busyCalls, (std::vector<bool>{true, false}));
    EXPECT_FALSE(ox::ResultsAvailable());

    // Results and circuit state as the earlier sweep left them.
    const Outcome after = Capture(*doc);
    EXPECT_TRUE(after.range == before.range);
    EXPECT_TRUE(after.state == before.state);
    // A completed sweep reports its progress up to the end.
    Stopping counting;
    counting.stopAt = 1 << 30;
    ox::SetPlatform(&counting);
    EXPECT_TRUE(doc->Refresh());
    ox::SetPlatform(&Fake());
    ASSERT_FALSE(counting.reports.empty());
    EXPECT_EQ(counting.reports.back(), 1.0);
  }
}

}  // namespace
