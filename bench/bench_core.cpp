// The core's costs: reading the examples, one circuit solve, the race car's sweep at
// three grid sizes on one thread and on every processor, the same with coolant limits, a sweep in which every point
// fails, saving a document of many elements, the JSON of a 200 x 200 sweep, a study of
// 41 x 41 variants and a goal seek. Messages and beeps go to a silent platform. Built with OX_BASELINE it compiles
// against an earlier version of the program (one thread, JSON as one string), so that
// scripts/bench.sh can set both side by side.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "cli/report.h"
#include "model/cooling_system.h"
#include "model/heat_source.h"
#ifndef OX_BASELINE
#include "model/parameters.h"
#include "model/study.h"
#endif
#include "numerics/platform.h"

namespace {

class Silent : public ox::PlatformServices {
 public:
  ox::MsgResult MessageBox(const std::string&, ox::MsgIcon, ox::MsgButtons, const std::string&) override {
    return ox::MsgResult::OK;
  }
  void Beep() override {}
};

std::string Example(const std::string& name) { return OX_SOURCE_DIR "/examples/" + name + ".csy"; }

std::unique_ptr<ox::CCoolingSystem> Read(const std::string& name) {
  auto doc = ox::CCoolingSystem::MakeDefault();
  doc->ReadData(Example(name));
  return doc;
}

void OpenAndRead(benchmark::State& state, const std::string& name) {
  for (auto _ : state) {
    auto doc = Read(name);
    benchmark::DoNotOptimize(doc.get());
  }
}
BENCHMARK_CAPTURE(OpenAndRead, minimal, std::string("minimal"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(OpenAndRead, race_car, std::string("race-car"))->Unit(benchmark::kMicrosecond);

// The water circuit of the race car solved at its design point.
void CircuitSolve(benchmark::State& state) {
  auto doc = Read("race-car");
  doc->Build();
  ox::CEngineCircuit& circuit = doc->Circuit("Water Circuit");
  for (auto _ : state) {
    circuit.AirSpeed = 70;  // marks the ducts' air flow stale, so every pass solves afresh
    circuit.Refresh();
  }
}
BENCHMARK(CircuitSolve)->Unit(benchmark::kMicrosecond);

// Arguments: steps of both axes, threads (0 = every processor).
void Sweep(benchmark::State& state) {
  auto doc = Read("race-car");
  doc->Environment().RangeSpeedSteps = static_cast<int16_t>(state.range(0));
  doc->Environment().RangeHeatSteps = static_cast<int16_t>(state.range(0));
#ifndef OX_BASELINE
  ox::CCoolingSystem::SetSweepThreads(static_cast<int>(state.range(1)));
#else
  if (state.range(1) != 1) {
    state.SkipWithError("one thread only");
    return;
  }
#endif
  for (auto _ : state) doc->Refresh();
#ifndef OX_BASELINE
  ox::CCoolingSystem::SetSweepThreads(0);
#endif
  const double points = double(state.range(0) + 1) * double(state.range(0) + 1);
  state.counters["points"] = points;
  state.counters["per_point"] =
      benchmark::Counter(points, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(Sweep)
    ->ArgNames({"steps", "threads"})
    ->Args({10, 1})
    ->Args({10, 0})
    ->Args({50, 1})
    ->Args({50, 0})
    ->Args({200, 1})
    ->Args({200, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

#ifndef OX_BASELINE
// The race car's sweep with the coolant limit figures (105 deg C water, 130 deg C oil:
// hottest coolant, margin, ambient limit and holding speed grids) against the same sweep
// without limits. Arguments: steps of both axes, threads (0 = every processor), limits.
void SweepLimits(benchmark::State& state) {
  auto doc = Read(state.range(2) ? "race-car-limits" : "race-car");
  doc->Environment().RangeSpeedSteps = static_cast<int16_t>(state.range(0));
  doc->Environment().RangeHeatSteps = static_cast<int16_t>(state.range(0));
  doc->Environment().OperatingPoints.clear();
  ox::CCoolingSystem::SetSweepThreads(static_cast<int>(state.range(1)));
  for (auto _ : state) doc->Refresh();
  ox::CCoolingSystem::SetSweepThreads(0);
  state.counters["points"] = double(state.range(0) + 1) * double(state.range(0) + 1);
}
BENCHMARK(SweepLimits)
    ->ArgNames({"steps", "threads", "limits"})
    ->Args({50, 0, 0})
    ->Args({50, 0, 1})
    ->Args({200, 0, 0})
    ->Args({200, 0, 1})
    ->Args({200, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif

// A sweep in which every point fails (the car matrix file is missing): what a failed
// element solution costs. Argument: steps of both axes; one thread.
void FailingSweep(benchmark::State& state) {
  const std::string dataPath = ox::Options().DataPath;
  ox::Options().DataPath = OX_SOURCE_DIR "/data";
  auto doc = ox::CCoolingSystem::MakeDefault();
  doc->ReadData(OX_SOURCE_DIR "/tests/fixtures/robustness/beep-flood-1000.csy");
  doc->Environment().RangeSpeedSteps = static_cast<int16_t>(state.range(0));
  doc->Environment().RangeHeatSteps = static_cast<int16_t>(state.range(0));
#ifndef OX_BASELINE
  ox::CCoolingSystem::SetSweepThreads(1);
#endif
  for (auto _ : state) doc->Refresh();
#ifndef OX_BASELINE
  ox::CCoolingSystem::SetSweepThreads(0);
#endif
  ox::Options().DataPath = dataPath;
  const double points = double(state.range(0) + 1) * double(state.range(0) + 1);
  state.counters["per_point"] =
      benchmark::Counter(points, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(FailingSweep)->ArgNames({"steps"})->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime();

// Saving a document of many elements (heat sources, each with its channel block):
// every block is appended to the file being written. Argument: elements.
void Save(benchmark::State& state) {
  auto doc = ox::CCoolingSystem::MakeDefault();
  for (int64_t k = 0; k < state.range(0); ++k) {
    auto source = std::make_unique<ox::CHeatSource>();
    source->SetIsEngine(k == 0);
    doc->AddHex("Water Circuit", std::move(source));
  }
  const std::string file = std::filesystem::temp_directory_path() / ("oxtavel-bench-save-" + std::to_string(::getpid()) + ".csy");
  for (auto _ : state) doc->WriteData(file);
  std::filesystem::remove(file);
}
BENCHMARK(Save)->ArgNames({"elements"})->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Counts what is written and keeps nothing.
class CountingBuffer : public std::streambuf {
 public:
  std::streamsize count = 0;

 protected:
  std::streamsize xsputn(const char*, std::streamsize n) override {
    count += n;
    return n;
  }
  int overflow(int c) override {
    ++count;
    return c;
  }
};

void JsonReport200(benchmark::State& state) {
  auto doc = Read("race-car");
  doc->Environment().RangeSpeedSteps = 200;
  doc->Environment().RangeHeatSteps = 200;
  doc->Refresh();
  ox::cli::RunRecord run;
  run.file = Example("race-car");
  run.valid = true;
  for (auto _ : state) {
    CountingBuffer buffer;
    std::ostream out(&buffer);
#ifndef OX_BASELINE
    ox::cli::WriteJsonReport(out, run, *doc);
#else
    out << ox::cli::JsonReport(run, *doc);
#endif
    state.counters["bytes"] = double(buffer.count);
  }
}
BENCHMARK(JsonReport200)->Unit(benchmark::kMillisecond);

#ifndef OX_BASELINE
// Sizing: a study of the race car at its own grid, 41 x 41 variants of the left
// radiator's width by the air temperature with every design-point output, on every
// processor; and a goal seek of that width to a design-point target (the hottest coolant
// at 0.42 m) over the range the seek offers (half to twice the width).
const std::string kLeftWidth = "Water Circuit/Left Radiator/MatrixWidth";
const std::string kHottest = "Water Circuit/hottest_coolant";

void Study41x41(benchmark::State& state, const std::string& example) {
  auto doc = Read(example);
  const std::vector<ox::StudyAxis> axes = {{kLeftWidth, 0.3, 0.6, 40}, {"Environment/AirTemperature", 15, 45, 40}};
  ox::StudyTable table = ox::PlanStudy(*doc, axes, {});
  std::vector<std::size_t> indices(table.variantCount);
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = i;
  for (auto _ : state) {
    ox::RunStudy(*doc, axes, table, indices, static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(table.variants.data());
  }
  state.counters["variants"] = double(indices.size());
  state.counters["outputs"] = double(table.outputs.size());
}
BENCHMARK_CAPTURE(Study41x41, race_car, std::string("race-car"))
    ->ArgNames({"threads"})->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Study41x41, race_car_limits, std::string("race-car-limits"))
    ->ArgNames({"threads"})->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void GoalSeekWidth(benchmark::State& state, const std::string& example) {
  auto doc = Read(example);
  const double target = ox::SolveVariant(*doc, {kLeftWidth}, {0.42}, {kHottest}).outputs[0];
  const auto range = ox::DefaultSeekRange(ox::GetParameter(*doc, kLeftWidth).value);
  int solves = 0;
  for (auto _ : state) {
    const ox::SeekResult r = ox::Seek(*doc, kLeftWidth, kHottest, target, range->first, range->second);
    if (r.outcome != ox::SeekResult::Outcome::Found) state.SkipWithError("not found");
    solves = r.solves;
  }
  state.counters["solves"] = solves;
}
BENCHMARK_CAPTURE(GoalSeekWidth, race_car, std::string("race-car"))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(GoalSeekWidth, race_car_limits, std::string("race-car-limits"))
    ->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace

int main(int argc, char** argv) {
  Silent silent;
  ox::SetPlatform(&silent);
  ox::Options().DataPath = OX_SOURCE_DIR "/data";
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ox::SetPlatform(nullptr);
  return 0;
}
