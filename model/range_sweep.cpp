// The range sweep: every circuit solved over the grid of air speed by heat rejection,
// with each element's results stored under its channel numbers.
//
// Rows (one air speed, every heat rejection) are solved on several threads, each on its
// own exact copy of the circuits, and taken over strictly in the order one thread would
// solve them. That order matters only where a solve fails: an element whose solution
// fails keeps what an earlier grid point left, so such a row depends on the rows before
// it. A row that solves without a beep or a message depends on nothing before it: every
// solve starts from the same first guesses and overwrites every result it keeps. So a
// row is taken over as solved when it was clean, or when its copy had just solved the
// row before it with the state one thread would have had; any other row is solved again,
// in order, on a copy brought to that state. Beeps and messages of the helper threads are
// recorded and shown, in order, by the thread that started the sweep.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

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
constexpr int kOutOfMemory = err::OutOfMemory;

std::atomic<int> g_sweepThreads{0};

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

// What the sweep reads from an element, decided once per element instead of at every
// grid point.
enum class Kind { Source, Duct, Cooler, Other };

constexpr int kSourceSlots[] = {2};
constexpr int kDuctSlots[] = {1, 2, 3, 4, 5, 6, 7, 8};
constexpr int kCoolerSlots[] = {1, 2, 3, 6};

Kind KindOf(const CElement& element) {
  if (dynamic_cast<const CDuctedHeatExchanger*>(&element)) return Kind::Duct;
  if (dynamic_cast<const CIntercooledHeatExchanger*>(&element)) return Kind::Cooler;
  if (dynamic_cast<const CHeatSource*>(&element)) return Kind::Source;
  return Kind::Other;
}

std::vector<int> SlotsOf(Kind kind) {
  switch (kind) {
    case Kind::Source:
      return {std::begin(kSourceSlots), std::end(kSourceSlots)};
    case Kind::Duct:
      return {std::begin(kDuctSlots), std::end(kDuctSlots)};
    case Kind::Cooler:
      return {std::begin(kCoolerSlots), std::end(kCoolerSlots)};
    case Kind::Other:
      break;
  }
  return {};
}

// The element's results in the order of its slots. The getters run in this order: the
// plain reads come before the getter that brings a failed solution up to date, so they
// show what the last solution left, as the drawings do.
double* ReadResults(Kind kind, CElement& element, double* out) {
  switch (kind) {
    case Kind::Duct: {
      auto& duct = static_cast<CDuctedHeatExchanger&>(element);
      *out++ = duct.HeatExchanged();
      *out++ = duct.TOutPrimary();
      *out++ = duct.TOutSecondary();
      *out++ = duct.FaceVelocity();
      *out++ = duct.PressureDrop();
      *out++ = duct.HeatTransferCoeff();
      *out++ = duct.Drag();
      *out++ = duct.VelocityRatio();
      break;
    }
    case Kind::Cooler: {
      auto& cooler = static_cast<CIntercooledHeatExchanger&>(element);
      *out++ = cooler.HeatRejection();
      *out++ = cooler.TOutPrimary();
      *out++ = cooler.TOutSecondary();
      *out++ = cooler.HeatTransferCoeff();
      break;
    }
    case Kind::Source:
      *out++ = static_cast<CHeatSource&>(element).TOutPrimary();
      break;
    case Kind::Other:
      break;
  }
  return out;
}

// One circuit's part of the sweep: its axes and where its results go.
struct CircuitPlan {
  CEngineCircuit* circuit = nullptr;  // the document's own
  int index = 0;                      // 1 or 2 in the results
  std::vector<Kind> kinds;            // per element position
  std::vector<RangeGrid*> grids;      // per result value of a grid point, in reading order
  std::vector<FlagGrid*> clamps;      // per element position: its clamped lookups
  FlagGrid* failed = nullptr;         // the circuit's failed solutions
  float speedStep = 0, firstSpeed = 0, heatStep = 0, firstHeat = 0;
  std::exception_ptr axisError;       // the axes could not be formed
  bool inPlace = false;               // an element has no exact copy
  double airTemperature = 0;
  // The heat axis of the circuit in front of stacked exchangers of this one, which each
  // point solves first at the same heat step.
  bool upstreamAxis = false;
  float upstreamHeatStep = 0, upstreamFirstHeat = 0;

  // A copy of the circuit, built for the environment, to solve rows on. It starts
  // without results, as a circuit just read does: what was solved before (another grid,
  // inputs since edited) must not show where a solution fails.
  std::unique_ptr<CEngineCircuit> BuiltCopy() const {
    auto copy = circuit->CopyForSweep();
    copy->TInAir = airTemperature;
    copy->Build();
    copy->ClearResults();
    return copy;
  }
};

// Solves one grid point on a circuit (the document's or a copy), reads every result and,
// when clamps is given, every element's clamped lookups; answers how the solution failed
// (CEngineCircuit::SolveFailure). A point without a solution keeps no values and no
// clamps: they and the elements' results are 0, the same whatever earlier points left.
uint8_t SolvePoint(CEngineCircuit& circuit, const CircuitPlan& plan, float speed, int j, double* values,
                   ClampMask* clamps = nullptr) {
  circuit.HeatRejection = Sng(j * double(plan.heatStep) + plan.firstHeat);
  if (plan.upstreamAxis) circuit.UpstreamHeatRejection = Sng(j * double(plan.upstreamHeatStep) + plan.upstreamFirstHeat);
  circuit.AirSpeed = speed;
  circuit.Refresh();
  double* out = values;
  const auto& elements = circuit.Elements();
  try {
    for (std::size_t k = 0; k < elements.size(); ++k) out = ReadResults(plan.kinds[k], *elements[k], out);
  } catch (const OxError& e) {
    // A root finder at its limit fails this point, as any other failed solution does.
    if (e.Number() != err::ExcessiveIteration) throw;
    circuit.NoteFailure(CEngineCircuit::kIterationLimit);
    Platform().Beep();
  }
  // After the reads above: a solution that failed again when read counts too.
  const uint8_t failure = circuit.SolveFailure();
  // Where there is no solution, no lookup supports a result either.
  if (clamps)
    for (std::size_t k = 0; k < elements.size(); ++k) clamps[k] = failure ? 0 : elements[k]->ExtrapolationMask();
  if (failure != 0) {
    std::fill(values, values + plan.grids.size(), 0.0);
    circuit.ClearResults();
  }
  return failure;
}

float RowSpeed(const CircuitPlan& plan, int i) { return Sng(i * double(plan.speedStep) + plan.firstSpeed); }

// Solves row i of the plan; the results go to the grids when store is set.
void SolveRow(CEngineCircuit& circuit, const CircuitPlan& plan, int i, int heatSteps, bool store,
              std::vector<double>& values) {
  const float speed = RowSpeed(plan, i);
  const auto at = static_cast<std::size_t>(i);
  std::vector<ClampMask> clamps(plan.clamps.size());
  for (int j = 0; j <= heatSteps; ++j) {
    const uint8_t failure = SolvePoint(circuit, plan, speed, j, values.data(), clamps.data());
    if (!store) continue;
    for (std::size_t n = 0; n < plan.grids.size(); ++n) (*plan.grids[n])[at][static_cast<std::size_t>(j)] = values[n];
    for (std::size_t k = 0; k < clamps.size(); ++k) plan.clamps[k]->At(i, j) = clamps[k];
    plan.failed->At(i, j) = failure;
  }
}

// What a helper thread would have shown, kept for the sweep's own thread to show.
class Recorder : public PlatformServices {
 public:
  // A message, or a run of beeps in a row (a failing sweep can beep millions of times).
  struct Event {
    long beeps = 0;
    std::string text;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::OK;
    std::string title;
  };

  MsgResult MessageBox(const std::string& text, MsgIcon icon, MsgButtons buttons, const std::string& title) override {
    events.push_back({0, text, icon, buttons, title});
    // A question's answer could steer the solve: such a row is solved again where the
    // user can answer.
    if (buttons != MsgButtons::OK) asked = true;
    return buttons == MsgButtons::OK || buttons == MsgButtons::OKCancel ? MsgResult::OK : MsgResult::Yes;
  }
  void Beep() override {
    if (events.empty() || events.back().beeps == 0) events.push_back({0, {}, MsgIcon::None, MsgButtons::OK, {}});
    ++events.back().beeps;
  }

  std::vector<Event> events;
  bool asked = false;
};

// Shows recorded events through the installed services, in order.
void ShowEvents(const std::vector<Recorder::Event>& events) {
  for (const auto& e : events) {
    if (e.beeps > 0)
      for (long n = 0; n < e.beeps; ++n) Platform().Beep();
    else
      Platform().MessageBox(e.text, e.icon, e.buttons, e.title);
  }
}

// Routes the calling thread's platform calls to a recorder for as long as it lives.
class Recording {
 public:
  explicit Recording(Recorder& recorder) : previous_(ThreadPlatform()) { SetThreadPlatform(&recorder); }
  ~Recording() { SetThreadPlatform(previous_); }
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;

 private:
  PlatformServices* previous_;
};

// How one row went on a helper's copy.
struct RowRecord {
  bool done = false;
  int before = -1;  // the row of this circuit the copy solved last before it; -1 a fresh copy
  bool clean = false;
  bool asked = false;
  std::exception_ptr error;
  std::vector<Recorder::Event> events;
  const CEngineCircuit* copy = nullptr;
};

// The rows of every copied circuit, solved by helpers in chunks of consecutive rows
// and taken over in order.
class ParallelSweep {
 public:
  ParallelSweep(std::vector<CircuitPlan>& plans, int speedSteps, int heatSteps, int threads)
      : plans_(plans), speedSteps_(speedSteps), heatSteps_(heatSteps) {
    const int rows = speedSteps + 1;
    int copied = 0;
    for (const auto& plan : plans_)
      if (!plan.inPlace && !plan.axisError) ++copied;
    threads = std::max(1, std::min(threads, rows * std::max(copied, 1)));
    // Small chunks spread rows that are slow to solve (failing ones) over the helpers.
    chunk_ = std::max(1, rows / (threads * 4));
    for (std::size_t c = 0; c < plans_.size(); ++c) {
      records_.emplace_back(static_cast<std::size_t>(rows));
      if (plans_[c].inPlace || plans_[c].axisError) continue;
      for (int first = 0; first < rows; first += chunk_) chunks_.push_back({c, first, std::min(rows, first + chunk_)});
    }
    // Every copy is made here, on this thread, before any helper starts.
    helpers_.resize(static_cast<std::size_t>(threads));
    for (auto& helper : helpers_) {
      helper.last.assign(plans_.size(), -1);
      for (auto& plan : plans_)
        helper.copies.push_back(plan.inPlace || plan.axisError ? nullptr : plan.BuiltCopy());
    }
    for (auto& plan : plans_) replays_.push_back(plan.inPlace || plan.axisError ? nullptr : plan.BuiltCopy());
    replayAt_.assign(plans_.size(), -1);
  }

  ~ParallelSweep() { Stop(); }
  ParallelSweep(const ParallelSweep&) = delete;
  ParallelSweep& operator=(const ParallelSweep&) = delete;

  void Start() {
    if (helpers_.size() < 2) return;  // one thread: the rows are solved as they are taken over
    for (std::size_t h = 0; h < helpers_.size(); ++h) threads_.emplace_back([this, h] { Help(h); });
  }

  // Takes over the rows of plan c in order, counting them in done and reporting
  // progress. False when the user stopped the sweep.
  bool TakeOver(std::size_t c, double& done, const std::function<bool()>& progress) {
    int lastClean = -1;
    bool previousExact = true;
    for (int r = 0; r <= speedSteps_; ++r) {
      RowRecord& record = WaitFor(c, r, progress);
      if (stopped_) return false;
      const bool exact = !record.error && !record.asked &&
                         (record.clean || (record.before == r - 1 && (r == 0 || previousExact)));
      if (exact) {
        ShowEvents(record.events);
        final_[c] = record.copy;
      } else {
        Replay(c, r, lastClean);
        final_[c] = replays_[c].get();
      }
      // The copy that solved this row holds the state one thread would have exactly
      // when the row was taken over as solved.
      previousExact = exact;
      if (record.clean && !record.error) lastClean = r;
      record.events = {};
      done += 1;
      if (!progress()) return false;
    }
    return true;
  }

  // The copy whose state one thread would have left in plan c's circuit.
  const CEngineCircuit* Final(std::size_t c) const { return final_.at(c); }

  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopped_ = true;
    }
    for (auto& thread : threads_) thread.join();
    threads_.clear();
  }

  int Threads() const { return static_cast<int>(helpers_.size()); }

 private:
  struct Chunk {
    std::size_t circuit;
    int first, end;
  };
  struct Helper {
    std::vector<std::unique_ptr<CEngineCircuit>> copies;
    std::vector<int> last;
    std::vector<double> values;
  };

  // Helper h solves chunks h, h + T, h + 2T, ... of the T helpers: a fixed share, so
  // that which copy solves which row does not depend on timing.
  void Help(std::size_t h) {
    for (std::size_t n = h; n < chunks_.size() && !stopped_; n += helpers_.size()) SolveChunk(helpers_[h], chunks_[n]);
  }

  void SolveChunk(Helper& helper, const Chunk& chunk) {
    const CircuitPlan& plan = plans_[chunk.circuit];
    CEngineCircuit& copy = *helper.copies[chunk.circuit];
    helper.values.resize(plan.grids.size());
    for (int r = chunk.first; r < chunk.end; ++r) {
      if (stopped_) return;
      Recorder recorder;
      std::exception_ptr error;
      {
        Recording recording(recorder);
        try {
          SolveRow(copy, plan, r, heatSteps_, true, helper.values);
        } catch (...) {
          error = std::current_exception();
        }
      }
      std::lock_guard<std::mutex> lock(mutex_);
      RowRecord& record = records_[chunk.circuit][static_cast<std::size_t>(r)];
      record.before = helper.last[chunk.circuit];
      record.clean = recorder.events.empty();
      record.asked = recorder.asked;
      record.error = error;
      record.events = std::move(recorder.events);
      record.copy = &copy;
      record.done = true;
      helper.last[chunk.circuit] = r;
      changed_.notify_all();
    }
  }

  RowRecord& WaitFor(std::size_t c, int r, const std::function<bool()>& progress) {
    RowRecord& record = records_[c][static_cast<std::size_t>(r)];
    if (threads_.empty()) {
      // One thread: the next chunk is solved here.
      while (!record.done && next_ < chunks_.size()) SolveChunk(helpers_.front(), chunks_[next_++]);
      return record;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    while (!record.done && !stopped_) {
      // Long rows still let the window repaint and the user stop.
      if (changed_.wait_for(lock, std::chrono::milliseconds(100)) == std::cv_status::timeout) {
        lock.unlock();
        const bool goOn = progress();
        lock.lock();
        if (!goOn) stopped_ = true;
      }
    }
    return record;
  }

  // Solves row r of plan c again on the replay copy, with its beeps and messages shown
  // as they come, after bringing the copy to the state one thread would have had.
  void Replay(std::size_t c, int r, int lastClean) {
    CircuitPlan& plan = plans_[c];
    CEngineCircuit& copy = *replays_[c];
    int& at = replayAt_[c];
    std::vector<double> values(plan.grids.size());
    {
      Recorder discard;
      Recording recording(discard);
      if (lastClean > at) {
        // A clean row's end depends on its last point alone.
        SolvePoint(copy, plan, RowSpeed(plan, lastClean), heatSteps_, values.data());
        at = lastClean;
      }
      for (int row = at + 1; row < r; ++row) SolveRow(copy, plan, row, heatSteps_, false, values);
    }
    at = r;
    SolveRow(copy, plan, r, heatSteps_, true, values);
  }

  std::vector<CircuitPlan>& plans_;
  int speedSteps_, heatSteps_;
  int chunk_ = 1;
  std::vector<Chunk> chunks_;
  std::vector<Helper> helpers_;
  std::vector<std::thread> threads_;
  std::vector<std::unique_ptr<CEngineCircuit>> replays_;
  std::vector<int> replayAt_;
  std::vector<std::vector<RowRecord>> records_;
  std::map<std::size_t, const CEngineCircuit*> final_;
  std::size_t next_ = 0;  // the next chunk to solve when there are no helper threads
  std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<bool> stopped_{false};
};

int ProcessorsAvailable() {
#ifdef __linux__
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

std::string Size(double bytes) {
  char text[32];
  if (bytes >= 1024.0 * 1024 * 1024)
    std::snprintf(text, sizeof text, "%.1f GB", bytes / (1024.0 * 1024 * 1024));
  else
    std::snprintf(text, sizeof text, "%.0f MB", std::max(1.0, bytes / (1024.0 * 1024)));
  return text;
}

}  // namespace

void CCoolingSystem::SetSweepThreads(int threads) { g_sweepThreads = std::max(0, threads); }

int CCoolingSystem::SweepThreads() {
  const int set = g_sweepThreads;
  return set > 0 ? set : ProcessorsAvailable();
}

std::vector<CEngineCircuit*> CCoolingSystem::SweptCircuits() {
  std::vector<CEngineCircuit*> circuits;
  for (auto& item : items_)
    if (auto* circuit = dynamic_cast<CEngineCircuit*>(item.get())) circuits.push_back(circuit);
  return circuits;
}

double CCoolingSystem::RangeMemory() {
  const CEnvironment& environment = Environment();
  const double rows = std::max(0, environment.RangeSpeedSteps + 1);
  const double grid = rows * (std::max(0, environment.RangeHeatSteps + 1) * sizeof(double) + sizeof(std::vector<double>));
  double grids = 1;  // the zero grid of the channels without results
  double flags = 0;  // a byte per point per element and circuit
  for (auto* circuit : SweptCircuits()) {
    flags += 2;  // its failures and its loop's clamps
    for (const auto& element : circuit->Elements()) {
      grids += double(SlotsOf(KindOf(*element)).size());
      flags += 1;
    }
  }
  return grids * grid + flags * rows * std::max(0, environment.RangeHeatSteps + 1);
}

bool CCoolingSystem::Refresh() {
  BusyPointer busy;
  CEnvironment& environment = Environment();
  // Bad sizes are refused before anything is solved or allocated.
  const int speedSteps = environment.RangeSpeedSteps;
  const int heatSteps = environment.RangeHeatSteps;
  CheckSteps(speedSteps, "speed");
  CheckSteps(heatSteps, "heat rejection");

  LinkStacks();
  std::vector<CEngineCircuit*> circuits = SweptCircuits();
  if (circuits.size() > kCircuitSlots - 1)
    Raise(err::SubscriptOutOfRange, kRefreshSource,
          "Only two engine circuits can be calculated, but this system has " + std::to_string(circuits.size()));

  const double memory = RangeMemory();
  if (memory > kRangeMemoryBudget) {
    int elements = 0;
    for (auto* circuit : circuits) elements += circuit->Count();
    Raise(kOutOfMemory, kRefreshSource,
          "The results of this range would need " + Size(memory) + " of memory, more than the " +
              Size(kRangeMemoryBudget) + " allowed. Reduce the number of steps in the speed or heat rejection range (now " +
              std::to_string(speedSteps) + " x " + std::to_string(heatSteps) + ") or the number of elements (now " +
              std::to_string(elements) + ").");
  }

  int32_t widest = 0;
  for (auto* circuit : circuits) widest = std::max(widest, circuit->Count());
  const auto rows = static_cast<std::size_t>(speedSteps) + 1;
  const auto columns = static_cast<std::size_t>(heatSteps) + 1;

  // The new results are made aside; the document keeps its own until the sweep is done.
  RangeResults results;
  RangeFlags flags;
  RangeGrid zero;
  std::vector<CircuitPlan> plans;
  try {
    zero.assign(rows, std::vector<double>(columns, 0.0));
    results.resize(kCircuitSlots);
    for (int c = 1; c < kCircuitSlots; ++c) {
      auto& elements = results[static_cast<std::size_t>(c)];
      elements.resize(static_cast<std::size_t>(widest) + 1);
      for (int k = 1; k <= widest; ++k) elements[static_cast<std::size_t>(k)].resize(kChannelSlots);
    }
    flags.failed.resize(kCircuitSlots);
    flags.extrapolated.resize(kCircuitSlots);
    int index = 0;
    for (auto* circuit : circuits) {
      CircuitPlan plan;
      const auto c = static_cast<std::size_t>(index + 1);
      flags.failed[c] = FlagGrid(static_cast<int>(rows), static_cast<int>(columns));
      flags.extrapolated[c].resize(static_cast<std::size_t>(circuit->Count()) + 1);
      plan.failed = &flags.failed[c];
      for (std::size_t k = 1; k < flags.extrapolated[c].size(); ++k) {
        flags.extrapolated[c][k] = FlagGrid(static_cast<int>(rows), static_cast<int>(columns));
        plan.clamps.push_back(&flags.extrapolated[c][k]);
      }
      plan.circuit = circuit;
      plan.index = ++index;
      int k = 0;
      for (const auto& element : circuit->Elements()) {
        ++k;
        const Kind kind = KindOf(*element);
        plan.kinds.push_back(kind);
        auto& channels = results[static_cast<std::size_t>(index)][static_cast<std::size_t>(k)];
        for (int slot : SlotsOf(kind)) {
          RangeGrid& grid = channels[static_cast<std::size_t>(slot)];
          grid = zero;
          plan.grids.push_back(&grid);
        }
      }
      // The axes in single precision.
      try {
        // A value too large for an axis is named after the item it belongs to, as
        // validation names it.
        const auto axis = [](const std::string& item, const auto& form) {
          try {
            return form();
          } catch (const OxError& e) {
            throw OxError(e.Number(), kRefreshSource, item + ": " + e.Description());
          }
        };
        const SweepAxis speed = axis(environment.Name(), [&] { return SpeedAxis(environment, speedSteps); });
        plan.speedStep = speed.step;
        plan.firstSpeed = speed.first;
        const SweepAxis heat =
            axis(circuit->Name(), [&] { return HeatAxis(environment, circuit->HeatRejection, heatSteps); });
        plan.heatStep = heat.step;
        plan.firstHeat = heat.first;
      } catch (...) {
        plan.axisError = std::current_exception();
      }
      plan.airTemperature = environment.AirTemperature;
      plan.inPlace = !plan.axisError && !circuit->CopyForSweep();
      if (plan.inPlace) {
        // Solved in place: built here, as the copies of the other circuits are.
        circuit->TInAir = environment.AirTemperature;
        circuit->Build();
        circuit->ClearResults();
      }
      plans.push_back(std::move(plan));
    }
  } catch (const std::bad_alloc&) {
    Raise(kOutOfMemory, kRefreshSource, "Out of memory");
  }
  // A circuit behind another's exchangers solves that one at the same heat step.
  for (CircuitPlan& plan : plans) {
    const CEngineCircuit* upstream = plan.circuit->Upstream();
    if (!upstream) continue;
    for (const CircuitPlan& front : plans)
      if (front.circuit->Key() == upstream->Key() && !front.axisError) {
        plan.upstreamAxis = true;
        plan.upstreamHeatStep = front.heatStep;
        plan.upstreamFirstHeat = front.firstHeat;
      }
  }

  const double total = double(rows) * double(std::max<std::size_t>(plans.size(), 1));
  double done = 0;
  // With limits, the figures' solutions take about as long again as the sweep.
  bool anyLimit = false;
  for (const CircuitPlan& plan : plans) anyLimit = anyLimit || plan.circuit->CoolantLimit.has_value();
  const double sweepShare = anyLimit ? 0.5 : 1.0;
  auto progress = [&] { return Platform().Progress(sweepShare * done / total); };

  ParallelSweep sweep(plans, speedSteps, heatSteps, SweepThreads());
  sweep.Start();
  std::vector<double> values;
  for (std::size_t c = 0; c < plans.size(); ++c) {
    CircuitPlan& plan = plans[c];
    if (plan.axisError) std::rethrow_exception(plan.axisError);
    if (plan.inPlace) {
      // An element without an exact copy: the document's own circuit, row by row.
      values.resize(plan.grids.size());
      for (int i = 0; i <= speedSteps; ++i) {
        SolveRow(*plan.circuit, plan, i, heatSteps, true, values);
        done += 1;
        if (!progress()) return false;
      }
      continue;
    }
    if (!sweep.TakeOver(c, done, progress)) return false;
  }
  sweep.Stop();

  // The figures of the coolant limits, from the grids and solutions of their own.
  std::vector<CircuitLimits> limits(kCircuitSlots);
  std::vector<OperatingPointResult> operating;
  {
    std::vector<LimitSweep> limitSweeps;
    std::vector<CEngineCircuit*> solved;
    for (const CircuitPlan& plan : plans) {
      LimitSweep ls;
      ls.circuit = plan.circuit;
      auto& elements = results[static_cast<std::size_t>(plan.index)];
      for (std::size_t k = 0; k < plan.kinds.size(); ++k) {
        auto& channels = elements[k + 1];
        if (plan.kinds[k] != Kind::Other) ls.coolant.push_back(&channels[kCoolantTemperatureChannel]);
        if (plan.kinds[k] != Kind::Duct) continue;
        ls.drag.push_back(&channels[7]);
        // A stacked exchanger's fan is not used: the duct's fan is the front's.
        if (const auto* duct = plan.circuit->Elements()[k]->AsDucted(); duct->Fan() && !duct->Stacked())
          ls.fans.push_back({&*duct->Fan(), duct->MatrixArea(), &channels[4]});
      }
      ls.failed = &flags.failed[static_cast<std::size_t>(plan.index)];
      for (int i = 0; i <= speedSteps; ++i) ls.speeds.push_back(RowSpeed(plan, i));
      for (int j = 0; j <= heatSteps; ++j) ls.heats.push_back(Sng(j * double(plan.heatStep) + plan.firstHeat));
      ls.ambient = environment.AirTemperature;
      ls.topSpeed = environment.AirSpeedMax;
      ls.out = &limits[static_cast<std::size_t>(plan.index)];
      limitSweeps.push_back(std::move(ls));
      solved.push_back(plan.circuit);
    }
    auto limitProgress = [&](double share) { return Platform().Progress(sweepShare + (1 - sweepShare) * share); };
    if (!ComputeLimits(limitSweeps, SweepThreads(), limitProgress)) return false;
    operating = SolveOperatingPoints(environment.OperatingPoints, solved);
  }

  for (std::size_t c = 0; c < plans.size(); ++c)
    if (!plans[c].inPlace) plans[c].circuit->TakeSweepState(*sweep.Final(c));
  flags.loopExtrapolated.resize(kCircuitSlots);
  for (const CircuitPlan& plan : plans) {
    FlagGrid& loop = flags.loopExtrapolated[static_cast<std::size_t>(plan.index)];
    loop = FlagGrid(static_cast<int>(rows), static_cast<int>(columns));
    for (const FlagGrid* clamps : plan.clamps)
      for (int i = 0; i < loop.Speeds(); ++i)
        for (int j = 0; j < loop.Heats(); ++j)
          if (clamps->At(i, j)) loop.At(i, j) = 1;
  }
  std::vector<std::string> designFailures(kCircuitSlots);
  for (const CircuitPlan& plan : plans) {
    const FlagGrid& failed = flags.failed[static_cast<std::size_t>(plan.index)];
    const uint8_t bits = failed.Empty() ? 0 : failed.At(failed.Speeds() - 1, failed.Heats() - 1);
    if (bits == 0) continue;
    std::string reason = plan.circuit->SolveFailureReason();
    designFailures[static_cast<std::size_t>(plan.index)] =
        reason.empty() ? CEngineCircuit::SolveFailureText(bits) : std::move(reason);
  }
  range_ = std::move(results);
  flags_ = std::move(flags);
  designFailures_ = std::move(designFailures);
  limits_ = std::move(limits);
  operatingResults_ = std::move(operating);
  zero_ = std::move(zero);
  // Read first: the variants of a study are swept on many threads at once, with the flag
  // already set.
  if (!ResultsAvailable()) ResultsAvailable() = true;
  return true;
}

}  // namespace ox
