#pragma once
// Matrix data files (.vkq): a heat transfer table over two flows ("HTData") and a
// pressure drop coefficient table over face velocity ("PDData").
#include <string>

#include "numerics/checked.h"

namespace ox {

inline constexpr const char* kMatrixFileVersion = "MATRIX 1.0";

// Loads a matrix file. heatTransfer gets "HTData" as stored; when the file has
// "PDData" rows, coefficients gets them in rows 1..R (row 0 empty) and pressure gets
// (velocity, 0.5 x 1.225 x v^2 x coefficient) in rows 1..R; without "PDData" those two
// are left as they were. A row whose pressure drop is too large to calculate with fails the
// load with a reason naming the key "PDData", the row, the velocity and the coefficient. On failure shows "Error loading <file> file" with the reason
// and returns false; the outputs keep what was assigned before the failure. A cooling
// system file is refused with "<name> is a cooling system file, not a matrix data file."
bool LoadMatrixFile(const std::string& fileName, Table2D& heatTransfer, Table2D& pressure, Table2D& coefficients);

// While one lives, each matrix file is parsed once: the tables of a successful load are
// kept and given to every later load of the same file name, on any thread, instead of
// reading the file again (a failed load is tried, and told, each time). A study copies
// the document for each of its variants, and every copy loads its matrix files; they do
// not change while it runs. Scopes may overlap: the tables are kept until the last ends.
class MatrixFileShare {
 public:
  MatrixFileShare();
  ~MatrixFileShare();
  MatrixFileShare(const MatrixFileShare&) = delete;
  MatrixFileShare& operator=(const MatrixFileShare&) = delete;
  // How many loads the scopes now living took from kept tables (for the tests).
  static long SharedLoads();
};

// The pressure drop of the matrix at a face velocity (m/s) with a pressure drop coefficient,
// Pa: 0.5 x 1.225 x v^2 x coefficient. Not finite when the numbers are too large for it.
double MatrixPressureDrop(double velocity, double coefficient);

// True when an element's matrix file name selects no file: empty, or the editors'
// " none" entry (any name containing "none"). Such a name is stored as it is, but no
// file is loaded for it: the element's tables become empty and nothing is reported, so
// only the validation ("No ... file is selected") speaks of it.
bool NoMatrixSelected(const std::string& name);

// The path of a matrix file named by an element: DataPath, a separator, the name and
// ".vkq". Where that exact file is missing, a file in the folder whose name matches
// without regard to letter case is used.
std::string MatrixFilePath(const std::string& name);

}  // namespace ox
