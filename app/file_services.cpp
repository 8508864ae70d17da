/*
 * Stateless helpers the windows use around files: asking for a file name, splitting a path, and
 * filling a drop-down list with a folder's matching files. FillFileList filters directory entries
 * through MatchesPattern and sorts them. FindListEntry then finds a position in that same list,
 * where 0 is the leading " none" entry. A failing dialog is shown in a message box, not passed on
 * to the caller.
 */
#include "app/file_services.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>

#include "numerics/checked.h"
#include "numerics/error.h"
#include "numerics/platform.h"

namespace ox {
namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

char Fold(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

void ReportDialogError(const std::string& description) {
  Platform().MessageBox("There was an error getting filename to open.\r\n\r\nError was: " + description,
                        MsgIcon::Exclamation);
}

}  // namespace

bool FileNameDialog(const std::string& actionWord, const std::string& filter, std::string& fileName) {
  const std::string word = Upper(actionWord);
  FileDialogMode mode;
  std::string title;
  // Compared upper-cased, so "Save as" and "save as" choose the same dialog.
  if (word == "OPEN" || word == "IMPORT") {
    mode = FileDialogMode::Open;
    title = actionWord == "import" ? "Import" : "Open";
  } else if (word == "SAVE" || word == "SAVE AS" || word == "EXPORT") {
    mode = FileDialogMode::Save;
    title = word == "EXPORT" ? "Export" : word == "SAVE" ? "Save" : "Save As";
  } else {
    return false;
  }

  std::optional<std::string> chosen;
  try {
    // OxError is caught first for its Description. Anything else is caught by its what(), so a
    // failing dialog never throws out of here.
    chosen = Platform().FileDialog(mode, title, filter, Options().DataPath, fileName);
  } catch (const OxError& e) {
    ReportDialogError(e.Description());
    return false;
  } catch (const std::exception& e) {
    ReportDialogError(e.what());
    return false;
  }
  if (!chosen) return false;  // cancelled: nothing to say
  fileName = *chosen;
  // A choice that is an empty path counts as none, though fileName has already been overwritten.
  return !fileName.empty();
}

void SplitPath(const std::string& path, std::string& folder, std::string& name, std::string& extension) {
  if (path.empty()) {
    name.clear();
    return;
  }
  std::string filePart = path;
  const auto lastSep = std::find_if(path.rbegin(), path.rend(), IsSeparator);
  if (lastSep != path.rend()) {
    // rend() - lastSep counts from the start up to one past the separator. Example: in
    // "C:\w\e.csy" the last '\' is at index 4, cut is 5, so folder is "C:\w\" and filePart is
    // "e.csy".
    const auto cut = static_cast<std::size_t>(path.rend() - lastSep);  // one past the separator
    folder = path.substr(0, cut);
    filePart = path.substr(cut);
  }
  // Searched in the file part only, so a dot in a folder name never starts the extension.
  // "a.b.csy" gives name "a.b" and extension "csy".
  const auto dot = filePart.rfind('.');
  if (dot != std::string::npos) {
    extension = filePart.substr(dot + 1);
    name = filePart.substr(0, dot);
  } else {
    name = filePart;
  }
}

bool MatchesPattern(const std::string& name, const std::string& pattern) {
  // Iterative wildcard match with single-star backtracking: linear in practice and
  // never recursive, whatever the pattern.
  std::size_t n = 0, p = 0;
  // starP and starN hold the last '*' and the name position it was tried from. On a mismatch the
  // star takes one more character and matching restarts after it. Example: "abxd" against "a*d":
  // 'b' and 'x' fail against 'd' and are taken by the star, then 'd' matches and p reaches the
  // end.
  std::size_t starP = std::string::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Fold(pattern[p]) == Fold(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

void FillFileList(const std::string& folder, std::vector<std::string>& entries, int& selected,
                  const std::string& pattern) {
  // " none" always stays first, so index 0 means no file. This fits selected = 0 and
  // FindListEntry's not-found result.
  entries.assign(1, " none");
  selected = 0;
  if (folder.empty()) return;

  std::vector<std::string> names;
  std::error_code ec;
  // The error_code forms never throw: a folder that cannot be read, or a failing step, just ends
  // the loop with the names gathered so far.
  std::filesystem::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code typeEc;
    // typeEc is not looked at: an entry whose type cannot be read is skipped like a folder.
    if (!it->is_regular_file(typeEc)) continue;
    const std::string fileName = it->path().filename().string();
    // A name of four characters or fewer would leave nothing once the extension is cut.
    if (fileName.size() <= 4 || !MatchesPattern(fileName, pattern)) continue;
    // Cutting four characters assumes a dot and a three-letter extension, as in the "*.vkq" matrix
    // filter.
    names.push_back(fileName.substr(0, fileName.size() - 4));
  }
  // Directory order is arbitrary on most file systems; the list is read by people.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    // Case-folded order comes first, so "alpha" sorts before "Beta". Names equal when folded, such
    // as "ABC" and "abc", fall back to byte order, so the order is fixed.
    const bool lessFolded = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                         [](char x, char y) { return Fold(x) < Fold(y); });
    const bool greaterFolded = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                                            [](char x, char y) { return Fold(x) < Fold(y); });
    if (lessFolded != greaterFolded) return lessFolded;
    return a < b;
  });
  entries.insert(entries.end(), names.begin(), names.end());
}

int16_t FindListEntry(const std::vector<std::string>& entries, const std::string& text) {
  // Matches text anywhere in an entry, so the first entry that merely contains it wins.
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].find(text) != std::string::npos) return ToInt16(static_cast<double>(i));
  return 0;
}

}  // namespace ox
