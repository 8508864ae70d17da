// The desktop program's costs, offscreen: from creating the main window to its first
// paint, and from an applied change of the race car to the views drawn again.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/app_state.h"
#include "app/settings.h"
#include "model/cooling_system.h"
#include "numerics/platform.h"
#include "ui/frm_about.h"
#include "ui/frm_main.h"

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
