/*
 * The fake is emptied before it is installed. The settings object is static so the pointer given
 * to SetSettings stays valid after the function returns, and its values are cleared rather than a
 * new object being built.
 */
#include "support/reset_state.h"

#include "app/app_state.h"
#include "app/channel_selection.h"
#include "app/settings.h"
#include "model/cooling_system.h"
#include "numerics/numtext.h"
#include "numerics/platform.h"
#include "support/fake_platform.h"

namespace oxtest {

void ResetCoreState() {
  Fake().Reset();
  ox::SetPlatform(&Fake());
  ox::Options() = ox::AppOptions{};
  ox::Options().DataPath = OX_SOURCE_DIR "/data";
  ox::ResultsAvailable() = false;
  ox::CCoolingSystem::SetSweepThreads(0);
  ox::DecimalSeparator() = '.';
  static ox::MemorySettings settings;
  settings.values.clear();
  ox::SetSettings(&settings);
  ox::App().CurrentSystem.reset();
  ox::App().CurrentFileName.clear();
  ox::App().CurrentView = ox::kViewSystem;
  ox::Selection().Clear();
}

}  // namespace oxtest
