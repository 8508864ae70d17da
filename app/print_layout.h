#pragma once
// What a printed report is made of, before any of it meets a printer: the lines of the
// page header, of the table, of the specific heats and of the input data listing, and
// the rule by which whole lines are spread over pages. Positions are in twips (1/1440
// inch) from the left margin; fonts in points.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ox {

// How a table value is set: upright, in italics (it rests on matrix data taken beyond
// the measured range), or struck through (the loop found no solution there).
enum class CellStyle : uint8_t { Plain, Italic, Struck };

// One piece of text at a horizontal position of its printed line. A tab in the text
// moves on to the next tab stop.
struct PrintCell {
  double x = 0;
  std::string text;
  CellStyle style = CellStyle::Plain;
};

// One printed line: its cells in one font; no cells is an empty line of that font's
// height. A rule is a horizontal line at the current height, taking no room itself.
struct PrintLine {
  std::vector<PrintCell> cells;
  double points = 8;
  bool bold = false;
  bool rule = false;
};

// The items of a report, in the order they are printed.
enum class PrintItem { System = 1, Range = 2, Table = 3, Data = 4 };

struct PrintChoice {
  bool system = true, range = true, table = true, data = true;
  bool Any() const { return system || range || table || data; }
  bool Has(PrintItem item) const;
  // The ticked items in print order.
  std::vector<PrintItem> Items() const;
};

inline constexpr const char* kPrintSection = "Print";
// Settings keys of the items, by PrintItem value - 1.
inline constexpr const char* kPrintKeys[4] = {"System", "Range", "Table", "Data"};

// The stored choice (section "Print"); an absent key counts as ticked, a stored "0" (or
// anything that is no number other than 0) as not ticked. A choice with nothing ticked
// (only a hand-edited settings file has one) prints the system drawing.
PrintChoice ReadPrintChoice();
void SavePrintChoice(const PrintChoice& choice);

inline constexpr double kTwipsPerInch = 1440;
// The printed page's margins inside the printable area.
inline constexpr double kPrintLeftMargin = 800;
inline constexpr double kPrintTopMargin = 400;
inline constexpr double kPrintRightMargin = 400;
inline constexpr double kPrintBottomMargin = 400;
// Distance of the table's cells along a printed line, and of tab stops.
inline constexpr double kTableCellTwips = 1000;
inline constexpr double kTabTwips = 720;

// The product name and version as the report's first line: "Oxtavel 2.3.0".
std::string ProductLine();
// The file-name part of a path ("" for an untitled document).
std::string PrintedFileName(const std::string& currentFileName);
// The page header: product line (Arial 10 point bold), two empty lines, "File name: ",
// the environment's description, "Printed on DATE at TIME", the rule and four empty
// lines (8 point).
std::vector<PrintLine> HeaderLines(const std::string& fileName, const std::string& description,
                                   const std::string& date, const std::string& time);
// One printed line per table column (text[row][col]): cell r of line c at (r + 0.5) x
// pitch twips, set in styles[row][col] where styles is given. When any cell is set in
// italics or struck through, an empty line and a note saying what the marks mean follow.
std::vector<PrintLine> TableLines(const std::vector<std::vector<std::string>>& text,
                                  double pitch = kTableCellTwips,
                                  const std::vector<std::vector<CellStyle>>* styles = nullptr);
// The note on the marks a table's cells carry ("Italics: ..."), after an empty line; no
// lines when no cell is marked.
std::vector<PrintLine> TableNoteLines(const std::vector<std::vector<CellStyle>>* styles);

// One page's piece of a table too large for a page: its value rows [firstRow, endRow) and
// value columns [firstCol, endCol), counted in the whole table. The heading rows and
// columns print with every piece.
struct TablePart {
  int firstRow = 0, endRow = 0, firstCol = 0, endCol = 0;
};
// A table of rows x cols cells, the first fixedRows rows and fixedCols columns headings,
// in pieces of at most colsPerPage value columns and rowsPerPage value rows (at least one
// each): down the rows first, then across. A table without value cells is one piece.
std::vector<TablePart> SplitTable(int rows, int cols, int fixedRows, int fixedCols, int colsPerPage, int rowsPerPage);
// The lines of one piece, oriented as on screen: one printed line per table row, the
// heading rows first; the k-th cell of a line (heading columns first) at (k + 0.5) x pitch,
// set in styles[row][col] where styles is given.
std::vector<PrintLine> TablePartLines(const std::vector<std::vector<std::string>>& text, int fixedRows, int fixedCols,
                                      const TablePart& part, double pitch,
                                      const std::vector<std::vector<CellStyle>>* styles = nullptr);
// "Page 2 of 5".
std::string PageNumberText(int page, int pages);
inline constexpr const char* kItalicNote = "Italics: outside matrix data (extrapolated).";
inline constexpr const char* kStruckNote = "Struck through: no solution.";
// The distance of the table's cells: 1000 twips, or more where the widest cell (a long
// channel name) would otherwise run into its neighbour.
double TablePitch(double widestCell);
inline constexpr double kCellGapTwips = 80;
// "Specific heat capacities:" and the air, oil and water values, then an empty line.
std::vector<PrintLine> SpecificHeatLines(double cpAir, double cpOil, double cpWater);
// A listing split at its line breaks (CR LF, LF or CR); the break ending the text
// does not add an empty line.
std::vector<PrintLine> TextLines(const std::string& text, double points = 8);

// A line whose cells run past `width` continues on further lines: cells that do not fit
// move down a line, to the positions from the line's second cell on (whole cells are
// never cut). cellWidths[i] is the printed width of cells[i]. Returns the cells of
// each printed line.
std::vector<std::vector<PrintCell>> WrapCells(const std::vector<PrintCell>& cells,
                                              const std::vector<double>& cellWidths, double width);

// A text too wide for `width` broken into lines at blanks (a word wider than a line at
// characters); continuation lines keep the text's leading tabs and add one, so a
// wrapped value stands indented under its name. `measure` gives a text's printed width.
std::vector<std::string> WrapText(const std::string& text, double width,
                                  const std::function<double(const std::string&)>& measure);

// Spreads blocks of the given heights over pages: a block starts a new page when it
// would run past the bottom, unless it is the first thing on its page (a block taller
// than a page stays whole, on a page of its own). firstRoom is the room left on the
// current page, pageRoom that of every new page. Returns the page (0 = current) of
// each block.
std::vector<int> Paginate(const std::vector<double>& heights, double firstRoom, double pageRoom);

// The table as comma-separated values: one record per table row, RFC 4180 quoting,
// CR LF line ends.
std::string CsvText(const std::vector<std::vector<std::string>>& text);

}  // namespace ox
