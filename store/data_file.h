#pragma once
// Keyed data file store: named values and tables kept in memory, saved to and loaded
// from a file. Cooling system files (.csy) and matrix data files (.vkq) are such files.
// A store object lives for one read or one write of one object.
//
// On disk (format version 1): UTF-8 JSON, pretty-printed, one key per line
//   {
//     "format": "keyed-data-file",
//     "version": 1,
//     "values": {
//       "FILEVERSION": "MATRIX 1.0",
//       "Environment:AIR SPEED MAX": 40.0,
//       "Water Circuit:COOLANT TYPE": 1,
//       "Water Circuit:Engine Block 1:IS ENGINE": true,
//       "HTData": [
//         [0.0, 0.5, 1.0],
//         [5.0, 1.2, 1.5]
//       ]
//     }
//   }
// with keys in the order they were first set. A JSON string is a text, true/false a
// Boolean, a number without fraction or exponent an integer, any other number a 64-bit
// float (written so that it reads back bit for bit, always with a "." or an exponent), and
// an array of equally long arrays of numbers a table, row index first. Non-empty header
// lines go into an optional top-level "header" array of strings.
//
// Saving goes through WriteFileAtomically (store/atomic_write.h): a temporary file in the
// target's folder is written, synced and renamed over the target, so a failed save leaves
// the previous file as it was; a symbolic link is followed, a pipe or device written into,
// a folder refused.
// docs/file-formats.md describes the format for users.
#include <cstdint>
#include <memory>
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

  // Called once on a fresh store. A non-empty version is saved under "FILEVERSION";
  // non-empty header lines are saved in the file's "header" array.
  void InitialiseStore(const std::string& fileVersion, const std::vector<std::string>& headerLines = {});

  // A key set again keeps its place and takes the new value.
  void SetValue(const std::string& key, const std::string& text);
  void SetValue(const std::string& key, const char* text);
  void SetValue(const std::string& key, double number);
  void SetValue(const std::string& key, int16_t number);
  void SetValue(const std::string& key, int32_t number);
  void SetValue(const std::string& key, bool flag);
  void SetArray(const std::string& key, const Table2D& table);

  // Replaces the store's contents with every key of the file (keys set before, including
  // "FILEVERSION" from InitialiseStore, are dropped, so a file without a version never
  // appears to carry one). Throws OxError with source "CDataFile.LoadFile" and a
  // description naming the file and the fault:
  //   err::FileNotFound  the file does not exist (or no name was given)
  //   err::FileIo        a folder or other non-regular file, or the file cannot be read
  //   err::BadFileFormat not JSON, not a keyed data file, another format or a newer
  //                      version, a ragged table, a value of a kind the store does not
  //                      hold (null, object, array of non-arrays), a non-finite number,
  //                      a key given twice, or a file larger than kMaxFileBytes.
  // On any error the store's previous contents are left unchanged.
  void LoadFile(const std::string& fileName, const std::string& unused = "");

  // append false: creates or replaces the file with the store's keys.
  // append true: adds the store's keys to the existing file (creating it when absent);
  // a key already in the file keeps its place and takes the new value, new keys go at the
  // end. A store may be saved again with append true after more keys were set.
  // Throws OxError (source "CDataFile.SaveFile", description naming the file and the fault)
  // when the temporary file cannot be created, written or renamed, when a value is not a
  // finite number (err::Overflow), or when the file to append to cannot be read or is not
  // a keyed data file (the number LoadFile would give). The previous file is then left
  // byte for byte as it was and no temporary file remains.
  // Text that is not valid UTF-8 is saved with each invalid byte replaced by U+FFFD.
  void SaveFile(const std::string& fileName, bool append);

  // The stored number (a text that reads as a number counts). Absent key: the default,
  // or 0 without one. A value that is no number (Boolean, table, other text) raises a type
  // mismatch (err::TypeMismatch, "Type mismatch: key "K" of FILE holds ..., not a number").
  double GetNumber(const std::string& key, std::optional<double> defaultValue = std::nullopt) const;
  // GetNumber rounded half to even into a 16- or 32-bit integer; a number out of that
  // range raises err::Overflow with a description naming the key, the file and the range.
  int16_t GetInt16(const std::string& key) const;
  int32_t GetInt32(const std::string& key) const;
  // The stored Boolean: true/false, a text TextToBool reads, or a number (non-zero is
  // true). An absent key or any other value raises a type mismatch naming key and file.
  bool GetBoolean(const std::string& key) const;
  // The stored value as text: numbers in the general number format, Booleans
  // "True"/"False". Absent key: the default, or "" without one. A table raises a type
  // mismatch naming the key and the file.
  std::string GetText(const std::string& key, std::optional<std::string> defaultValue = std::nullopt) const;
  // The file the store was last loaded from ("" for a store that was not loaded).
  const std::string& FileName() const;
  // The stored table; an empty table when the key is absent or holds no table.
  Table2D GetArray(const std::string& key) const;
  // The stored value as it is held; nullopt when the key is absent.
  std::optional<Value> GetValue(const std::string& key) const;

  bool HasKey(const std::string& key) const;
  // Keys in file order (for tests and tools).
  std::vector<std::string> Keys() const;

  // One parse of a file for many readers. While a ReadOnce for a file name is alive,
  // every LoadFile of that same name takes the contents parsed when the scope began (or
  // the error that parse gave) instead of reading the file again, so a document whose
  // items, elements and channels each load the file is parsed once, not once per block.
  // Scopes nest; the innermost one for a name answers. Single-threaded, like the store.
  class ReadOnce {
   public:
    explicit ReadOnce(const std::string& fileName);
    ~ReadOnce();
    ReadOnce(const ReadOnce&) = delete;
    ReadOnce& operator=(const ReadOnce&) = delete;

   private:
    friend class CDataFile;
    struct Parsed;
    std::string fileName_;
    std::shared_ptr<const Parsed> parsed_;
    ReadOnce* outer_;
  };

  // One write of a file for many writers. While a WriteOnce for a file name is alive,
  // every SaveFile to that same name is gathered in memory (an append adds its keys to
  // what was saved before, a save without append replaces it) instead of reading the
  // file back and writing it whole again; Commit writes the result once. A document whose
  // items, elements and channels each append their block is so written in time linear in
  // its size. Without Commit nothing is written. Each SaveFile still counts for
  // InjectSaveFailureForTesting. Scopes nest; the innermost one for a name gathers.
  // Single-threaded, like the store.
  class WriteOnce {
   public:
    explicit WriteOnce(const std::string& fileName);
    ~WriteOnce();
    WriteOnce(const WriteOnce&) = delete;
    WriteOnce& operator=(const WriteOnce&) = delete;
    // Writes what was gathered (nothing when no SaveFile came); errors as SaveFile's.
    void Commit();

   private:
    friend class CDataFile;
    struct Gathered;
    std::string fileName_;
    std::unique_ptr<Gathered> gathered_;
    WriteOnce* outer_;
  };

  // Largest file the store reads.
  static constexpr std::uintmax_t kMaxFileBytes = 64u * 1024u * 1024u;

  // Test hook: makes a later SaveFile fail the way a full disk would, so tests can check
  // that a failed save leaves the previous file intact (running as root, a read-only
  // folder does not stop a save).
  //   InjectSaveFailureForTesting(0)   the next SaveFile that gets as far as writing fails
  //   InjectSaveFailureForTesting(n)   n such saves succeed, the one after fails
  //   InjectSaveFailureForTesting(-1)  off (the default)
  // The failing save writes part of its temporary file, then throws OxError (source
  // "CDataFile.SaveFile", number err::FileIo, description naming the file) through the real
  // clean-up path: the temporary file is removed and the target is not touched. The hook
  // fires once and then switches itself off; a test that arms it and may not reach a save
  // should switch it off again itself (it is process-wide).
  static void InjectSaveFailureForTesting(int successfulSavesBeforeFailure);
  // Test hook: how many times a file was read and parsed since the program started.
  static long long FilesParsedForTesting();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  CDataFile(const CDataFile&) = delete;
  CDataFile& operator=(const CDataFile&) = delete;
};

// Boolean reading of a stored text: "True"/"False" in any letter case (surrounding blanks
// ignored), or a number (non-zero is True). Anything else raises a type mismatch.
bool TextToBool(const std::string& text);

}  // namespace ox
