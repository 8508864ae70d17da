#pragma once
// The recent files list of the File menu: the cooling system files most recently opened
// or saved, most recent first, kept in the settings store (section "MRU") between runs.
// This is the list itself; the main window shows it in its menu.
#include <string>
#include <vector>

namespace ox {

inline constexpr const char* kMruSection = "MRU";

class cMRUFileList {
 public:
  int MaxFileCount() const { return static_cast<int>(files_.size()); }
  int FileCount() const { return count_; }
  // The path at a 1-based position; empty for a position not in use or out of range.
  std::string File(int position) const;
  bool FileExists(int position) const { return !File(position).empty(); }

  // Puts the path at position 1. A path already listed (compared without regard to
  // letter case) moves to the top in the letter case given now; a new one drops the
  // oldest entry of a full list.
  void AddFile(const std::string& path);
  // Takes a path (compared without regard to letter case) off the list; the entries
  // below it move up. A path not listed changes nothing.
  void RemoveFile(const std::string& path);

  // Sizes the list for maxCount entries (keeping what it holds) and loads it.
  void Initialise(int maxCount);

  // The menu caption of a position: "&" + position + two blanks + the path, shortened
  // to its last whole components within 32 characters behind a leading "...".
  std::string MenuCaption(int position) const;

  // Reads "Count" and "File1".."FileN"; a stored count above the maximum keeps the
  // first entries that fit. Returns false when nothing could be read.
  bool LoadList();
  // Writes "MaxCount", "Count" and the listed paths.
  bool SaveList() const;

 private:
  std::vector<std::string> files_;  // position 1 at index 0
  int count_ = 0;
};

// The text part of MenuCaption, without the access key prefix.
std::string ShortenedPath(const std::string& path);

}  // namespace ox
