#pragma once
// Stateless file services shared by the windows: the file name dialog, path splitting,
// the matrix file drop-down list and its look-up. Text to number is ox::ToNumber
// (numerics/numtext.h).
#include <cstdint>
#include <string>
#include <vector>

#include "numerics/numtext.h"

namespace ox {

inline constexpr const char* kCoolingSystemFilter = "COOLING SYSTEM files (*.CSY)|*.csy|All files (*)|*";
inline constexpr const char* kMatrixFilter = "MATRIX files (*.VKQ)|*.vkq";

// Asks the user for a file name, starting in Options().DataPath and proposing fileName.
// actionWord, in any letter case: "OPEN" or "IMPORT" show an open dialog, "SAVE",
// "SAVE AS" or "EXPORT" a save dialog; any other word shows nothing and returns false.
// On a choice fileName becomes the chosen full path and the result is true when it is
// not empty. Cancelling returns false and leaves fileName alone; a failing dialog is
// reported in a message box and returns false.
bool FileNameDialog(const std::string& actionWord, const std::string& filter, std::string& fileName);

// Splits a path at its last separator ('\' or '/') and the last full stop of the file
// part: "C:\work\engine.csy" gives folder "C:\work\", name "engine", extension "csy".
// An empty path sets only name (to ""). Without a separator folder is left as it was;
// without a full stop extension is left as it was.
void SplitPath(const std::string& path, std::string& folder, std::string& name, std::string& extension);

// Replaces entries by " none" followed by the names (without their last four
// characters, the dot and extension) of the files in folder matching pattern ('*' and
// '?' wildcards, letter case ignored), sorted by name; selected becomes 0 (" none").
// A missing or unreadable folder gives just " none".
void FillFileList(const std::string& folder, std::vector<std::string>& entries, int& selected,
                  const std::string& pattern);

// Position of the first entry that contains text, or 0 when none does.
int16_t FindListEntry(const std::vector<std::string>& entries, const std::string& text);

// Wildcard match ('*' any run, '?' any one character) without regard to ASCII letter case.
bool MatchesPattern(const std::string& name, const std::string& pattern);

}  // namespace ox
