/*
 * Keeps a most-recent-first list of paths in a vector whose size is the maximum, with count_
 * marking how many leading entries are in use and every later entry left empty. AddFile and
 * RemoveFile shift entries to keep that layout. Initialise resizes the vector and then reloads
 * from the settings, so the stored list replaces what was held. SaveList and LoadList exchange the
 * maximum, the count and each used path with section "MRU". MenuCaption cuts long paths at a
 * separator so the tail fits in kCaptionTail characters.
 */
#include "app/mru_file_list.h"

#include <algorithm>
#include <cctype>

#include "app/settings.h"
#include "numerics/numtext.h"

namespace ox {
namespace {

// Paths are shown in menus where room is short: anything after a separator that fits
// in this many characters is kept whole.
constexpr std::size_t kCaptionTail = 32;

bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A count read from the settings: whole, not negative, and never a reason to fail.
int StoredCount(const std::string& text) {
  const double value = ToNumber(text);
  // The negated comparison also turns NaN into 0; the cap keeps the int cast from overflowing.
  if (!(value > 0)) return 0;
  return value > 1e6 ? 1000000 : static_cast<int>(value);
}

}  // namespace

std::string cMRUFileList::File(int position) const {
  if (position < 1 || position > MaxFileCount()) return "";
  return files_[static_cast<std::size_t>(position - 1)];
}

void cMRUFileList::AddFile(const std::string& path) {
  int p = 0;
  for (int i = 1; i <= count_; ++i) {
    if (SameTextIgnoringCase(files_[static_cast<std::size_t>(i - 1)], path)) {
      p = i;
      break;
    }
  }
  // On a full list count_ stays put, so p is the last position and the shift drops the oldest
  // entry: with 4 of 4 used, entries 1..3 move to 2..4 and the old 4th is lost.
  if (p == 0) {
    if (count_ < MaxFileCount()) ++count_;
    p = count_;
  }
  // p is 0 here only when the maximum is 0.
  if (p == 0) return;  // a list without room keeps nothing
  for (int j = p - 1; j >= 1; --j) files_[static_cast<std::size_t>(j)] = files_[static_cast<std::size_t>(j - 1)];
  files_[0] = path;
}

void cMRUFileList::RemoveFile(const std::string& path) {
  for (int i = 1; i <= count_; ++i) {
    if (!SameTextIgnoringCase(files_[static_cast<std::size_t>(i - 1)], path)) continue;
    for (int j = i; j < count_; ++j) files_[static_cast<std::size_t>(j - 1)] = files_[static_cast<std::size_t>(j)];
    // Clearing the freed slot keeps entries past count_ empty, which File and FileExists rely on.
    files_[static_cast<std::size_t>(count_ - 1)].clear();
    --count_;
    return;
  }
}

void cMRUFileList::Initialise(int maxCount) {
  if (maxCount < 0) maxCount = 0;
  if (maxCount != MaxFileCount()) {
    // Shrinking drops the entries past the new maximum, so the count is clamped with it.
    files_.resize(static_cast<std::size_t>(maxCount));
    count_ = std::min(count_, maxCount);
  }
  LoadList();
}

std::string ShortenedPath(const std::string& path) {
  const std::size_t length = path.size();
  // Remainder of a separator at index i: the characters after it.
  auto remainder = [length](std::size_t i) { return length - i - 1; };
  bool anyLong = false;
  for (std::size_t i = 0; i < length; ++i)
    if (IsSeparator(path[i]) && remainder(i) > kCaptionTail) anyLong = true;
  if (length <= kCaptionTail || !anyLong) return path;
  // The leftmost separator that fits gives the longest tail: with remainders 40, 25 and 10, the
  // cut is at 25, giving "..." plus 26 characters.
  for (std::size_t i = 0; i < length; ++i)
    if (IsSeparator(path[i]) && remainder(i) <= kCaptionTail) return "..." + path.substr(i);
  // Reached when every separator leaves more than 32 characters; anyLong guarantees one exists.
  const std::size_t first = path.find_first_of("\\/");
  return "..." + path.substr(first);
}

std::string cMRUFileList::MenuCaption(int position) const {
  return "&" + std::to_string(position) + "  " + ShortenedPath(File(position));
}

bool cMRUFileList::LoadList() {
  if (MaxFileCount() <= 0) return true;
  try {
    const int stored = StoredCount(GetSetting(kMruSection, "Count", "0"));
    count_ = std::min(stored, MaxFileCount());
    for (int i = 1; i <= MaxFileCount(); ++i)
      files_[static_cast<std::size_t>(i - 1)] =
          i <= count_ ? GetSetting(kMruSection, "File" + std::to_string(i), "") : std::string();
    return true;
  } catch (...) {
    return false;
  }
}

bool cMRUFileList::SaveList() const {
  try {
    SaveSetting(kMruSection, "MaxCount", std::to_string(MaxFileCount()));
    SaveSetting(kMruSection, "Count", std::to_string(count_));
    for (int i = 1; i <= count_; ++i) SaveSetting(kMruSection, "File" + std::to_string(i), File(i));
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace ox
