/*
 * Tells cooling system files apart from matrix data files and other keyed data files by the keys
 * they hold, and builds messages that name a file without its folder. The save commands use
 * IsOtherKindOfFile, which loads the file and applies KindOfFile, to decide whether a save would
 * replace a file of another kind.
 */
#include "model/file_kind.h"

#include <filesystem>
#include <system_error>

#include "numerics/error.h"
#include "store/data_file.h"

namespace ox {

FileKind KindOfFile(const CDataFile& store) {
  // Tested first, so a file with both a system block and matrix tables counts as a cooling system.
  if (store.HasKey("SYSTEM:ELEMENT NAME 1")) return FileKind::CoolingSystem;
  if (store.HasKey("HTData") || store.HasKey("PDData")) return FileKind::MatrixData;
  if (store.HasKey("FILEVERSION")) {
    try {
      // A version text that starts with MATRIX marks a matrix file. A version that cannot be read
      // as text leaves the file as Other.
      if (store.GetText("FILEVERSION").rfind("MATRIX", 0) == 0) return FileKind::MatrixData;
    } catch (const OxError&) {
    }
  }
  return FileKind::Other;
}

std::string FileDisplayName(const std::string& fileName) {
  const std::string name = std::filesystem::path(fileName).filename().string();
  // A path that ends in a separator has an empty file name, so the whole string is shown instead.
  return name.empty() ? fileName : name;
}

std::string NotACoolingSystemMessage(const std::string& fileName, FileKind kind) {
  const std::string name = FileDisplayName(fileName);
  if (kind == FileKind::MatrixData)
    return name + " is a matrix data file, not a cooling system file. Open it with Tools > Matrix Data Editor.";
  return name + " is not a cooling system file.";
}

std::string NotAMatrixDataMessage(const std::string& fileName) {
  return FileDisplayName(fileName) + " is a cooling system file, not a matrix data file.";
}

std::string ReplaceOtherFileQuestion(const std::string& fileName) {
  return FileDisplayName(fileName) + " is not a cooling system file. Replace it?";
}

bool IsOtherKindOfFile(const std::string& fileName) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status st = fs::status(fileName, ec);
  // A missing file, a folder or a path whose status fails is not foreign, so the save goes ahead.
  if (ec || st.type() != fs::file_type::regular) return false;
  CDataFile store;
  try {
    store.LoadFile(fileName);
  } catch (const OxError& e) {
    // Only a file that was read and is no keyed data file is foreign; a file that could
    // not be read at all is left to the save to report.
    return e.Number() == err::BadFileFormat;
  }
  return KindOfFile(store) != FileKind::CoolingSystem;
}

}  // namespace ox
