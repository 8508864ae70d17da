// The range sweep: every circuit solved over the grid of air speed by heat rejection,
// with each element's results stored under its channel numbers.
#include <algorithm>
#include <new>
#include <vector>

#include "model/cooling_system.h"
#include "model/ducted_heat_exchanger.h"
#include "model/heat_source.h"
#include "model/intercooled_heat_exchanger.h"
#include "numerics/checked.h"
#include "numerics/platform.h"

namespace ox {

namespace {

constexpr const char* kRefreshSource = "CCoolingSystem.Refresh";
// Channel slots per element: 1..8 are the channel numbers, 0 and 9 hold nothing.
constexpr int kChannelSlots = 10;
constexpr int kCircuitSlots = 3;  // 1 = first circuit, 2 = second; 0 holds nothing
constexpr int kOutOfMemory = 7;

// The hourglass for as long as the sweep runs, however it ends.
class BusyPointer {
 public:
  BusyPointer() { Platform().SetBusy(true); }
  ~BusyPointer() { Platform().SetBusy(false); }
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;
};

void CheckSteps(int steps, const char* range) {
  if (steps < 0)
    Raise(err::InvalidArgument, kRefreshSource,
          std::string("The number of steps in the ") + range + " range must be 0 or greater");
  if (steps > CCoolingSystem::kMaxRangeSteps)
    Raise(err::InvalidArgument, kRefreshSource,
          std::string("The number of steps in the ") + range + " range must not be greater than " +
              std::to_string(CCoolingSystem::kMaxRangeSteps));
}

// One grid point's store.
void Put(RangeResults& results, int circuit, int element, int channel, int i, int j, double value) {
  At(At(At(At(At(results, circuit), element), channel), i), j) = value;
}

}  // namespace

void CCoolingSystem::Refresh() {
  BusyPointer busy;
  CEnvironment& environment = Environment();
  // Bad sizes are refused before anything is solved or allocated.
  CheckSteps(environment.RangeSpeedSteps, "speed");
  CheckSteps(environment.RangeHeatSteps, "heat rejection");

  std::vector<CEngineCircuit*> circuits;
  for (auto& item : items_)
    if (auto* circuit = dynamic_cast<CEngineCircuit*>(item.get())) circuits.push_back(circuit);
  if (circuits.size() > kCircuitSlots - 1)
    Raise(err::SubscriptOutOfRange, kRefreshSource,
          "Only two engine circuits can be calculated, but this system has " + std::to_string(circuits.size()));

  Build();

  int32_t widest = 0;
  for (auto* circuit : circuits) widest = std::max(widest, circuit->Count());
  try {
    const RangeGrid zero(static_cast<std::size_t>(environment.RangeSpeedSteps) + 1,
                         std::vector<double>(static_cast<std::size_t>(environment.RangeHeatSteps) + 1, 0.0));
    RangeResults results(kCircuitSlots);
    for (int c = 1; c < kCircuitSlots; ++c) {
      auto& elements = results[static_cast<std::size_t>(c)];
      elements.resize(static_cast<std::size_t>(widest) + 1);
      for (int k = 1; k <= widest; ++k) {
        auto& channels = elements[static_cast<std::size_t>(k)];
        channels.resize(kChannelSlots);
        for (int ch = 1; ch < kChannelSlots; ++ch) channels[static_cast<std::size_t>(ch)] = zero;
      }
    }
    range_ = std::move(results);

    // Beside them a byte per point: per circuit its failures, per element its clamps.
    const int speeds = environment.RangeSpeedSteps + 1, heats = environment.RangeHeatSteps + 1;
    RangeFlags flags;
    flags.failed.resize(kCircuitSlots);
    flags.extrapolated.resize(kCircuitSlots);
    for (std::size_t c = 1; c <= circuits.size(); ++c) {
      flags.failed[c] = FlagGrid(speeds, heats);
      flags.extrapolated[c].resize(static_cast<std::size_t>(circuits[c - 1]->Count()) + 1);
      for (std::size_t k = 1; k < flags.extrapolated[c].size(); ++k) flags.extrapolated[c][k] = FlagGrid(speeds, heats);
    }
    flags_ = std::move(flags);
  } catch (const std::bad_alloc&) {
    Raise(kOutOfMemory, kRefreshSource, "Out of memory");
  }

  int index = 0;
  for (auto* circuit : circuits) SweepCircuit(circuit->Key(), ++index);
  ResultsAvailable() = true;
}

void CCoolingSystem::SweepCircuit(const std::string& key, int circuitIndex) {
  CEngineCircuit& circuit = Circuit(key);
  CEnvironment& environment = Environment();
  const int speedSteps = environment.RangeSpeedSteps;
  const int heatSteps = environment.RangeHeatSteps;

  // The axes in single precision.
  const float speedStep =
      speedSteps > 0 ? Sng(Div(environment.AirSpeedMax - environment.AirSpeedMin(), speedSteps)) : 0.0f;
  const float firstSpeed = Sng(environment.AirSpeedMax - double(speedStep) * speedSteps);
  const double heat = circuit.HeatRejection;
  const float heatStep =
      heatSteps > 0 ? Sng(Div(Div(Finite(heat * (100 - environment.HeatRejectionMinPC)), 100), heatSteps)) : 0.0f;
  const float firstHeat = Sng(heat - double(heatStep) * heatSteps);

  const int c = circuitIndex;
  for (int i = 0; i <= speedSteps; ++i) {
    const float speed = Sng(i * double(speedStep) + firstSpeed);
    for (int j = 0; j <= heatSteps; ++j) {
      circuit.HeatRejection = Sng(j * double(heatStep) + firstHeat);
      circuit.AirSpeed = speed;
      circuit.Refresh();

      int k = 0;
      for (const auto& owned : circuit.Elements()) {
        ++k;
        CElement* element = owned.get();
        if (auto* duct = dynamic_cast<CDuctedHeatExchanger*>(element)) {
          Put(range_, c, k, 1, i, j, duct->HeatExchanged());
          Put(range_, c, k, 2, i, j, duct->TOutPrimary());
          Put(range_, c, k, 3, i, j, duct->TOutSecondary());
          Put(range_, c, k, 4, i, j, duct->FaceVelocity());
          Put(range_, c, k, 5, i, j, duct->PressureDrop());
          Put(range_, c, k, 6, i, j, duct->HeatTransferCoeff());
          Put(range_, c, k, 7, i, j, duct->Drag());
          Put(range_, c, k, 8, i, j, duct->VelocityRatio());
        } else if (auto* cooler = dynamic_cast<CIntercooledHeatExchanger*>(element)) {
          Put(range_, c, k, 1, i, j, cooler->HeatRejection());
          Put(range_, c, k, 2, i, j, cooler->TOutPrimary());
          Put(range_, c, k, 3, i, j, cooler->TOutSecondary());
          Put(range_, c, k, 6, i, j, cooler->HeatTransferCoeff());
        } else if (auto* source = dynamic_cast<CHeatSource*>(element)) {
          Put(range_, c, k, 2, i, j, source->TOutPrimary());
        }
        flags_.extrapolated[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)].At(i, j) =
            element->ExtrapolationMask();
      }
      // After the reads above: a solution that failed again when read counts too.
      flags_.failed[static_cast<std::size_t>(c)].At(i, j) = circuit.SolveFailure();
    }
  }
}

}  // namespace ox
