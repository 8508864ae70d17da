#include "app/app_state.h"

#include "app/channel_selection.h"
#include "app/options.h"
#include "numerics/platform.h"

namespace ox {

AppState& App() {
  static AppState state;
  return state;
}

void FileNew() {
  AppState& app = App();
  // Release the old document before the new one is made, so only one exists at a time.
  app.CurrentSystem.reset();
  app.CurrentSystem = CCoolingSystem::MakeDefault();
  ResultsAvailable() = false;
  app.CurrentFileName.clear();
  Selection().ResetSelection(*app.CurrentSystem);
}

void StartUp() {
  ReadSettings();
  FileNew();
  App().HelpFile = ProgramFolder() + "/kalto.chm";
}

}  // namespace ox
