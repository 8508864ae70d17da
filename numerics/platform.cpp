/*
 * Holds the default services, the installed pointer, the per-thread override, the options and the
 * results flag as file-local statics. The accessors hand out references to these statics.
 * Platform() checks the calling thread's pointer before the installed one, which starts out as the
 * stderr implementation.
 */
#include "numerics/platform.h"

#include <iostream>

namespace ox {
namespace {

class StderrPlatform : public PlatformServices {
 public:
  // Icon and title are ignored. Yes/no questions answer Yes, and every other button set, including
  // OKCancel and SaveDiscardCancel, answers OK.
  MsgResult MessageBox(const std::string& text, MsgIcon, MsgButtons buttons, const std::string&) override {
    std::cerr << text << '\n';
    switch (buttons) {
      case MsgButtons::YesNo:
      case MsgButtons::YesNoCancel:
        return MsgResult::Yes;
      default:
        return MsgResult::OK;
    }
  }
  void Beep() override {}
};

StderrPlatform g_default;
PlatformServices* g_platform = &g_default;
thread_local PlatformServices* t_platform = nullptr;
AppOptions g_options;
bool g_results = false;

}  // namespace

PlatformServices& Platform() { return t_platform ? *t_platform : *g_platform; }
void SetPlatform(PlatformServices* services) { g_platform = services ? services : &g_default; }
void SetThreadPlatform(PlatformServices* services) { t_platform = services; }
PlatformServices* ThreadPlatform() { return t_platform; }
AppOptions& Options() { return g_options; }
bool& ResultsAvailable() { return g_results; }

const char* AirSpeedUnit() { return g_options.SpeedInKmh ? "km/h" : "m/s"; }
double ShownAirSpeed(double metresPerSecond) {
  return g_options.SpeedInKmh ? metresPerSecond * kKmhPerMetrePerSecond : metresPerSecond;
}

}  // namespace ox
