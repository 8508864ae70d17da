/*
 * Lists the user guide's pages in reading order and maps the help topic numbers used by the
 * windows to a page. Any other topic falls back to the contents page.
 */
#include "app/help_topics.h"

namespace ox {

const std::vector<HelpPage>& HelpPages() {
  // A function-local static, built on the first call and returned by reference, so every caller
  // shares one list that lives until the program ends.
  static const std::vector<HelpPage> pages = {
      {"user-guide/index.md", "Contents"},
      {"user-guide/getting-started.md", "Getting started"},
      {"user-guide/main-window.md", "The main window and its views"},
      {"user-guide/output-channels.md", "Output channels"},
      {"user-guide/windows.md", "Dialogs and editors"},
      {"user-guide/physics.md", "How the calculation works"},
      {"user-guide/options.md", "Options"},
      {"user-guide/matrix-files.md", "Matrix files and the Matrix Data Editor"},
      {"user-guide/limits.md", "Coolant limits, margins and operating points"},
      {"user-guide/sizing.md", "Sizing: goal seek and parameter studies"},
      {"file-formats.md", "File formats"},
      {"sample-data.md", "Sample data"},
      {"user-guide/command-line.md", "The command-line tool"},
  };
  return pages;
}

std::string HelpPageForTopic(int topic) {
  switch (topic) {
    case kHelpOptions: return "user-guide/options.md";
    case kHelpMatrixFiles: return "user-guide/matrix-files.md";
    // Any topic without its own case, kHelpContents included, opens the contents page.
    default: return "user-guide/index.md";
  }
}

// Each number here either has a case above or is kHelpContents, so every topic passed to the help
// opens a page.
std::vector<int> HelpTopicsInUse() { return {kHelpContents, kHelpMatrixFiles, kHelpOptions}; }

}  // namespace ox
