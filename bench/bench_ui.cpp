// The desktop program's costs, offscreen: from creating the main window to its first
// paint, from an applied change of the race car to the views drawn again, and an Apply
// from System Properties at the race car's grid and at 50 x 50.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <string>

#include <QLineEdit>
#include <QPushButton>

#include "app/app_state.h"
#include "app/channel_selection.h"
#include "app/settings.h"
#include "model/cooling_system.h"
#include "numerics/platform.h"
#include "ui/frm_about.h"
#include "ui/frm_element_properties.h"
#include "ui/frm_main.h"
#include "ui/frm_warn.h"
#include "ui/output.h"
#include "ui/output_grid.h"
#include "ui/range_chart.h"

namespace {

class Silent : public ox::PlatformServices {
 public:
  ox::MsgResult MessageBox(const std::string&, ox::MsgIcon, ox::MsgButtons, const std::string&) override {
    return ox::MsgResult::OK;
  }
  void Beep() override {}
};

void StartToFirstPaint(benchmark::State& state) {
  for (auto _ : state) {
    auto window = std::make_unique<oxui::frmMain>();
    window->Load();
    window->About().Unload();
    window->show();
    benchmark::DoNotOptimize(window->grab());  // paints the whole window once
    state.PauseTiming();
    window.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(StartToFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// The race car at its own grid: the editors' Apply, the sweep and every view redrawn.
void ApplyToViewsUpdated(benchmark::State& state) {
  oxui::frmMain window;
  window.Load();
  window.About().Unload();
  window.show();
  window.FileOpen(OX_SOURCE_DIR "/examples/race-car.csy");
  QApplication::processEvents();
  for (auto _ : state) {
    window.ApplyDocument(ox::App().CurrentSystem->Clone(), "Benchmark");
    benchmark::DoNotOptimize(window.grab());
  }
}
BENCHMARK(ApplyToViewsUpdated)->Unit(benchmark::kMillisecond)->UseRealTime();

// An Apply from System Properties (store, copy, validation, sweep and the redraw of the
// view shown) of the race car, at its own grid (0) or at n x n steps, with each view in
// front (1 Range, 2 System, 3 Table), without or with coolant limits and operating
// points (the third argument). Each Apply changes the air temperature, since an Apply that
// changes nothing does no work.
void EditorApply(benchmark::State& state) {
  const int grid = static_cast<int>(state.range(0));
  const int view = static_cast<int>(state.range(1));
  auto race = ox::CCoolingSystem::MakeDefault();
  race->ReadData(state.range(2) ? OX_SOURCE_DIR "/examples/race-car-limits.csy" : OX_SOURCE_DIR "/examples/race-car.csy");
  if (grid > 0) {
    race->Environment().RangeSpeedSteps = static_cast<int16_t>(grid);
    race->Environment().RangeHeatSteps = static_cast<int16_t>(grid);
  }
  oxui::frmMain main;
  main.Load();
  main.About().Unload();
  main.resize(1000, 680);
  main.show();
  ox::App().CurrentSystem = std::move(race);
  ox::Selection().ResetSelection(*ox::App().CurrentSystem);
  oxui::RefreshOutput(main);
  main.ToggleViews(view);
  const auto previous = oxui::frmWarn::SetResponder([](oxui::frmWarn& warn) { warn.YesButton().click(); });
  oxui::frmElementProperties editor(main);
  editor.Load();
  auto* temperature = editor.findChild<QLineEdit*>("txtTtrackC");
  bool warmer = false;
  for (auto _ : state) {
    warmer = !warmer;
    temperature->setText(warmer ? "26" : "25");
    if (!editor.Apply()) state.SkipWithError("Apply failed");
  }
  oxui::frmWarn::SetResponder(previous);
}
BENCHMARK(EditorApply)
    ->ArgsProduct({{0, 50}, {ox::kViewRange, ox::kViewSystem, ox::kViewTable}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The Table and the Range chart filled for a channel marked at every point through its
// loop: the race car at 125 m/s (both radiators beyond their data) at n x n steps, the
// engine's outlet temperature selected (1: marked through the loop, each point's reason
// naming both radiators), or the left radiator's air outlet temperature (0: marked by
// its own lookups). The distinct reason texts are made once.
void LoopMarkedFill(benchmark::State& state) {
  const int grid = static_cast<int>(state.range(0));
  const int element = state.range(1) ? 1 : 2;
  const int wanted = state.range(1) ? ox::CCoolingSystem::kCoolantTemperatureChannel : 3;
  auto race = ox::CCoolingSystem::MakeDefault();
  race->ReadData(OX_SOURCE_DIR "/examples/race-car.csy");
  race->Environment().AirSpeedMax = 125;
  race->Environment().AirSpeedMinPC = 90;
  race->Environment().RangeSpeedSteps = static_cast<int16_t>(grid);
  race->Environment().RangeHeatSteps = static_cast<int16_t>(grid);
  if (!race->Refresh()) state.SkipWithError("sweep failed");
  ox::Selection().ResetSelection(*race);
  ox::Selection().SetCircuitIndex(1);
  ox::Selection().SetElementIndex(static_cast<int16_t>(element));
  const ox::CChannels& channels = *race->Circuit("Water Circuit").Item(element).Channels();
  for (int k = 1; k <= channels.Count(); ++k)
    if (channels.Item(k).Index == wanted)
      ox::Selection().SetChannelKey(channels.Item(k).Key);
  const oxui::RangeInputs in = oxui::SelectedRange(*race);
  oxui::OutputGrid table;
  QWidget picture;
  oxui::RangeChart chart(&picture);
  chart.resize(900, 600);
  for (auto _ : state) {
    oxui::FillTable(table, in);
    oxui::FillChart(picture, chart, in);
  }
  state.counters["marked"] = in.extrapolated ? in.extrapolated->Count() : 0;
  ox::Selection().Clear();
}
BENCHMARK(LoopMarkedFill)->ArgsProduct({{50, 300}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QTemporaryDir config(QDir::temp().filePath("oxtavel-bench-XXXXXX"));
  setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
  QApplication app(argc, argv);
  Silent silent;
  ox::SetPlatform(&silent);
  ox::MemorySettings settings;
  ox::SetSettings(&settings);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ox::Options().DataPath = OX_SOURCE_DIR "/data";
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ox::App().CurrentSystem.reset();
  ox::SetSettings(nullptr);
  ox::SetPlatform(nullptr);
  return 0;
}
