#pragma once
// The help: pages of the user guide (docs/user-guide/, built into the program) and the
// topic numbers the windows open it at.
#include <string>
#include <vector>

namespace ox {

inline constexpr int kHelpContents = 0;
inline constexpr int kHelpMatrixFiles = 24;  // the matrix data editor
inline constexpr int kHelpOptions = 35;      // the Options dialog

struct HelpPage {
  std::string file;   // under docs/, e.g. "user-guide/options.md"
  std::string title;  // as the contents list shows it
};

// Every page in reading order; the first is the contents.
const std::vector<HelpPage>& HelpPages();
// The page a topic opens (the contents for a topic without a page of its own).
std::string HelpPageForTopic(int topic);
// Every topic number the program passes to the help.
std::vector<int> HelpTopicsInUse();

}  // namespace ox
