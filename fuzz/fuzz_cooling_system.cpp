// A whole cooling system on arbitrary bytes: read it into a document, validate it, and
// run the range sweep with the step counts capped small, as the window's File Open does.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "fuzz_input.h"
#include "model/cooling_system.h"
#include "numerics/error.h"

namespace {
// Small enough that a run stays quick; the sweep's size is not what is fuzzed here.
constexpr int16_t kStepCap = 3;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = [] {
    oxfuzz::InstallQuietPlatform();
    // Matrix files are looked up beside the scratch file's folder; the seeds name the
    // bundled ones, which OXTAVEL_FUZZ_DATA points at.
    if (const char* folder = std::getenv("OXTAVEL_FUZZ_DATA")) ox::Options().DataPath = folder;
    return true;
  }();
  (void)started;
  const std::string& name = oxfuzz::WriteInput(data, size, ".csy");
  auto document = std::make_unique<ox::CCoolingSystem>();
  try {
    document->ReadData(name);
  } catch (const ox::OxError&) {
    return 0;
  }
  std::string messages;
  (void)document->IsValid(messages);
  try {
    if (document->HasItem("Environment")) {
      ox::CEnvironment& environment = document->Environment();
      environment.RangeHeatSteps = std::clamp<int16_t>(environment.RangeHeatSteps, 0, kStepCap);
      environment.RangeSpeedSteps = std::clamp<int16_t>(environment.RangeSpeedSteps, 0, kStepCap);
    }
    document->Refresh();
  } catch (const ox::OxError&) {
  }
  std::string print;
  try {
    document->GetPrintData(print);
  } catch (const ox::OxError&) {
  }
  auto copy = document->Clone();
  (void)copy;
  return 0;
}
