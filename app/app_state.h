#pragma once
// The application state shared by every window: the open document, its file name, the
// current view and the help file. The options are ox::Options() and the results flag
// ox::ResultsAvailable() (numerics/platform.h).
#include <cstdint>
#include <memory>
#include <string>

#include "model/cooling_system.h"

namespace ox {

// Values of AppState::CurrentView.
inline constexpr int32_t kViewRange = 1;
inline constexpr int32_t kViewSystem = 2;
inline constexpr int32_t kViewTable = 3;

struct AppState {
  std::unique_ptr<CCoolingSystem> CurrentSystem;  // the one open document
  std::string CurrentFileName;                    // "" while untitled
  int32_t CurrentView = kViewSystem;              // owned by the main window
  std::string HelpFile;                           // program folder + "/kalto.chm"
};

// The one application state.
AppState& App();

// Start-up, before the main window shows: reads the options from the settings store,
// makes the default document and sets the help file.
void StartUp();

// Replaces the current document by a new default one ("Environment", "Water Circuit",
// "Oil Circuit", both circuits empty), clears ResultsAvailable and the file name, and
// points the channel selection at the new document.
void FileNew();

}  // namespace ox
