#pragma once
// The rules of the matrix data editor, free of widgets: the two grids as texts, the
// grid-size questions, the typing rules, the checks before saving, reading and writing
// .vkq files, spreadsheet paste and the CSV exchange layout. The editor window only moves
// text between these and its widgets.
#include <optional>
#include <string>
#include <vector>

#include "numerics/checked.h"

namespace ox {

// The texts the editor shows.
inline constexpr const char* kMatrixSizeMustBePositive = "Both grid sizes must be greater than 0";
inline constexpr const char* kMatrixSizeResetQuestion = "Changing grid size will reset all data. Proceed anyway?";
inline constexpr const char* kMatrixEditorSection = "EditMatrixFile";
inline constexpr int kMatrixDefaultRows = 5;
inline constexpr int kMatrixDefaultCols = 3;
// Largest number of primary or secondary flow values: supplier sheets hold tens, and a
// mistyped size must not build a grid of millions of cells.
inline constexpr int kMatrixMaxSize = 500;

// A rectangle of cell texts, rows first.
class TextGrid {
 public:
  TextGrid() = default;
  TextGrid(int rows, int cols) { Resize(rows, cols); }
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  // Cells outside the old size come in empty; cells inside it keep their text.
  void Resize(int rows, int cols);
  void Clear();
  const std::string& At(int row, int col) const;
  std::string& At(int row, int col);
  bool operator==(const TextGrid&) const = default;

 private:
  int rows_ = 0, cols_ = 0;
  std::vector<std::string> cells_;
};

// The editor's two grids. R primary flow values (rows), C secondary flow values.
// heatTransfer: R + 1 rows by C + 1 columns, row 0 the secondary flows, column 0 the
// primary flows, (0, 0) unused. pressureDrop: R rows by 2 columns (flow, coefficient),
// or as many rows as the pressure drop table of the file opened holds.
struct MatrixGrids {
  int rows = 0, cols = 0;
  TextGrid heatTransfer, pressureDrop;

  // Empty grids of R x C values.
  static MatrixGrids Empty(int rows, int cols);
  // Grows or shrinks both grids to R x C values, keeping the texts that still fit; a
  // pressure drop grid longer than R rows keeps its rows.
  void Resize(int rows, int cols);
  bool operator==(const MatrixGrids&) const = default;
};

// What applying the size boxes' texts leads to.
struct GridSizeStep {
  enum Kind {
    Unchanged,  // both sizes as they are: nothing happens
    Refused,    // message shown, sizes stay
    Ask,        // grids exist: ask kMatrixSizeResetQuestion, then rebuild on Yes
    Rebuild     // no grids yet: rebuild at once
  } kind = Unchanged;
  std::string message;     // for Refused
  int rows = 0, cols = 0;  // the sizes to rebuild at (Ask, Rebuild)
};
// Current sizes 0 mean no grids exist yet. The texts are read tolerantly (no number is 0).
GridSizeStep ApplyGridSize(int currentRows, int currentCols, const std::string& rowsText,
                           const std::string& colsText);

// Typing into a grid cell.
enum class GridKey { Character, Backspace, Enter, Other };
struct TypingStep {
  bool changed = false;  // the cell takes `text`
  std::string text;
  bool moveDown = false;  // the current cell moves to `nextRow` in the same column
  int nextRow = 0;
};
// key: the kind of key; ch the character typed (for Character). The characters
// , - . / : ; and 0-9 are appended, Backspace clears, Enter moves down (from the last
// row back to row 0); everything else is ignored. A locked cell takes only Enter.
TypingStep TypeInCell(const std::string& text, GridKey key, char ch, int row, int rowCount, bool locked);

// The report of the checks before saving (pressure drop block, then heat transfer
// block, then the primary flow ranges when they differ), empty when every value reads as
// a number greater than 0, every pressure drop row gives a pressure drop that can be
// calculated with, and both tables span the same primary flows.
std::string ValidateMatrixGrids(const MatrixGrids& grids);
// Where the primary flow values of the two tables (the face velocities of a radiator)
// start or end apart, so that the lookups clamp one table where they do not clamp the
// other: the sentence saying so; "" when they agree or a table has no values.
std::string PrimaryRangeMismatch(const MatrixGrids& grids);

// The tables a save writes: "HTData" rows 0..R, columns 0..C; "PDData" every row of the
// pressure drop grid, columns 0 and 1. Cell texts are read tolerantly (no number is 0).
Table2D HeatTransferTable(const MatrixGrids& grids);
Table2D PressureDropTable(const MatrixGrids& grids);

// A number as a grid shows it: the general number format, or where that would lose
// digits (more than 15 significant), the shortest text that reads back exactly.
std::string GridText(double value);

// A matrix data file as the editor reads it.
struct MatrixFileContent {
  std::string version;      // "FILEVERSION"
  std::string description;  // "DESCRIPTION"
  std::optional<Table2D> heatTransfer, pressureDrop;
};
// Reads a .vkq file. Throws OxError (source "frmEditMatrixFile.Open") when the file
// cannot be read, is a cooling system file ("<name> is a cooling system file, not a
// matrix data file."), or holds a table too large for the editor.
MatrixFileContent ReadMatrixContent(const std::string& fileName);
// The grids for a file's content: a table that is missing follows the other's row count
// (a heat transfer table made so has one secondary flow column); a size of 0 becomes 2;
// every loaded cell as GridText, the corner excepted.
MatrixGrids GridsFromContent(const MatrixFileContent& content);
// Writes "FILEVERSION" "MATRIX 1.0", "DESCRIPTION", "HTData" and "PDData" through the
// store's atomic save. Throws OxError when the file cannot be written (the old file is
// then left as it was).
void WriteMatrixContent(const std::string& fileName, const std::string& description, const MatrixGrids& grids);

// folder + name + ".vkq" for the name chosen in Save As (any other extension replaced).
std::string MatrixSaveName(const std::string& chosen);

// Reads a number written with a decimal point or a decimal comma ("1.5", "1,5",
// "1.234,5", "1,234.5"), as spreadsheets of any language copy them. nullopt when the
// text is no number.
std::optional<double> ReadDecimal(const std::string& text);

// A block of cells copied from a spreadsheet: lines of tab-separated cells.
using CellBlock = std::vector<std::vector<std::string>>;
// Splits clipboard text into cells (a final line break ends the block, rows padded to the
// widest); empty text gives no block. Every non-empty cell must be a number; it becomes
// its GridText. Throws OxError naming the first cell that is no number.
CellBlock ParsePastedBlock(const std::string& text);
// The selected cells as tab-separated lines, each ended by a line break.
std::string CopyBlock(const TextGrid& grid, int top, int left, int bottom, int right);

enum class MatrixTable { HeatTransfer, PressureDrop };
struct PastePlan {
  std::string refusal;  // when not empty: the reason, nothing is pasted
  bool grows = false;   // the grids must grow to rows x cols first
  int rows = 0, cols = 0;
  std::string question;  // asked when grows
};
// What pasting `block` at (row, col) of a grid needs.
PastePlan PlanPaste(const MatrixGrids& grids, MatrixTable table, int row, int col, const CellBlock& block);
// Pastes (after the grids have grown as planned). The heat transfer corner keeps its text.
void PasteInto(MatrixGrids& grids, MatrixTable table, int row, int col, const CellBlock& block);

// CSV exchange (docs/file-formats.md). Numbers are written with a decimal point in their
// shortest exact form; a cell that holds no number is written empty.
std::string FormatMatrixCsv(const std::string& description, const MatrixGrids& grids);
struct MatrixCsv {
  std::string description;
  bool hasDescription = false;
  MatrixGrids grids;
};
// Throws OxError (source "frmEditMatrixFile.ImportCsv") whose description is
// "Line N: reason" for the first fault.
MatrixCsv ParseMatrixCsv(const std::string& text);

// The curves of the preview. A point is flagged when its value is not positive or its
// abscissa is not positive or does not rise above the one before.
struct PreviewPoint {
  double x = 0, y = 0;
  bool bad = false;
};
struct PreviewCurve {
  std::string label;
  bool badLabel = false;  // the secondary flow value of this curve is not positive or does not rise
  std::vector<PreviewPoint> points;
};
struct MatrixPreview {
  std::vector<PreviewCurve> heatTransfer;  // one per secondary flow column
  PreviewCurve pressureDrop;
  int badPoints = 0;
  std::string rangeMismatch;  // PrimaryRangeMismatch
};
// Empty cells are left out; other texts are read tolerantly.
MatrixPreview PreviewOf(const MatrixGrids& grids);

}  // namespace ox
