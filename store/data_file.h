#pragma once
// Keyed data file store: named values and tables kept in memory, saved to and loaded
// from a file. Cooling system files (.csy) and matrix data files (.vkq) are such files.
// A store object lives for one read or one write of one object.
//
// On disk (format version 1): UTF-8 JSON
//   {"format": "keyed-data-file", "version": 1, "values": {"KEY": value, ...}}
// with keys in the order they were first set. Saving is atomic: a temporary file in the
// target's folder is written, flushed and renamed over the target.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "numerics/checked.h"

namespace ox {

class CDataFile {
 public:
  // A stored value: text, Boolean, integer (16/32-bit on the way in), 64-bit float, table.
  using Value = std::variant<std::string, bool, int64_t, double, Table2D>;

  CDataFile();
  ~CDataFile();

  // Called once on a fresh store. A non-empty version is saved under "FILEVERSION".
  void InitialiseStore(const std::string& fileVersion, const std::vector<std::string>& headerLines = {});

  void SetValue(const std::string& key, const std::string& text);
  void SetValue(const std::string& key, const char* text);
  void SetValue(const std::string& key, double number);
  void SetValue(const std::string& key, int16_t number);
  void SetValue(const std::string& key, int32_t number);
  void SetValue(const std::string& key, bool flag);
  void SetArray(const std::string& key, const Table2D& table);

  // Makes every key of the file readable. Throws OxError (source "CDataFile.LoadFile")
  // naming the file and the fault for a missing, unreadable or malformed file.
  void LoadFile(const std::string& fileName, const std::string& unused = "");

  // append false: creates or replaces the file with the store's keys.
  // append true: adds the store's keys to the existing file (creating it when absent);
  // a key already in the file keeps its place and takes the new value.
  // Throws OxError (source "CDataFile.SaveFile"); the previous file is then untouched.
  void SaveFile(const std::string& fileName, bool append);

  // The stored number (a text that reads as a number counts). Absent key: the default,
  // or 0 without one. A value that is no number raises a type mismatch.
  double GetNumber(const std::string& key, std::optional<double> defaultValue = std::nullopt) const;
  // The stored value as text: numbers in the general number format, Booleans
  // "True"/"False". Absent key: the default, or "" without one.
  std::string GetText(const std::string& key, std::optional<std::string> defaultValue = std::nullopt) const;
  // The stored table; an empty table when the key is absent or holds no table.
  Table2D GetArray(const std::string& key) const;

  bool HasKey(const std::string& key) const;
  // Keys in file order (for tests and tools).
  std::vector<std::string> Keys() const;

  // Largest file the store reads.
  static constexpr std::uintmax_t kMaxFileBytes = 64u * 1024u * 1024u;

 private:
  struct Impl;
  Impl* impl_;
  CDataFile(const CDataFile&) = delete;
  CDataFile& operator=(const CDataFile&) = delete;
};

// Boolean reading of a stored text: "True"/"False" in any letter case, or a number
// (non-zero is True). Anything else raises a type mismatch.
bool TextToBool(const std::string& text);

}  // namespace ox
