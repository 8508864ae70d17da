#pragma once
// What kind of keyed data file a file is, so that neither a cooling system nor a matrix
// data file is ever read as, or replaced by, the other kind.
#include <string>

namespace ox {

class CDataFile;

enum class FileKind {
  CoolingSystem,  // a "SYSTEM" block naming at least one item
  MatrixData,     // "FILEVERSION" "MATRIX ..." or the matrix tables
  Other,          // a keyed data file of neither kind
};

FileKind KindOfFile(const CDataFile& store);

// The file's name without its folder, as the messages below show it.
std::string FileDisplayName(const std::string& fileName);

// "water-radiator.vkq is a matrix data file, not a cooling system file. Open it with
// Tools > Matrix Data Editor." or "notes.json is not a cooling system file."
std::string NotACoolingSystemMessage(const std::string& fileName, FileKind kind);
// "race-car.csy is a cooling system file, not a matrix data file."
std::string NotAMatrixDataMessage(const std::string& fileName);
// "X is not a cooling system file. Replace it?"
std::string ReplaceOtherFileQuestion(const std::string& fileName);

// For the save commands: true when fileName names an existing file that is not a
// cooling system file (a matrix file, another keyed data file, or a file that is no
// keyed data file at all). A file that cannot be examined (no permission, a fault on
// the disk) counts as not foreign: the save itself then reports what is wrong.
bool IsOtherKindOfFile(const std::string& fileName);

}  // namespace ox
