#include "model/study.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <exception>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

#include "model/cooling_system.h"
#include "model/ducted_heat_exchanger.h"
#include "model/engine_circuit.h"
#include "model/heat_source.h"
#include "model/intercooled_heat_exchanger.h"
#include "model/matrix_file.h"
#include "model/parameters.h"
#include "numerics/error.h"
#include "numerics/platform.h"

namespace ox {

namespace {

constexpr const char* kSource = "Outputs";
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The circuit figures an output may name, with their units.
struct Figure {
  const char* name;
  const char* unit;
  bool needsLimit;
  bool gridded;  // has a grid, so a worst value, and a value at operating points
};
constexpr Figure kFigures[] = {
    {"hottest_coolant", "deg C", false, true},
    {"margin", "K", true, true},
    {"ambient_limit", "deg C", true, true},
    {"holding_speed_full_heat", "m/s", true, false},
    {"drag", "N", false, false},
};

enum class Point { Design, Worst, Operating };

struct Resolved {
  int circuitIndex = 0;  // 1-based among the document's circuits, as in the range results
  CEngineCircuit* circuit = nullptr;
  int position = 0;  // the element's, 1-based; 0 for a circuit figure
  CElement* element = nullptr;
  const CChannel* channel = nullptr;
  const Figure* figure = nullptr;
  Point point = Point::Design;
  std::size_t operatingPoint = 0;
  std::string unit;
};

// The name split at its first "@" that is not escaped: the path and the point.
std::pair<std::string, std::optional<std::string>> SplitPoint(const std::string& name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '\\') {
      ++i;
    } else if (name[i] == '@') {
      std::string point;
      for (std::size_t k = i + 1; k < name.size(); ++k) {
        if (name[k] == '\\' && k + 1 < name.size()) ++k;
        point += name[k];
      }
      return {name.substr(0, i), point};
    }
  }
  return {name, std::nullopt};
}

[[noreturn]] void Refuse(const std::string& name, const std::string& why) {
  throw OxError(err::InvalidArgument, kSource, "no output \"" + name + "\": " + why);
}

CElement* FindElement(CEngineCircuit& circuit, const std::string& name, int& position) {
  int count = 0;
  CElement* found = nullptr;
  for (int k = 1; k <= circuit.Count(); ++k)
    if (circuit.Item(k).Name() == name) {
      ++count;
      found = &circuit.Item(k);
      position = k;
    }
  if (count == 1) return found;
  for (int k = 1; k <= circuit.Count(); ++k)
    if (circuit.Item(k).Key() == name) {
      position = k;
      return &circuit.Item(k);
    }
  return nullptr;
}

Resolved Resolve(CCoolingSystem& doc, const std::string& name) {
  const auto [path, point] = SplitPoint(name);
  const std::vector<std::string> parts = SplitPath(path);
  if (parts.size() != 2 && parts.size() != 3)
    Refuse(name, "an output is a circuit figure (circuit/figure) or an element's channel (circuit/element/channel)");
  Resolved r;
  int index = 0;
  for (const auto& item : doc.Items())
    if (auto* circuit = dynamic_cast<CEngineCircuit*>(item.get())) {
      ++index;
      if (circuit->Name() == parts[0] && !r.circuit) {
        r.circuit = circuit;
        r.circuitIndex = index;
      }
    }
  if (!r.circuit) Refuse(name, "there is no circuit \"" + parts[0] + "\"");
  if (r.circuit->Count() == 0) Refuse(name, parts[0] + " has no elements");
  if (parts.size() == 2) {
    for (const Figure& figure : kFigures)
      if (parts[1] == figure.name) r.figure = &figure;
    if (!r.figure)
      Refuse(name, "\"" + parts[1] +
                       "\" is not a circuit figure (hottest_coolant, margin, ambient_limit, holding_speed_full_heat, drag)");
    if (r.figure->needsLimit && !r.circuit->CoolantLimit) Refuse(name, parts[0] + " has no coolant limit");
    r.unit = r.figure->unit;
  } else {
    r.element = FindElement(*r.circuit, parts[1], r.position);
    if (!r.element) Refuse(name, parts[0] + " has no element \"" + parts[1] + "\"");
    if (!r.element->Channels()->Contains(parts[2]))
      Refuse(name, parts[1] + " has no channel \"" + parts[2] + "\"");
    r.channel = &r.element->Channels()->Item(parts[2]);
    r.unit = r.channel->Units;
  }
  if (point) {
    if (*point == "worst") {
      r.point = Point::Worst;
    } else {
      r.point = Point::Operating;
      const auto& points = doc.Environment().OperatingPoints;
      const auto at = std::find_if(points.begin(), points.end(), [&](const OperatingPoint& p) { return p.Name == *point; });
      if (at == points.end()) Refuse(name, "there is no operating point \"" + *point + "\"");
      r.operatingPoint = static_cast<std::size_t>(at - points.begin());
    }
    if (r.figure && !r.figure->gridded)
      Refuse(name, std::string(r.figure->name) + " is a figure of the design point only");
  }
  return r;
}

// The highest (lowest) value of a grid over the points with a solution; NaN when none.
double Worst(const RangeGrid& grid, const FlagGrid* failed, bool lowest) {
  double worst = kNaN;
  for (std::size_t i = 0; i < grid.size(); ++i)
    for (std::size_t j = 0; j < grid[i].size(); ++j) {
      if (failed && !failed->Empty() && failed->At(static_cast<int>(i), static_cast<int>(j))) continue;
      const double v = grid[i][j];
      if (std::isnan(v)) continue;
      if (std::isnan(worst) || (lowest ? v < worst : v > worst)) worst = v;
    }
  return worst;
}

// An element's result in the slot of a channel, as the range sweep stores it.
double ChannelValue(CElement& element, int index) {
  if (auto* d = dynamic_cast<CDuctedHeatExchanger*>(&element)) {
    switch (index) {
      case 1: return d->HeatExchanged();
      case 2: return d->StoredTOutPrimary();
      case 3: return d->StoredTOutSecondary();
      case 4: return d->FaceVelocity();
      case 5: return d->PressureDrop();
      case 6: return d->HeatTransferCoeff();
      case 7: return d->Drag();
      case 8: return d->VelocityRatio();
      default: return kNaN;
    }
  }
  if (auto* c = dynamic_cast<CIntercooledHeatExchanger*>(&element)) {
    switch (index) {
      case 1: return c->HeatRejection();
      case 2: return c->StoredTOutPrimary();
      case 3: return c->StoredTOutSecondary();
      case 6: return c->HeatTransferCoeff();
      default: return kNaN;
    }
  }
  if (auto* s = dynamic_cast<CHeatSource*>(&element)) return index == 2 ? s->StoredTOutPrimary() : kNaN;
  return kNaN;
}

// An element's channel at an operating point, solved on a copy of its circuit.
double AtOperatingPoint(CCoolingSystem& doc, const Resolved& r) {
  const OperatingPoint& point = doc.Environment().OperatingPoints[r.operatingPoint];
  auto copy = r.circuit->CopyForSweep();
  if (!copy) copy = r.circuit->Clone();
  copy->TInAir = point.AirTemperature;
  copy->Build();
  copy->ClearResults();
  const double heat = r.circuit->HeatRejection * point.HeatRejectionPC / 100;
  const auto hottest =
      SolveHottest(*copy, static_cast<float>(point.AirSpeed), static_cast<float>(heat), point.AirTemperature);
  if (!hottest) return kNaN;
  return ChannelValue(copy->Item(r.position), r.channel->Index);
}

double Evaluate(CCoolingSystem& doc, const Resolved& r) {
  if (r.point == Point::Operating) {
    if (r.element) return AtOperatingPoint(doc, r);
    const auto& solved = doc.OperatingResults();
    if (r.operatingPoint >= solved.size()) return kNaN;
    for (const OperatingPointCircuit& c : solved[r.operatingPoint].circuits) {
      if (c.circuit != r.circuitIndex) continue;
      const LimitFigures& f = c.figures;
      if (!f.solved) return kNaN;
      const std::string figure = r.figure->name;
      if (figure == "hottest_coolant") return f.hottest;
      if (figure == "margin") return c.limit ? f.margin : kNaN;
      return c.limit && f.ambientMark == AmbientMark::None ? f.ambientLimit : kNaN;
    }
    return kNaN;
  }
  const FlagGrid* failed = doc.FailedGrid(r.circuitIndex);
  if (r.element) {
    if (doc.RangeData().empty()) return kNaN;
    const RangeGrid& grid = doc.Range(r.circuitIndex, r.position, r.channel->Index);
    if (grid.empty() || grid.back().empty()) return kNaN;
    if (r.point == Point::Worst) return Worst(grid, failed, false);
    if (!doc.DesignPointFailure(r.circuitIndex).empty()) return kNaN;
    return grid.back().back();
  }
  const CircuitLimits* limits = doc.Limits(r.circuitIndex);
  if (!limits) return kNaN;
  const std::string figure = r.figure->name;
  if (r.point == Point::Worst) {
    if (figure == "hottest_coolant") return Worst(limits->hottest, failed, false);
    return Worst(figure == "margin" ? limits->margin : limits->ambientLimit, failed, true);
  }
  const LimitFigures& d = limits->design;
  if (figure == "hottest_coolant") return d.solved ? d.hottest : kNaN;
  if (figure == "margin") return d.solved && limits->limit ? d.margin : kNaN;
  if (figure == "ambient_limit") return d.solved && d.ambientMark == AmbientMark::None ? d.ambientLimit : kNaN;
  if (figure == "holding_speed_full_heat") return limits->holdingSpeedFullHeat.value_or(kNaN);
  return d.solved ? limits->drag : kNaN;
}

// A thread's services while it solves variants: nothing is shown, nothing waits.
class Quiet : public PlatformServices {
 public:
  MsgResult MessageBox(const std::string&, MsgIcon, MsgButtons buttons, const std::string&) override {
    return buttons == MsgButtons::OK || buttons == MsgButtons::OKCancel ? MsgResult::OK : MsgResult::Yes;
  }
  void Beep() override {}
};

class QuietScope {
 public:
  QuietScope() : previous_(ThreadPlatform()) { SetThreadPlatform(&quiet_); }
  ~QuietScope() { SetThreadPlatform(previous_); }
  QuietScope(const QuietScope&) = delete;
  QuietScope& operator=(const QuietScope&) = delete;

 private:
  Quiet quiet_;
  PlatformServices* previous_;
};

// Each variant is swept on the thread that solves it.
class OneThreadSweeps {
 public:
  OneThreadSweeps() : previous_(CCoolingSystem::SweepThreads()) { CCoolingSystem::SetSweepThreads(1); }
  ~OneThreadSweeps() { CCoolingSystem::SetSweepThreads(previous_); }
  OneThreadSweeps(const OneThreadSweeps&) = delete;
  OneThreadSweeps& operator=(const OneThreadSweeps&) = delete;

 private:
  int previous_;
};

}  // namespace

OutputValue EvaluateOutput(CCoolingSystem& doc, const std::string& name) {
  const Resolved r = Resolve(doc, name);
  return {name, r.unit, Evaluate(doc, r)};
}

std::string OutputUnit(CCoolingSystem& doc, const std::string& name) { return Resolve(doc, name).unit; }

bool IsOutput(CCoolingSystem& doc, const std::string& name, std::string* why) {
  try {
    Resolve(doc, name);
    return true;
  } catch (const OxError& e) {
    if (why) *why = e.Description();
    return false;
  }
}

std::vector<std::string> DesignPointOutputs(CCoolingSystem& doc) {
  std::vector<std::string> names;
  for (const auto& item : doc.Items()) {
    auto* circuit = dynamic_cast<CEngineCircuit*>(item.get());
    if (!circuit || circuit->Count() == 0) continue;
    const std::string prefix = EscapePathPart(circuit->Name()) + "/";
    std::map<std::string, int> seen;
    for (const auto& element : circuit->Elements()) ++seen[element->Name()];
    for (const auto& element : circuit->Elements()) {
      const std::string& label = seen[element->Name()] == 1 ? element->Name() : element->Key();
      for (const auto& channel : *element->Channels()) names.push_back(prefix + EscapePathPart(label) + "/" + channel->Key);
    }
    for (const Figure& figure : kFigures)
      if (!figure.needsLimit || circuit->CoolantLimit) names.push_back(prefix + figure.name);
  }
  return names;
}

VariantResult SolveVariant(const CCoolingSystem& original, const std::vector<std::string>& parameters,
                           const std::vector<double>& values, const std::vector<std::string>& outputs) {
  VariantResult result;
  auto doc = original.Clone();
  try {
    // A value the document cannot take (a step count beyond 16 bits) fails its variant.
    for (std::size_t i = 0; i < parameters.size(); ++i) SetParameter(*doc, parameters[i], values[i]);
    // A variant that validation refuses has no solution: its values are not a design (a
    // fan curve out of order, a line of exchangers that would not be linked, ...).
    std::string messages;
    result.failed = !doc->IsValid(messages) || !doc->Refresh();
  } catch (const std::exception&) {
    result.failed = true;
  }
  if (result.failed) {
    result.outputs.assign(outputs.size(), kNaN);
    return result;
  }
  int index = 0;
  for (const auto& item : doc->Items())
    if (const auto* circuit = dynamic_cast<const CEngineCircuit*>(item.get())) {
      ++index;
      if (circuit->Count() > 0 && !doc->DesignPointFailure(index).empty()) result.failed = true;
    }
  for (const std::string& name : outputs) {
    try {
      result.outputs.push_back(EvaluateOutput(*doc, name).value);
    } catch (const std::exception&) {
      result.outputs.push_back(kNaN);
    }
  }
  return result;
}

std::optional<std::pair<double, double>> DefaultSeekRange(double value) {
  if (!std::isfinite(value) || value == 0) return std::nullopt;
  return value > 0 ? std::pair(value / 2, value * 2) : std::pair(value * 2, value / 2);
}

namespace {

template <class Solve>
SeekResult SeekWith(Solve& solve, SeekResult& result, double target, double from, double to) {
  double a = from, b = to;
  double ya = solve(a), yb = solve(b);
  result.atFrom = ya;
  result.atTo = yb;
  if (std::isnan(ya) || std::isnan(yb)) {
    result.outcome = SeekResult::Outcome::NoSolution;
    return result;
  }
  double fa = ya - target, fb = yb - target;
  auto found = [&](double x, double y) {
    result.outcome = SeekResult::Outcome::Found;
    result.value = x;
    result.reached = y;
    return result;
  };
  if (fa == 0) return found(a, ya);
  if (fb == 0) return found(b, yb);
  if ((fa < 0) == (fb < 0)) {
    result.outcome = SeekResult::Outcome::OutOfRange;
    return result;
  }
  // Regula falsi on the bracket, halving the value kept at an end that stays twice
  // (Illinois), with a halving step where the secant leaves the bracket or a solution fails.
  // The results are worked out partly in single precision: below about a millionth of
  // its value an output moves in small steps, and a tighter answer would only chase them.
  const double yTolerance = kSeekTolerance * std::max(1.0, std::fabs(target));
  const double xTolerance = 1e-9 * std::fabs(b - a);
  double bestX = std::fabs(fa) < std::fabs(fb) ? a : b, bestY = std::fabs(fa) < std::fabs(fb) ? ya : yb;
  // fa and fb are halved at times: the outputs at the bracket's ends as solved.
  double atA = ya, atB = yb;
  int kept = 0;  // +1 while a stays, -1 while b stays
  for (int step = 0; step < 200; ++step) {
    double x = (a * fb - b * fa) / (fb - fa);
    const double lo = std::min(a, b), hi = std::max(a, b);
    if (!(x > lo && x < hi)) x = 0.5 * (a + b);
    double y = solve(x);
    if (std::isnan(y)) {
      x = 0.5 * (a + b);
      y = solve(x);
      if (std::isnan(y)) {
        result.outcome = SeekResult::Outcome::NoSolution;
        return result;
      }
    }
    const double f = y - target;
    if (std::fabs(f) < std::fabs(bestY - target)) {
      bestX = x;
      bestY = y;
    }
    if (std::fabs(f) <= yTolerance) return found(x, y);
    if ((f < 0) == (fb < 0)) {
      b = x;
      fb = f;
      atB = y;
      if (kept > 0) fa *= 0.5;
      kept = kept > 0 ? kept + 1 : 1;
    } else {
      a = x;
      fa = f;
      atA = y;
      if (kept < 0) fb *= 0.5;
      kept = kept < 0 ? kept - 1 : -1;
    }
    if (std::fabs(b - a) <= xTolerance) break;
  }
  // The bracket has closed. Where the output steps across the target by no more than the
  // solutions' own precision, the value beside the step is the answer; a larger step is a
  // jump of the output, and no value reaches the target.
  const double scale = std::max({1.0, std::fabs(target), std::fabs(result.atFrom), std::fabs(result.atTo)});
  if (std::fabs(bestY - target) <= std::max(yTolerance, kSeekStepTolerance * scale)) return found(bestX, bestY);
  result.outcome = SeekResult::Outcome::Jumps;
  result.value = 0.5 * (a + b);
  result.before = atA;  // a stays on the side of from, b on the side of to
  result.after = atB;
  return result;
}

}  // namespace

SeekResult Seek(const CCoolingSystem& original, const std::string& parameter, const std::string& output,
                double target, double from, double to, const std::function<bool(double)>& progress) {
  {
    auto probe = original.Clone();
    GetParameter(*probe, parameter);  // raise here when either is not one of the document
    Resolve(*probe, output);
  }
  MatrixFileShare share;  // every solution copies the document: its matrix files are read once
  SeekResult result;
  // A search takes about a dozen solutions; the share shown creeps towards the end after that.
  constexpr double kTypicalSolves = 12;
  struct Stopped {};
  auto solve = [&](double x) {
    ++result.solves;
    const VariantResult v = SolveVariant(original, {parameter}, {x}, {output});
    if (progress && !progress(1 - std::exp(-result.solves / kTypicalSolves))) throw Stopped{};
    return v.outputs[0];
  };
  try {
    return SeekWith(solve, result, target, from, to);
  } catch (const Stopped&) {
    SeekResult cancelled;
    cancelled.outcome = SeekResult::Outcome::Cancelled;
    cancelled.solves = result.solves;
    return cancelled;
  }
}

std::vector<double> StudyAxis::Values() const {
  std::vector<double> values;
  for (int k = 0; k <= steps; ++k) values.push_back(steps == 0 ? from : k == steps ? to : from + (to - from) * k / steps);
  return values;
}

std::size_t VariantCount(const std::vector<StudyAxis>& axes) {
  std::size_t count = axes.empty() ? 0 : 1;
  for (const StudyAxis& axis : axes) count *= static_cast<std::size_t>(axis.steps) + 1;
  return count;
}

std::vector<double> VariantValues(const std::vector<StudyAxis>& axes, std::size_t index) {
  std::vector<double> values(axes.size());
  for (std::size_t a = axes.size(); a-- > 0;) {
    const std::size_t n = static_cast<std::size_t>(axes[a].steps) + 1;
    values[a] = axes[a].Values()[index % n];
    index /= n;
  }
  return values;
}

std::vector<VariantResult> SolveVariants(const CCoolingSystem& original, const std::vector<StudyAxis>& axes,
                                         const std::vector<std::string>& outputs,
                                         const std::vector<std::size_t>& indices, int threads,
                                         const std::function<bool(double)>& progress) {
  std::vector<std::string> parameters;
  for (const StudyAxis& axis : axes) parameters.push_back(axis.parameter);
  std::vector<VariantResult> results(indices.size());
  if (indices.empty()) return results;
  if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  threads = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(threads), indices.size()));

  OneThreadSweeps oneThread;
  MatrixFileShare share;  // every variant copies the document: its matrix files are read once
  ResultsAvailable() = true;  // each sweep sets it; set here once, before the threads run
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> done{0};
  std::atomic<bool> stop{false};
  std::mutex failureMutex;
  std::exception_ptr failure;
  // Which thread solves which variant does not matter: each is solved from its own copy
  // of the document as read.
  const auto work = [&](bool caller) {
    for (;;) {
      if (stop) return;
      const std::size_t k = next++;
      if (k >= indices.size()) return;
      try {
        QuietScope quiet;
        results[k] = SolveVariant(original, parameters, VariantValues(axes, indices[k]), outputs);
      } catch (...) {
        std::lock_guard<std::mutex> lock(failureMutex);
        if (!failure) failure = std::current_exception();
        stop = true;
        return;
      }
      const std::size_t now = ++done;
      if (caller && progress && !progress(double(now) / double(indices.size()))) stop = true;
    }
  };
  std::vector<std::thread> helpers;
  for (int t = 1; t < threads; ++t) helpers.emplace_back(work, false);
  work(true);
  if (progress) {
    // The caller goes on reporting while the helpers finish the last variants (it may
    // have solved none itself), and once more at the end: a stop asked for at any time
    // before the answer is heard.
    while (!stop && done < indices.size()) {
      if (!progress(double(done) / double(indices.size())))
        stop = true;
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!stop && !progress(1.0)) stop = true;
  }
  for (std::thread& helper : helpers) helper.join();
  if (failure) std::rethrow_exception(failure);
  if (stop) return {};
  return results;
}

StudyTable PlanStudy(CCoolingSystem& doc, const std::vector<StudyAxis>& axes, const std::vector<std::string>& outputs) {
  StudyTable table;
  for (const StudyAxis& axis : axes) {
    const ParameterInfo info = GetParameter(doc, axis.parameter);
    table.parameters.push_back(info.path);
    table.parameterUnits.push_back(info.unit);
    table.values.push_back(axis.Values());
  }
  table.outputs = outputs.empty() ? DesignPointOutputs(doc) : outputs;
  for (const std::string& name : table.outputs) table.outputUnits.push_back(OutputUnit(doc, name));
  // Each is a key of the variants' objects in the JSON: twice would be one key.
  for (const auto* names : {&table.parameters, &table.outputs})
    for (auto at = names->begin(); at != names->end(); ++at)
      if (std::find(names->begin(), at, *at) != at)
        throw OxError(err::InvalidArgument, names == &table.parameters ? "Parameters" : kSource,
                      *at + " is given twice");
  table.variantCount = VariantCount(axes);
  return table;
}

bool RunStudy(const CCoolingSystem& original, const std::vector<StudyAxis>& axes, StudyTable& table,
              const std::vector<std::size_t>& indices, int threads, const std::function<bool(double)>& progress) {
  const std::vector<VariantResult> results = SolveVariants(original, axes, table.outputs, indices, threads, progress);
  if (results.size() != indices.size()) return false;
  table.variants.clear();
  for (std::size_t k = 0; k < results.size(); ++k)
    table.variants.push_back({indices[k], VariantValues(axes, indices[k]), results[k].outputs, results[k].failed});
  return true;
}

}  // namespace ox
