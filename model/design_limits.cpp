/*
 * Works out the coolant-limit figures of a finished range sweep and solves the environment's
 * operating points. ComputeLimits first takes each circuit's hottest coolant per grid point from
 * the sweep's coolant grids, together with the margin, drag and fan power. It then queues one task
 * per speed row, which finds the ambient at which the hottest coolant reaches the limit with a
 * secant search, and one per heat step, which finds the holding speed with Illinois regula falsi.
 * Worker threads run these tasks on their own fresh circuit copies, with message boxes and beeps
 * silenced, before the design figures are read off the last grid point.
 */
#include "model/design_limits.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

#include "model/ducted_heat_exchanger.h"
#include "model/engine_circuit.h"
#include "numerics/error.h"
#include "numerics/numtext.h"
#include "numerics/platform.h"

namespace ox {

namespace {

// Marks a grid value without meaning: a point with no solution, or a figure that has no limit to
// measure against.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Root searches that have not settled after this many solutions give up.
constexpr int kMaxSearchSolves = 60;

// What the figures' solutions would show: their failures are reported as marks, not
// as beeps or message boxes.
class Silent : public PlatformServices {
 public:
  // Answers at once without showing anything: OK for OK and OKCancel boxes, Yes for every other
  // kind.
  MsgResult MessageBox(const std::string&, MsgIcon, MsgButtons buttons, const std::string&) override {
    return buttons == MsgButtons::OK || buttons == MsgButtons::OKCancel ? MsgResult::OK : MsgResult::Yes;
  }
  void Beep() override {}
};

// Swaps the calling thread's platform for the silent one for as long as it lives and restores the
// previous one on destruction, also when an exception leaves the scope; it cannot be copied, so
// the restore happens once.
class Silence {
 public:
  explicit Silence(Silent& silent) : previous_(ThreadPlatform()) { SetThreadPlatform(&silent); }
  ~Silence() { SetThreadPlatform(previous_); }
  Silence(const Silence&) = delete;
  Silence& operator=(const Silence&) = delete;

 private:
  PlatformServices* previous_;
};

// Answers nullptr where CopyForSweep gives none. Otherwise the copy is built at the given ambient
// and cleared, so its first solve starts from no earlier results.
std::unique_ptr<CEngineCircuit> FreshCopy(const CEngineCircuit& circuit, double ambient) {
  auto copy = circuit.CopyForSweep();
  if (!copy) return nullptr;
  copy->TInAir = ambient;
  copy->Build();
  copy->ClearResults();
  return copy;
}

}  // namespace

// None gives "", so callers can test the text for emptiness.
std::string AmbientMarkText(AmbientMark mark) {
  switch (mark) {
    case AmbientMark::None:
      return "";
    case AmbientMark::NoSolution:
      return "no solution at this point";
    case AmbientMark::TooHotAtLowest:
      return "limit exceeded even at " + FormatGeneral(kLowestAmbient) + " deg C";
    case AmbientMark::NeverReached:
      return "limit not reached below an ambient equal to the limit";
    case AmbientMark::SearchFailed:
      return "no solution at an ambient the search needed";
  }
  return "";
}

std::string HoldingFlagText(HoldingFlag flag) {
  switch (flag) {
    case HoldingFlag::Solved:
      return "";
    case HoldingFlag::HoldsAtLowest:
      return "holds at the lowest speed";
    case HoldingFlag::NeverHolds:
      return "never holds in the speed range";
    case HoldingFlag::NoSolution:
      return "no solution";
  }
  return "";
}

// Grids are compared cell by cell with NaN equal to NaN; plain double comparison would make two
// unsolved grids differ. Holding entries are compared on heat rejection, speed and flag.
bool CircuitLimits::operator==(const CircuitLimits& other) const {
  // NaN marks a value without meaning: two of them are the same answer.
  const auto same = [](const RangeGrid& a, const RangeGrid& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i].size() != b[i].size()) return false;
      for (std::size_t j = 0; j < a[i].size(); ++j)
        if (!(a[i][j] == b[i][j] || (std::isnan(a[i][j]) && std::isnan(b[i][j])))) return false;
    }
    return true;
  };
  const auto sameFigures = [](const LimitFigures& a, const LimitFigures& b) {
    return a.solved == b.solved && a.hottest == b.hottest && a.margin == b.margin &&
           a.ambientLimit == b.ambientLimit && a.ambientMark == b.ambientMark && a.failure == b.failure;
  };
  if (holding.size() != other.holding.size()) return false;
  for (std::size_t j = 0; j < holding.size(); ++j)
    if (holding[j].heatRejection != other.holding[j].heatRejection || holding[j].speed != other.holding[j].speed ||
        holding[j].flag != other.holding[j].flag)
      return false;
  return limit == other.limit && same(hottest, other.hottest) && same(margin, other.margin) &&
         same(ambientLimit, other.ambientLimit) && ambientMarks == other.ambientMarks &&
         sameFigures(design, other.design) && holdingSpeedFullHeat == other.holdingSpeedFullHeat &&
         drag == other.drag && dragPower == other.dragPower && fans == other.fans &&
         fansOnAtDesign == other.fansOnAtDesign && fanPower == other.fanPower;
}

std::string OneDecimal(double value) { return FormatNumber(value, "0.0"); }

// Gives no lines for a circuit without a limit. Speeds are converted to the shown unit only when
// shownSpeeds is set; otherwise they stay in m/s.
std::vector<std::string> LimitSummaryLines(const CircuitLimits& limits, double topSpeed, const std::string& degree,
                                           bool shownSpeeds) {
  std::vector<std::string> lines;
  const std::string speedUnit = shownSpeeds ? AirSpeedUnit() : "m/s";
  auto speed = [shownSpeeds](double metresPerSecond) {
    return shownSpeeds ? ShownAirSpeed(metresPerSecond) : metresPerSecond;
  };
  if (!limits.limit) return lines;
  const LimitFigures& d = limits.design;
  lines.push_back("Coolant limit " + FormatGeneral(*limits.limit) + " " + degree);
  if (!d.solved) {
    lines.push_back("No solution at the design point");
  } else {
    lines.push_back("Hottest coolant " + OneDecimal(d.hottest) + " " + degree);
    lines.push_back("Margin " + OneDecimal(d.margin) + " K");
    // An ambient mark replaces the number, since ambientLimit is 0 whenever a mark is set.
    lines.push_back(d.ambientMark == AmbientMark::None ? "Ambient limit " + OneDecimal(d.ambientLimit) + " " + degree
                                                       : "Ambient limit: " + AmbientMarkText(d.ambientMark));
  }
  // Without a holding speed at full heat, the flag of the last heat step, which is full heat, says
  // why.
  if (limits.holdingSpeedFullHeat)
    lines.push_back("Holds at full heat from " + OneDecimal(speed(*limits.holdingSpeedFullHeat)) + " " + speedUnit);
  else if (!limits.holding.empty())
    lines.push_back("Full heat: " + HoldingFlagText(limits.holding.back().flag));
  lines.push_back("Cooling drag " + FormatNumber(limits.drag, "0") + " N, " + OneDecimal(limits.dragPower) + " kW at " +
                  FormatGeneral(speed(topSpeed)) + " " + speedUnit);
  if (limits.fans)
    lines.push_back(limits.fansOnAtDesign ? "Fans " + OneDecimal(limits.fanPower) + " kW at the design point"
                                          : std::string("Fans off at the design point"));
  return lines;
}

// Maximum TOutPrimary over the elements; an empty circuit gives minus infinity, which SolveHottest
// treats as no solution.
double HottestCoolant(CEngineCircuit& circuit) {
  double hottest = -std::numeric_limits<double>::infinity();
  for (const auto& element : circuit.Elements()) hottest = std::max(hottest, element->TOutPrimary());
  return hottest;
}

// Sets the conditions on the circuit, solves it and reads the hottest coolant. An
// ExcessiveIteration error from a getter becomes a noted failure; every other error is passed on.
// Answers nullopt on any failure, and fills *failure only when it is given.
std::optional<double> SolveHottest(CEngineCircuit& circuit, float speed, float heat, double ambient,
                                   std::string* failure) {
  // From a cleared state: what was solved before cannot show where a solution fails.
  circuit.ClearResults();
  circuit.TInAir = ambient;
  circuit.HeatRejection = heat;
  circuit.AirSpeed = speed;
  circuit.Refresh();
  double hottest = 0;
  try {
    hottest = HottestCoolant(circuit);
  } catch (const OxError& e) {
    if (e.Number() != err::ExcessiveIteration) throw;
    circuit.NoteFailure(CEngineCircuit::kIterationLimit);
  }
  if (circuit.SolveFailure() != 0 || circuit.Count() == 0 || !std::isfinite(hottest)) {
    if (failure) {
      *failure = circuit.SolveFailureReason();
      // The circuit gave no reason of its own, so a general one is used.
      if (failure->empty()) *failure = circuit.Count() == 0 ? "the circuit has no elements" : "no solution";
    }
    return std::nullopt;
  }
  return hottest;
}

// Secant search for the ambient x where hottest(x) reaches the limit, kept within [kLowestAmbient,
// limit]. It starts from a point already known, so the first step costs no solve. Example: start
// 25 with hottest 110 against a limit of 120 gives g0 = -10, so with a slope of 1 the first solve
// is at 35. A limit not above kLowestAmbient is marked TooHotAtLowest without any solve.
AmbientLimitAnswer FindAmbientLimit(const std::function<std::optional<double>(double)>& hottest, double limit,
                                    double start, double startHottest) {
  AmbientLimitAnswer answer;
  const double lo = kLowestAmbient, hi = limit;
  if (!(hi > lo)) {
    answer.mark = AmbientMark::TooHotAtLowest;
    return answer;
  }
  const double tol = kAmbientLimitTolerance;
  // g(x) = hottest(x) - limit rises with the ambient x, about one to one: the air
  // temperature adds to every temperature of the loop, its density a little more.
  double x0 = start, g0 = startHottest - limit;
  double below = lo, above = hi;  // the root lies between them once both are seen
  bool haveBelow = false, haveAbove = false;
  // Keeps the tightest bracket: the highest ambient seen at or below the limit, and the lowest
  // seen at or above it, both inside the range.
  const auto note = [&](double x, double g) {
    if (g <= 0 && x >= lo && (!haveBelow || x > below)) below = x, haveBelow = true;
    if (g >= 0 && x <= hi && (!haveAbove || x < above)) above = x, haveAbove = true;
  };
  note(x0, g0);
  double slope = 1;
  double x1 = std::clamp(x0 - g0 / slope, lo, hi);
  while (answer.solves < kMaxSearchSolves) {
    const std::optional<double> h = hottest(x1);
    ++answer.solves;
    if (!h) {
      answer.mark = AmbientMark::SearchFailed;
      return answer;
    }
    const double g1 = *h - limit;
    note(x1, g1);
    if (g1 == 0) {
      answer.ambient = x1;
      return answer;
    }
    // The secant slope is taken only when it is positive and finite; a flat or falling line keeps
    // the previous slope, so a step is never sent away from the root.
    if (x1 != x0) {
      const double s = (g1 - g0) / (x1 - x0);
      if (s > 0 && std::isfinite(s)) slope = s;
    }
    double x2 = x1 - g1 / slope;
    const bool bracketed = haveBelow && haveAbove;
    // A step out of the bracket (the line misleads): halve the bracket instead.
    if (bracketed && (x2 <= below || x2 >= above)) x2 = (below + above) / 2;
    x2 = std::clamp(x2, lo, hi);
    // Clamping pinned the step to the end the search already sits on. If the rest of the way is
    // within tolerance, that end is the answer; otherwise a positive g means too hot at the lowest
    // ambient and a negative g means the limit is never reached. Example: x1 = hi with g1 = -5 and
    // slope 1 clamps to hi, giving NeverReached.
    if (x2 == x1) {
      // At an end of the range, the line pointing beyond it.
      if (std::fabs(g1 / slope) <= tol) {
        answer.ambient = x1;
      } else {
        answer.mark = g1 > 0 ? AmbientMark::TooHotAtLowest : AmbientMark::NeverReached;
      }
      return answer;
    }
    // A step this small says the root is much closer than the step to x2.
    if (std::fabs(x2 - x1) <= tol / 2 || (bracketed && above - below <= tol)) {
      // With a bracket narrower than the tolerance, the estimate is held inside it.
      answer.ambient = bracketed && above - below <= tol ? std::clamp(x2, below, above) : x2;
      return answer;
    }
    x0 = x1;
    g0 = g1;
    x1 = x2;
  }
  // No settled answer after kMaxSearchSolves solves.
  answer.mark = AmbientMark::SearchFailed;
  return answer;
}

HoldingSpeed FindHoldingSpeed(const std::function<std::optional<double>(double)>& hottest, double limit,
                              const std::vector<double>& speeds, const std::vector<std::optional<double>>& known) {
  HoldingSpeed answer;
  if (speeds.empty()) return answer;
  // The answer is the speed from which the limit holds all the way up to the top speed.
  // The hottest coolant need not fall as the speed rises (a fan that stops at a switch
  // speed leaves the coolant hottest just there), so a lower speed that holds counts only
  // where every speed above it holds too: the run of holding speeds is taken down from
  // the top (solved afresh where the grid has no solution), and it ends at the highest
  // speed that does not hold or has no solution.
  const auto at = [&](std::size_t i) { return known[i] ? known[i] : hottest(speeds[i]); };
  // first is the lowest index of the holding run, and speeds.size() while the run is empty. ha
  // ends as the value that ended the run: nullopt, or hotter than the limit.
  std::size_t first = speeds.size();
  std::optional<double> ha, hb;  // hottest at the speed that ends the run and at the run's first
  while (first > 0) {
    ha = at(first - 1);
    if (!ha || *ha > limit) break;
    hb = ha;
    --first;
  }
  if (first == speeds.size()) {
    // Not even the top speed holds, or it has no solution.
    answer.flag = ha ? HoldingFlag::NeverHolds : HoldingFlag::NoSolution;
    return answer;
  }
  if (first == 0) {
    answer.flag = HoldingFlag::HoldsAtLowest;
    answer.speed = speeds[0];
    return answer;
  }
  // The run was ended by a speed with no solution, so there is nothing to search between.
  if (!ha) {
    answer.flag = HoldingFlag::NoSolution;
    return answer;
  }
  // Between the speed that ends the run and the run's first: regula falsi, the Illinois
  // way, down to the tolerance.
  const double tol = kHoldingSpeedTolerance;
  // The bracket: a fails with fa > 0, b holds with fb <= 0.
  double a = speeds[first - 1], b = speeds[first];
  double fa = *ha - limit, fb = *hb - limit;
  int side = 0;
  for (int n = 0; n < kMaxSearchSolves; ++n) {
    const double slope = (fb - fa) / (b - a);
    // Where the line through the bracket's ends crosses the limit.
    double x = b - fb / slope;
    // A crossing not strictly inside, for example x = b when fb is 0, falls back to the midpoint.
    if (!(x > a && x < b)) x = (a + b) / 2;
    // Bracket already narrow enough; the answer is taken after the loop.
    if (b - a <= 2 * tol) break;
    const std::optional<double> h = hottest(x);
    if (!h) {
      answer.flag = HoldingFlag::NoSolution;
      return answer;
    }
    const double fx = *h - limit;
    if (fx == 0) {
      answer.flag = HoldingFlag::Solved;
      answer.speed = x;
      return answer;
    }
    // Close enough by the bracket's slope: the root within the tolerance of x's estimate.
    const double estimate = x - fx / slope;
    if (std::fabs(fx / slope) <= tol / 2 && estimate > a - tol && estimate < b + tol) {
      answer.flag = HoldingFlag::Solved;
      answer.speed = std::clamp(estimate, a, b);
      return answer;
    }
    // Illinois rule: when the same end moves twice running, the value at the stale end is halved.
    // This pulls the next crossing towards that end, instead of creeping from one side.
    if (fx > 0) {
      a = x, fa = fx;
      if (side == -1) fb /= 2;
      side = -1;
    } else {
      b = x, fb = fx;
      if (side == 1) fa /= 2;
      side = 1;
    }
  }
  // Bracket narrow or solves used up: the line's crossing clamped into the bracket, or the
  // midpoint when fa equals fb.
  answer.flag = HoldingFlag::Solved;
  answer.speed = (fa - fb) != 0 ? std::clamp(b - fb * (b - a) / (fb - fa), a, b) : (a + b) / 2;
  return answer;
}

namespace {

// One piece of work: a row of ambient limits or a heat step's holding speed.
struct Task {
  // Index into the sweeps; holding chooses HoldingStep over AmbientRow.
  std::size_t sweep;
  bool holding;
  int index;  // the row (speed index) or the heat step
};

// Writes only row i of ambientMarks and ambientLimit, so row tasks on different threads touch
// separate cells. Each search starts at the sweep's ambient with the grid's hottest coolant there.
void AmbientRow(CEngineCircuit& copy, const LimitSweep& sweep, int i) {
  CircuitLimits& out = *sweep.out;
  const double limit = *out.limit;
  const auto row = static_cast<std::size_t>(i);
  for (std::size_t j = 0; j < sweep.heats.size(); ++j) {
    const double h0 = out.hottest[row][j];
    if (std::isnan(h0)) {
      out.ambientMarks.At(i, static_cast<int>(j)) = static_cast<uint8_t>(AmbientMark::NoSolution);
      continue;
    }
    const float speed = static_cast<float>(sweep.speeds[row]);
    const float heat = static_cast<float>(sweep.heats[j]);
    const AmbientLimitAnswer a = FindAmbientLimit(
        [&](double ambient) { return SolveHottest(copy, speed, heat, ambient); }, limit, sweep.ambient, h0);
    out.ambientMarks.At(i, static_cast<int>(j)) = static_cast<uint8_t>(a.mark);
    out.ambientLimit[row][j] = a.mark == AmbientMark::None ? a.ambient : kNaN;
  }
}

// Writes only holding[j]. Grid values seed the search, and NaN cells are left empty so that they
// are solved afresh at the sweep's ambient.
void HoldingStep(CEngineCircuit& copy, const LimitSweep& sweep, int j) {
  CircuitLimits& out = *sweep.out;
  const auto column = static_cast<std::size_t>(j);
  std::vector<std::optional<double>> known(sweep.speeds.size());
  for (std::size_t i = 0; i < sweep.speeds.size(); ++i)
    if (!std::isnan(out.hottest[i][column])) known[i] = out.hottest[i][column];
  const float heat = static_cast<float>(sweep.heats[column]);
  HoldingSpeed h = FindHoldingSpeed(
      [&](double speed) { return SolveHottest(copy, static_cast<float>(speed), heat, sweep.ambient); },
      *out.limit, sweep.speeds, known);
  h.heatRejection = sweep.heats[column];
  out.holding[column] = h;
}

}  // namespace

// Fills every sweep's figures in three phases: grid figures, threaded searches, then design
// figures. Answers false when progress answers false. The first error out of any task is raised
// again on the calling thread once every helper has ended.
bool ComputeLimits(std::vector<LimitSweep>& sweeps, int threads, const std::function<bool(double)>& progress) {
  std::vector<Task> tasks;
  for (std::size_t s = 0; s < sweeps.size(); ++s) {
    LimitSweep& sweep = sweeps[s];
    CircuitLimits& out = *sweep.out;
    // Reset first, so a sweep with nothing to work still leaves empty figures carrying only its
    // limit.
    out = CircuitLimits{};
    out.limit = sweep.circuit->CoolantLimit;
    const std::size_t rows = sweep.speeds.size(), columns = sweep.heats.size();
    // Without coolant grids or grid points, hottest stays empty and the closing loop skips this
    // sweep.
    if (sweep.coolant.empty() || rows == 0 || columns == 0) continue;
    // The grid figures, from the sweep's own values.
    out.hottest.assign(rows, std::vector<double>(columns, kNaN));
    for (std::size_t i = 0; i < rows; ++i)
      for (std::size_t j = 0; j < columns; ++j) {
        // A failed point stays NaN, and margin and the searches follow it.
        if (sweep.failed && sweep.failed->At(static_cast<int>(i), static_cast<int>(j))) continue;
        double hottest = -std::numeric_limits<double>::infinity();
        for (const RangeGrid* grid : sweep.coolant) hottest = std::max(hottest, (*grid)[i][j]);
        out.hottest[i][j] = hottest;
      }
    // The design point is the last speed row and the last heat column.
    const std::size_t last = rows - 1, top = columns - 1;
    for (const RangeGrid* grid : sweep.drag) out.drag += (*grid)[last][top];
    // N times m/s over 1000 gives kW: 500 N at 40 m/s is 20 kW.
    out.dragPower = out.drag * sweep.topSpeed / 1000;
    out.fans = !sweep.fans.empty();
    const bool designSolved = !(sweep.failed && sweep.failed->At(static_cast<int>(last), static_cast<int>(top)));
    for (const LimitSweep::Fan& f : sweep.fans) {
      // A fan counts only when the design point solved and the fan runs at the top speed. Its
      // power is taken from its velocity at the design point times its area.
      if (!designSolved || !f.fan->RunsAt(sweep.speeds[last])) continue;
      out.fansOnAtDesign = true;
      out.fanPower += f.fan->Power((*f.velocity)[last][top] * f.area);
    }
    out.design.hottest = out.hottest[last][top];
    out.design.solved = !std::isnan(out.design.hottest);
    // An unsolved design point shows 0, not NaN.
    if (!out.design.solved) out.design.hottest = 0;
    if (!out.limit) {
      out.design.ambientMark = AmbientMark::None;
      continue;
    }
    const double limit = *out.limit;
    out.margin.assign(rows, std::vector<double>(columns, kNaN));
    for (std::size_t i = 0; i < rows; ++i)
      for (std::size_t j = 0; j < columns; ++j) out.margin[i][j] = limit - out.hottest[i][j];
    out.ambientLimit.assign(rows, std::vector<double>(columns, kNaN));
    out.ambientMarks = FlagGrid(static_cast<int>(rows), static_cast<int>(columns));
    out.holding.assign(columns, HoldingSpeed{});
    // The copy made here is only a test and is dropped at once. Without one, every ambient limit
    // is marked SearchFailed and holding entries keep their default flag, with just the heat
    // rejection set.
    if (!sweep.circuit->CopyForSweep()) {
      // An element without an exact copy: nothing is solved beyond the grid's figures.
      for (std::size_t i = 0; i < rows; ++i)
        for (std::size_t j = 0; j < columns; ++j)
          out.ambientMarks.At(static_cast<int>(i), static_cast<int>(j)) = static_cast<uint8_t>(AmbientMark::SearchFailed);
      for (std::size_t j = 0; j < columns; ++j) out.holding[j].heatRejection = sweep.heats[j];
      continue;
    }
    for (std::size_t i = 0; i < rows; ++i) tasks.push_back({s, false, static_cast<int>(i)});
    for (std::size_t j = 0; j < columns; ++j) tasks.push_back({s, true, static_cast<int>(j)});
  }

  if (!tasks.empty()) {
    // Every copy is made here, before any helper starts: one set per thread.
    threads = std::max(1, std::min<int>(threads, static_cast<int>(tasks.size())));
    // copies[t][s] belongs to thread t alone, so no solve shares a circuit.
    std::vector<std::vector<std::unique_ptr<CEngineCircuit>>> copies(static_cast<std::size_t>(threads));
    for (auto& set : copies)
      for (const LimitSweep& sweep : sweeps) set.push_back(FreshCopy(*sweep.circuit, sweep.ambient));
    // next hands out tasks in queue order, and done counts finished tasks for the progress
    // fraction.
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::atomic<bool> stop{false};
    std::mutex failureMutex;
    std::exception_ptr failure;
    // Which thread solves which task does not matter: each answer is a function of its
    // own conditions alone.
    const auto work = [&](std::size_t t, bool caller) {
      Silent silent;
      for (;;) {
        if (stop) return;
        const std::size_t n = next++;
        if (n >= tasks.size()) return;
        const Task& task = tasks[n];
        CEngineCircuit* copy = copies[t][task.sweep].get();
        try {
          Silence silence(silent);
          if (copy) {
            if (task.holding)
              HoldingStep(*copy, sweeps[task.sweep], task.index);
            else
              AmbientRow(*copy, sweeps[task.sweep], task.index);
          }
        } catch (...) {
          std::lock_guard<std::mutex> lock(failureMutex);
          if (!failure) failure = std::current_exception();
          stop = true;
          return;
        }
        ++done;
        // Progress is the finished fraction, for example 3 of 12 tasks giving 0.25.
        if (caller && !progress(double(done) / double(tasks.size()))) {
          stop = true;
          return;
        }
      }
    };
    // stopped means the user stopped the sweep, not an error. The helpers are joined when the
    // jthread vector leaves the block, before failure is checked.
    bool stopped = false;
    {
      std::vector<std::jthread> helpers;
      for (int t = 1; t < threads; ++t) helpers.emplace_back(work, static_cast<std::size_t>(t), false);
      work(0, true);
      stopped = stop && !failure;
    }
    if (failure) std::rethrow_exception(failure);
    if (stopped) return false;
  }

  for (LimitSweep& sweep : sweeps) {
    CircuitLimits& out = *sweep.out;
    if (!out.limit || out.hottest.empty()) continue;
    const std::size_t last = sweep.speeds.size() - 1, top = sweep.heats.size() - 1;
    LimitFigures& design = out.design;
    // Design figures come from the last grid point once every task is done; an unsolved design
    // point has a margin of 0.
    design.margin = design.solved ? *out.limit - design.hottest : 0;
    design.ambientMark = static_cast<AmbientMark>(out.ambientMarks.At(static_cast<int>(last), static_cast<int>(top)));
    design.ambientLimit = design.ambientMark == AmbientMark::None ? out.ambientLimit[last][top] : 0;
    const HoldingSpeed& full = out.holding[top];
    // Set only when full heat has a speed found or holds from the lowest one.
    if (full.flag == HoldingFlag::Solved || full.flag == HoldingFlag::HoldsAtLowest)
      out.holdingSpeedFullHeat = full.speed;
  }
  return true;
}

// Solves every operating point for each circuit that has elements, on one silenced copy per
// circuit; circuits without elements get no entry. The heat rejection is the circuit's own scaled
// by the point's percentage: 80 kW at 50 gives 40 kW.
std::vector<OperatingPointResult> SolveOperatingPoints(const std::vector<OperatingPoint>& points,
                                                       const std::vector<CEngineCircuit*>& circuits) {
  std::vector<OperatingPointResult> results;
  if (points.empty()) return results;
  Silent silent;
  Silence silence(silent);
  std::vector<std::unique_ptr<CEngineCircuit>> copies;
  for (CEngineCircuit* circuit : circuits) copies.push_back(circuit->Count() > 0 ? FreshCopy(*circuit, 0) : nullptr);
  for (const OperatingPoint& point : points) {
    OperatingPointResult result;
    result.name = point.Name;
    result.airSpeed = point.AirSpeed;
    result.heatRejectionPC = point.HeatRejectionPC;
    result.airTemperature = point.AirTemperature;
    for (std::size_t c = 0; c < circuits.size(); ++c) {
      if (!copies[c]) continue;
      CEngineCircuit& copy = *copies[c];
      OperatingPointCircuit answer;
      answer.circuit = static_cast<int>(c) + 1;
      answer.name = circuits[c]->Name();
      answer.limit = circuits[c]->CoolantLimit;
      answer.heatRejection = circuits[c]->HeatRejection * point.HeatRejectionPC / 100;
      const float speed = static_cast<float>(point.AirSpeed);
      const float heat = static_cast<float>(answer.heatRejection);
      LimitFigures& f = answer.figures;
      const std::optional<double> hottest = SolveHottest(copy, speed, heat, point.AirTemperature, &f.failure);
      f.solved = hottest.has_value();
      f.hottest = hottest.value_or(0);
      // The ambient search runs only with a solution and a limit; a solved circuit without a limit
      // is marked None.
      if (f.solved && answer.limit) {
        f.margin = *answer.limit - f.hottest;
        const AmbientLimitAnswer a =
            FindAmbientLimit([&](double ambient) { return SolveHottest(copy, speed, heat, ambient); }, *answer.limit,
                             point.AirTemperature, f.hottest);
        f.ambientMark = a.mark;
        f.ambientLimit = a.mark == AmbientMark::None ? a.ambient : 0;
      } else if (f.solved) {
        f.ambientMark = AmbientMark::None;
      }
      result.circuits.push_back(std::move(answer));
    }
    results.push_back(std::move(result));
  }
  return results;
}

}  // namespace ox
