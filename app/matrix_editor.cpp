/*
 * The matrix data editor's logic, apart from any window. The heat transfer grid (row 0 secondary
 * flows, column 0 primary flows, corner unused) and the two-column pressure drop grid are held as
 * text in MatrixGrids. They become numeric tables only to check, save or preview. Files pass
 * through CDataFile via ReadMatrixContent, GridsFromContent and WriteMatrixContent. Pasted blocks
 * and CSV reach the grids through ReadDecimal and GridText, so either decimal mark is read and
 * cells always look alike. Edits go through ApplyGridSize, TypeInCell, and PlanPaste before
 * PasteInto; ValidateMatrixGrids is checked before WriteMatrixContent.
 */
#include "app/matrix_editor.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>

#include "app/file_services.h"
#include "model/matrix_file.h"
#include "numerics/error.h"
#include "numerics/numtext.h"
#include "store/data_file.h"

namespace ox {
namespace {

constexpr const char* kOpenSource = "frmEditMatrixFile.Open";
constexpr const char* kCsvSource = "frmEditMatrixFile.ImportCsv";
constexpr const char* kBreak = "\r\n";

bool Positive(const std::string& text) { return ToNumber(text) > 0; }

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Values below 1 become 2; others round to the nearest integer. ApplyGridSize refuses 0 and below
// before this, so 0.5 gives 2, 5.2 gives 5 and 5.5 gives 6.
int SizeOf(double value) { return value < 1 ? 2 : static_cast<int>(std::lround(value)); }

// Shortest text that reads back as exactly the same double, with a decimal point
// whatever the desktop's language: the CSV is for other programs.
std::string ExactText(double value) {
  char buffer[64];
  // to_chars with no format gives the shortest text that reads back exactly, always with '.', and
  // 64 characters hold any double.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string FileNameOf(const std::string& path) {
  const auto separator = path.find_last_of("/\\");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

}  // namespace

std::string GridText(double value) {
  const std::string general = FormatGeneral(value);
  // The general form is kept when it reads back to the same double, as 0.1 does. The exact form
  // below is used only when it would not.
  if (ToNumber(general) == value) return general;
  // More than 15 significant digits: the shortest exact form, so that opening and saving
  // a file without touching a cell never changes a value.
  std::string exact = ExactText(value);
  // The local separator is used so the grid shows the same mark as cells formatted by
  // FormatGeneral.
  for (char& c : exact)
    if (c == '.') c = DecimalSeparator();
  return exact;
}

// --- TextGrid ---------------------------------------------------------------------------

void TextGrid::Resize(int rows, int cols) {
  rows = std::max(rows, 0);
  cols = std::max(cols, 0);
  std::vector<std::string> cells(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
  // Moves the overlapping top-left block into the new row-major layout, using the new width for
  // the target. At still reads the old layout, since rows_ and cols_ change only after the move.
  for (int i = 0; i < std::min(rows, rows_); ++i)
    for (int j = 0; j < std::min(cols, cols_); ++j)
      cells[static_cast<std::size_t>(i) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(j)] =
          std::move(At(i, j));
  // Cells outside the old bounds start empty; cells outside the new bounds are dropped.
  cells_ = std::move(cells);
  rows_ = rows;
  cols_ = cols;
}

void TextGrid::Clear() {
  for (std::string& cell : cells_) cell.clear();
}

const std::string& TextGrid::At(int row, int col) const {
  // Each access is bounds-checked, and an index out of range raises rather than reading past the
  // cells.
  if (row < 0 || row >= rows_ || col < 0 || col >= cols_) RaiseSubscript("TextGrid.At");
  return cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_) + static_cast<std::size_t>(col)];
}

std::string& TextGrid::At(int row, int col) {
  // The non-const form reuses the const one, so both share one bounds check.
  return const_cast<std::string&>(static_cast<const TextGrid&>(*this).At(row, col));
}

MatrixGrids MatrixGrids::Empty(int rows, int cols) {
  MatrixGrids grids;
  grids.Resize(rows, cols);
  return grids;
}

void MatrixGrids::Resize(int newRows, int newCols) {
  rows = newRows;
  cols = newCols;
  // One more row and column than the data, for the two flow axes.
  heatTransfer.Resize(rows + 1, cols + 1);
  // A file's pressure drop table may hold more rows than its heat transfer table: they
  // are kept while the tables grow.
  pressureDrop.Resize(std::max(rows, pressureDrop.Rows() > rows ? pressureDrop.Rows() : rows), 2);
}

// --- Size and typing ---------------------------------------------------------------------

GridSizeStep ApplyGridSize(int currentRows, int currentCols, const std::string& rowsText,
                           const std::string& colsText) {
  GridSizeStep step;
  const double rows = ToNumber(rowsText), cols = ToNumber(colsText);
  // An unchanged size returns the step as built by default, with no message.
  if (rows == currentRows && cols == currentCols) return step;
  // Zero or negative sizes are refused before rounding, so SizeOf never sees them.
  if (rows <= 0 || cols <= 0) {
    step.kind = GridSizeStep::Refused;
    step.message = kMatrixSizeMustBePositive;
    return step;
  }
  if (rows > kMatrixMaxSize || cols > kMatrixMaxSize) {
    step.kind = GridSizeStep::Refused;
    step.message = "Grid sizes must not be greater than " + std::to_string(kMatrixMaxSize);
    return step;
  }
  step.rows = SizeOf(rows);
  step.cols = SizeOf(cols);
  if (step.rows == currentRows && step.cols == currentCols) return step;  // 5.2 is still 5 rows
  // A grid with no rows or columns has nothing to lose, so it is rebuilt at once. Otherwise the
  // caller is told to ask before values are dropped.
  step.kind = currentRows != 0 && currentCols != 0 ? GridSizeStep::Ask : GridSizeStep::Rebuild;
  return step;
}

TypingStep TypeInCell(const std::string& text, GridKey key, char ch, int row, int rowCount, bool locked) {
  TypingStep step;
  if (key == GridKey::Enter) {
    step.moveDown = true;
    // Enter wraps from the last row to the first. Example: with rowCount 4, row 3 gives 4 >= 4, so
    // nextRow is 0.
    step.nextRow = row + 1 >= rowCount ? 0 : row + 1;
    return step;
  }
  // A locked cell reacts only to Enter.
  if (locked) return step;
  if (key == GridKey::Backspace) {
    // Backspace reports a change only when there is something to delete. No new text is set here.
    step.changed = !text.empty();
    return step;
  }
  // Only digits and the marks ",-./:;" are appended; any other character leaves the cell as it
  // was.
  if (key == GridKey::Character && ((ch >= '0' && ch <= '9') || std::string(",-./:;").find(ch) != std::string::npos) &&
      ch != '\0') {
    step.changed = true;
    step.text = text + ch;
  }
  return step;
}

// --- Checks and tables -------------------------------------------------------------------

std::string ValidateMatrixGrids(const MatrixGrids& g) {
  std::string ht;
  bool ok = true;
  // Each loop stops at the first fault, so each message appears once, however many cells are
  // wrong.
  for (int i = 1; i <= g.rows && ok; ++i) ok = Positive(g.heatTransfer.At(i, 0));
  if (!ok) ht += std::string(kBreak) + kBreak + "All primary flow row values must be greater than 0.";
  ok = true;
  for (int j = 1; j <= g.cols && ok; ++j) ok = Positive(g.heatTransfer.At(0, j));
  if (!ok) ht += std::string(kBreak) + kBreak + "All secondary flow column values must be greater than 0.";
  ok = true;
  for (int i = 1; i <= g.rows && ok; ++i)
    for (int j = 1; j <= g.cols && ok; ++j) ok = Positive(g.heatTransfer.At(i, j));
  if (!ok) ht += std::string(kBreak) + kBreak + "All HTC values must be greater than 0.";
  // The heading and its rule are added only when there is at least one fault.
  if (!ht.empty()) ht = "Heat transfer coefficient table:" + std::string(kBreak) + std::string(32, '-') + ht;

  std::string pd;
  ok = true;
  // Every pressure drop row is checked, including rows beyond the heat transfer table's rows.
  for (int i = 0; i < g.pressureDrop.Rows() && ok; ++i)
    for (int j = 0; j < 2 && ok; ++j) ok = Positive(g.pressureDrop.At(i, j));
  std::string pdFaults;
  if (!ok) pdFaults += std::string(kBreak) + kBreak + "All PD values must be greater than 0.";
  // A row whose pressure drop overflows could be saved but never loaded.
  for (int i = 0; i < g.pressureDrop.Rows(); ++i) {
    const double v = ToNumber(g.pressureDrop.At(i, 0)), c = ToNumber(g.pressureDrop.At(i, 1));
    // Only the first row whose pressure drop is not finite is reported; the break ends the search.
    if (std::isfinite(MatrixPressureDrop(v, c))) continue;
    pdFaults += std::string(kBreak) + kBreak + "Row " + std::to_string(i + 1) + ": the velocity " + FormatGeneral(v) +
                " m/s with the coefficient " + FormatGeneral(c) +
                " gives a pressure drop too large to calculate with.";
    break;
  }
  if (!pdFaults.empty()) pd = "Pressure drop table:" + std::string(kBreak) + std::string(20, '-') + pdFaults;

  // Pressure drop faults come first, with a blank line between the two parts only when both exist.
  std::string report = pd.empty() || ht.empty() ? pd + ht : pd + kBreak + kBreak + ht;
  const std::string mismatch = PrimaryRangeMismatch(g);
  if (!mismatch.empty()) {
    if (!report.empty()) report += std::string(kBreak) + kBreak;
    report += "Primary flow values:" + std::string(kBreak) + std::string(20, '-') + kBreak + kBreak + mismatch;
  }
  return report;
}

Table2D HeatTransferTable(const MatrixGrids& g) {
  // The sizes are upper bounds, so the table is rows + 1 by cols + 1, the same as the grid; the
  // corner keeps its default.
  Table2D table(g.rows, g.cols);
  for (int i = 0; i <= g.rows; ++i)
    for (int j = 0; j <= g.cols; ++j)
      if (i != 0 || j != 0) table.At(i, j) = ToNumber(g.heatTransfer.At(i, j));
  return table;
}

Table2D PressureDropTable(const MatrixGrids& g) {
  const int rows = g.pressureDrop.Rows();
  if (rows < 1) return {};
  // The upper bounds rows - 1 and 1 give rows by 2 cells. An empty grid gives a default table.
  Table2D table(rows - 1, 1);
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < 2; ++j) table.At(i, j) = ToNumber(g.pressureDrop.At(i, j));
  return table;
}

// --- Files -------------------------------------------------------------------------------

MatrixFileContent ReadMatrixContent(const std::string& fileName) {
  CDataFile store;
  store.InitialiseStore(kMatrixFileVersion, {});
  try {
    store.LoadFile(fileName);
  } catch (const OxError& e) {
    // Rethrown with the editor's source, so the report says the failure arose while opening a
    // matrix file.
    throw e.WithSource(kOpenSource);
  }
  // A cooling system file is a keyed data file too; its tables would make no matrix.
  if (store.HasKey("SYSTEM:FILEVERSION"))
    Raise(err::BadFileFormat, kOpenSource,
          FileNameOf(fileName) + " is a cooling system file, not a matrix data file.");
  MatrixFileContent content;
  content.version = store.GetText("FILEVERSION", "");
  try {
    content.description = store.GetText("DESCRIPTION", "");
  } catch (const OxError&) {
    // A DESCRIPTION that is not text throws; it is read as empty rather than failing the whole
    // open.
    content.description.clear();  // a table under "DESCRIPTION" is no description
  }
  auto table = [&](const char* key) -> std::optional<Table2D> {
    const auto value = store.GetValue(key);
    // A missing key, or a value that is not a table, counts as an absent table.
    if (!value || !std::holds_alternative<Table2D>(*value)) return std::nullopt;
    const Table2D& t = std::get<Table2D>(*value);
    // The + 1 allows for the axis row and column on top of kMatrixMaxSize data values.
    if (t.Rows() > kMatrixMaxSize + 1 || t.Cols() > kMatrixMaxSize + 1)
      Raise(err::BadFileFormat, kOpenSource,
            std::string("The table ") + key + " of " + FileNameOf(fileName) + " is larger than " +
                std::to_string(kMatrixMaxSize + 1) + " rows or columns.");
    return t;
  };
  content.heatTransfer = table("HTData");
  content.pressureDrop = table("PDData");
  return content;
}

MatrixGrids GridsFromContent(const MatrixFileContent& content) {
  // A table that is empty ([] in the file) counts as absent.
  std::optional<Table2D> ht = content.heatTransfer, pd = content.pressureDrop;
  if (ht && ht->Empty()) ht.reset();
  if (pd && pd->Empty()) pd.reset();
  // A missing table is sized from the other. Example: heat transfer with UBound1 5 (five data
  // rows) gives Table2D(4, 1), five pressure drop rows. Pressure drop with five rows gives heat
  // transfer of five data rows and one column.
  if (ht && !pd && ht->UBound1() >= 1) pd = Table2D(ht->UBound1() - 1, 1);
  if (pd && !ht) ht = Table2D(pd->UBound1() + 1, 1);
  const int rows = ht ? ht->UBound1() : 0, cols = ht ? ht->UBound2() : 0;
  // With no heat transfer table at all, the grid is an empty 2 by 2.
  MatrixGrids grids = MatrixGrids::Empty(rows == 0 ? 2 : rows, cols == 0 ? 2 : cols);
  // Every row of the pressure drop table is shown (and saved again), as many as it has.
  if (content.pressureDrop && !content.pressureDrop->Empty())
    grids.pressureDrop.Resize(content.pressureDrop->UBound1() + 1, 2);
  // Only loaded tables fill cells; a table made up for a missing one stays empty.
  if (content.heatTransfer && !content.heatTransfer->Empty()) {
    const Table2D& t = *content.heatTransfer;
    // Only the overlap of table and grid is copied, and the unused corner is skipped.
    for (int i = 0; i <= std::min(t.UBound1(), grids.rows); ++i)
      for (int j = 0; j <= std::min(t.UBound2(), grids.cols); ++j)
        if (i != 0 || j != 0) grids.heatTransfer.At(i, j) = GridText(t.At(i, j));
  }
  if (content.pressureDrop && !content.pressureDrop->Empty()) {
    const Table2D& t = *content.pressureDrop;
    for (int i = 0; i <= std::min(t.UBound1(), grids.pressureDrop.Rows() - 1); ++i)
      for (int j = 0; j <= std::min(t.UBound2(), 1); ++j) grids.pressureDrop.At(i, j) = GridText(t.At(i, j));
  }
  return grids;
}

void WriteMatrixContent(const std::string& fileName, const std::string& description, const MatrixGrids& grids) {
  // A fresh store is used each time, so the file holds just DESCRIPTION, HTData and PDData.
  CDataFile store;
  store.InitialiseStore(kMatrixFileVersion, {});
  store.SetValue("DESCRIPTION", description);
  store.SetArray("HTData", HeatTransferTable(grids));
  store.SetArray("PDData", PressureDropTable(grids));
  store.SaveFile(fileName, false);
}

std::string MatrixSaveName(const std::string& chosen) {
  std::string folder, name, extension;
  SplitPath(chosen, folder, name, extension);
  // Any extension the user typed is replaced: "a.txt" and "a" both give "a.vkq".
  return folder + name + ".vkq";
}

// --- Spreadsheet exchange ----------------------------------------------------------------

std::optional<double> ReadDecimal(const std::string& raw) {
  std::string text = Trim(raw);
  if (text.empty()) return std::nullopt;
  // Picks the decimal mark. With both marks, the later one is the decimal: "1.234,5" gives ','.
  // One comma alone is decimal, so "1,234" reads 1.234; "1,234,567" uses '.'. Several points, as
  // in "1.234.567", make the comma the decimal mark.
  const auto comma = text.rfind(','), point = text.rfind('.');
  char decimal = '.';
  if (comma != std::string::npos && point != std::string::npos) {
    decimal = comma > point ? ',' : '.';
  } else if (comma != std::string::npos) {
    // One comma is a decimal comma; several are thousands separators.
    decimal = std::count(text.begin(), text.end(), ',') == 1 ? ',' : '.';
  } else if (point != std::string::npos && std::count(text.begin(), text.end(), '.') > 1) {
    decimal = ',';  // "1.234.567": points as thousands separators
  }
  const char thousands = decimal == ',' ? '.' : ',';
  std::string plain;
  for (char c : text) {
    if (c == thousands) continue;
    plain += c == decimal ? '.' : c;
  }
  // from_chars takes no leading '+', so one is removed first.
  if (!plain.empty() && plain.front() == '+') plain.erase(0, 1);
  double value = 0;
  const char* end = plain.data() + plain.size();
  const auto result = std::from_chars(plain.data(), end, value);
  // The whole text must be read. Trailing characters, values out of range, infinity and NaN all
  // give no value.
  if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

CellBlock ParsePastedBlock(const std::string& text) {
  CellBlock block;
  std::string body = text;
  while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.pop_back();
  if (body.empty()) return block;
  std::size_t start = 0;
  std::size_t width = 0;
  // Lines split at '\n' and cells at tabs. start passes body.size() only after the last line,
  // which has no '\n'.
  while (start <= body.size()) {
    auto end = body.find('\n', start);
    if (end == std::string::npos) end = body.size();
    std::string line = body.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> row;
    std::size_t from = 0;
    while (true) {
      const auto tab = line.find('\t', from);
      row.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
      if (tab == std::string::npos) break;
      from = tab + 1;
    }
    width = std::max(width, row.size());
    block.push_back(std::move(row));
    start = end + 1;
  }
  for (std::size_t i = 0; i < block.size(); ++i) {
    // Short rows are padded with empty cells, so the block is rectangular at the widest row's
    // width.
    block[i].resize(width);
    for (std::size_t j = 0; j < width; ++j) {
      std::string& cell = block[i][j];
      if (Trim(cell).empty()) {
        cell.clear();
        continue;
      }
      const auto value = ReadDecimal(cell);
      // The first cell that is not a number raises, so the whole paste is refused and no block is
      // returned.
      if (!value)
        Raise(err::TypeMismatch, "frmEditMatrixFile.Paste",
              "Cell " + std::to_string(j + 1) + " of line " + std::to_string(i + 1) +
                  " of the pasted block is not a number: \"" + Trim(cell) + "\"");
      // Written back through GridText, so pasted cells look like loaded or typed ones.
      cell = GridText(*value);
    }
  }
  return block;
}

// top to bottom and left to right are inclusive. Each row ends in '\n', the form ParsePastedBlock
// reads back.
std::string CopyBlock(const TextGrid& grid, int top, int left, int bottom, int right) {
  std::string out;
  for (int i = top; i <= bottom; ++i) {
    for (int j = left; j <= right; ++j) {
      if (j > left) out += '\t';
      out += grid.At(i, j);
    }
    out += '\n';
  }
  return out;
}

PastePlan PlanPaste(const MatrixGrids& grids, MatrixTable table, int row, int col, const CellBlock& block) {
  PastePlan plan;
  plan.rows = grids.rows;
  plan.cols = grids.cols;
  // An empty block leaves the size as it is, with no refusal or question.
  if (block.empty() || block.front().empty()) return plan;
  const int height = static_cast<int>(block.size()), width = static_cast<int>(block.front().size());
  int needRows = grids.rows, needCols = grids.cols;
  if (table == MatrixTable::HeatTransfer) {
    // Row and column are grid positions, with 0 as the axis, so row + height - 1 is the last data
    // row touched. Example: three lines pasted at row 4 reach row 6, so needRows is max(rows, 6).
    needRows = std::max(grids.rows, row + height - 1);
    needCols = std::max(grids.cols, col + width - 1);
  } else {
    // Columns here are 0 and 1. Example: a block two wide at column 1 gives 1 + 2 > 2 and is
    // refused.
    if (col + width > 2) {
      plan.refusal = "The pressure drop table has two columns: the pasted block is " + std::to_string(width) +
                     " columns wide.";
      return plan;
    }
    // Pressure drop rows start at 0, so row + height is the count needed. The matrix grows only
    // when that passes the pressure drop table's rows. Example: five rows pasted at row 2 need
    // seven rows.
    needRows = row + height > grids.pressureDrop.Rows() ? std::max(grids.rows, row + height) : grids.rows;
  }
  if (needRows > kMatrixMaxSize || needCols > kMatrixMaxSize) {
    plan.refusal = "The pasted block would need more than " + std::to_string(kMatrixMaxSize) + " rows or columns.";
    return plan;
  }
  // Only the question is set. PasteInto skips cells beyond the grid, so the caller must grow the
  // grids to plan.rows and plan.cols first, or the extra cells are lost.
  if (needRows != grids.rows || needCols != grids.cols) {
    plan.grows = true;
    plan.rows = needRows;
    plan.cols = needCols;
    plan.question = "The pasted block needs " + std::to_string(needRows) + " rows and " + std::to_string(needCols) +
                    " columns. Enlarge the table?";
  }
  return plan;
}

void PasteInto(MatrixGrids& grids, MatrixTable table, int row, int col, const CellBlock& block) {
  TextGrid& grid = table == MatrixTable::HeatTransfer ? grids.heatTransfer : grids.pressureDrop;
  for (std::size_t i = 0; i < block.size(); ++i)
    for (std::size_t j = 0; j < block[i].size(); ++j) {
      const int r = row + static_cast<int>(i), c = col + static_cast<int>(j);
      if (r >= grid.Rows() || c >= grid.Cols()) continue;
      // The unused corner of the heat transfer grid is never written.
      if (table == MatrixTable::HeatTransfer && r == 0 && c == 0) continue;
      grid.At(r, c) = block[i][j];
    }
}

// --- CSV ---------------------------------------------------------------------------------

namespace {

std::string CsvField(const std::string& text) {
  // Fields holding either separator, a quote or a line break are quoted, with inner quotes
  // doubled. ';' is included because a file may be read back with ';' as the separator.
  if (text.find_first_of(",;\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string CsvNumber(const std::string& cell) {
  // A cell that is not a number is written empty. Numbers use ExactText, with '.' whatever the
  // desktop's language.
  if (!IsNumeric(cell)) return "";
  return ExactText(ToNumber(cell));
}

// One line split at the separator, with "quoted" fields; trailing empty fields (which
// spreadsheets add to pad short rows) dropped.
std::vector<std::string> SplitCsvLine(const std::string& line, char separator, int lineNumber) {
  std::vector<std::string> fields;
  std::string field;
  bool quoted = false, wasQuoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // Inside quotes, "" stands for one quote.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"' && Trim(field).empty() && !wasQuoted) {
      quoted = wasQuoted = true;
      field.clear();
    } else if (c == separator) {
      // Quoted fields keep their spaces; unquoted fields are trimmed.
      fields.push_back(wasQuoted ? field : Trim(field));
      field.clear();
      wasQuoted = false;
    } else {
      field += c;
    }
  }
  if (quoted) Raise(err::BadFileFormat, kCsvSource, "Line " + std::to_string(lineNumber) + ": a quote is not closed");
  fields.push_back(wasQuoted ? field : Trim(field));
  while (!fields.empty() && fields.back().empty()) fields.pop_back();
  return fields;
}

[[noreturn]] void CsvFault(int line, const std::string& reason) {
  Raise(err::BadFileFormat, kCsvSource, "Line " + std::to_string(line) + ": " + reason);
}

std::string CsvCell(const std::string& field, int line, int column, bool emptyAllowed) {
  if (field.empty()) {
    if (!emptyAllowed) CsvFault(line, "value " + std::to_string(column) + " is missing");
    return "";
  }
  const auto value = ReadDecimal(field);
  if (!value) CsvFault(line, "\"" + field + "\" is not a number");
  return GridText(*value);
}

}  // namespace

std::string FormatMatrixCsv(const std::string& description, const MatrixGrids& g) {
  std::ostringstream out;
  // Headers match the keywords ParseMatrixCsv looks for, whatever their letter case.
  out << "Description," << CsvField(description) << "\r\n";
  out << "HTData\r\n";
  for (int i = 0; i <= g.rows; ++i) {
    for (int j = 0; j <= g.cols; ++j) {
      if (j > 0) out << ',';
      // The corner is written empty, so every HTData line has cols + 1 fields.
      if (i != 0 || j != 0) out << CsvNumber(g.heatTransfer.At(i, j));
    }
    out << "\r\n";
  }
  out << "PDData\r\n";
  for (int i = 0; i < g.pressureDrop.Rows(); ++i)
    out << CsvNumber(g.pressureDrop.At(i, 0)) << ',' << CsvNumber(g.pressureDrop.At(i, 1)) << "\r\n";
  return out.str();
}

MatrixCsv ParseMatrixCsv(const std::string& text) {
  // Lines, with their numbers; a byte order mark from a spreadsheet goes.
  std::vector<std::string> lines;
  {
    std::string body = text;
    // A byte order mark at the very start is dropped, so the first keyword still matches.
    if (body.rfind("\xEF\xBB\xBF", 0) == 0) body.erase(0, 3);
    std::size_t start = 0;
    while (start <= body.size()) {
      auto end = body.find('\n', start);
      if (end == std::string::npos) end = body.size();
      // The line break that ends the last line starts no line of its own.
      if (start == body.size() && start > 0) break;
      std::string line = body.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      start = end + 1;
    }
  }
  // Spreadsheets that write decimal commas separate fields with semicolons.
  char separator = ',';
  // Only the first non-blank line decides: a ';' anywhere in it makes ';' the separator for the
  // whole file.
  for (const std::string& line : lines)
    if (!Trim(line).empty()) {
      if (line.find(';') != std::string::npos) separator = ';';
      break;
    }

  MatrixCsv csv;
  enum Section { Before, HeatTransfer, PressureDrop } section = Before;
  std::vector<std::vector<std::string>> ht, pd;
  std::vector<int> htLines, pdLines;
  int htLine = 0, pdLine = 0;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const int lineNumber = static_cast<int>(n) + 1;
    const std::vector<std::string> fields = SplitCsvLine(lines[n], separator, lineNumber);
    if (fields.empty()) continue;  // blank lines separate the blocks
    // Keywords are matched in any letter case.
    const std::string head = Lower(fields.front());
    if (head == "description") {
      if (section != Before) CsvFault(lineNumber, "the description must come before the tables");
      csv.description = fields.size() > 1 ? fields[1] : "";
      // Text split by unquoted separators is joined again with the separator, so the description
      // keeps them.
      for (std::size_t k = 2; k < fields.size(); ++k) csv.description += std::string(1, separator) + fields[k];
      csv.hasDescription = true;
      continue;
    }
    if (head == "htdata") {
      // A second HTData, or HTData after PDData, is a fault.
      if (section != Before) CsvFault(lineNumber, "HTData must come once, before PDData");
      section = HeatTransfer;
      htLine = lineNumber;
      continue;
    }
    if (head == "pddata") {
      if (section != HeatTransfer) CsvFault(lineNumber, "PDData must follow the HTData table");
      section = PressureDrop;
      pdLine = lineNumber;
      continue;
    }
    // Rows of values before any table heading have nowhere to go.
    if (section == Before) CsvFault(lineNumber, "expected Description, HTData or PDData");
    if (section == HeatTransfer) {
      ht.push_back(fields);
      htLines.push_back(lineNumber);
    } else {
      pd.push_back(fields);
      pdLines.push_back(lineNumber);
    }
  }
  // The checks run in order: no HTData table, then too few HTData rows, then no PDData. A missing
  // table is reported at the last line.
  if (section == Before) CsvFault(static_cast<int>(lines.size()), "no HTData table");
  if (ht.size() < 2) CsvFault(htLine, "HTData needs its row of secondary flows and at least one row of values");
  if (section != PressureDrop) CsvFault(static_cast<int>(lines.size()), "no PDData table");

  // The axis row sets the width: its first field is the unused corner.
  const int cols = static_cast<int>(ht.front().size()) - 1;
  // The first HTData row is the secondary flow axis, so the rows after it are the data rows.
  const int rows = static_cast<int>(ht.size()) - 1;
  if (cols < 1) CsvFault(htLines.front(), "the row of secondary flows holds no values");
  if (rows > kMatrixMaxSize || cols > kMatrixMaxSize)
    CsvFault(htLine, "the table is larger than " + std::to_string(kMatrixMaxSize) + " rows or columns");
  // A pressure drop table may hold another number of rows than the heat transfer table,
  // as a matrix file may, so a file exported as CSV comes back whole.
  if (pd.empty()) CsvFault(pdLine, "PDData holds no rows");
  if (static_cast<int>(pd.size()) > kMatrixMaxSize)
    CsvFault(pdLines.back(), "PDData is longer than " + std::to_string(kMatrixMaxSize) + " rows");

  csv.grids = MatrixGrids::Empty(rows, cols);
  // Sized from the PDData rows read, independent of the heat transfer rows.
  csv.grids.pressureDrop.Resize(static_cast<int>(pd.size()), 2);
  for (int i = 0; i <= rows; ++i) {
    const auto& fields = ht[static_cast<std::size_t>(i)];
    const int line = htLines[static_cast<std::size_t>(i)];
    // A row longer than the axis row is a fault; a shorter row is filled with empty cells.
    if (static_cast<int>(fields.size()) > cols + 1)
      CsvFault(line, std::to_string(fields.size()) + " values where the secondary flow row has " +
                         std::to_string(cols + 1));
    for (int j = 0; j <= cols; ++j) {
      if (i == 0 && j == 0) continue;  // the corner may hold a label
      const std::string field = j < static_cast<int>(fields.size()) ? fields[static_cast<std::size_t>(j)] : "";
      csv.grids.heatTransfer.At(i, j) = CsvCell(field, line, j + 1, true);
    }
  }
  for (int i = 0; i < static_cast<int>(pd.size()); ++i) {
    const auto& fields = pd[static_cast<std::size_t>(i)];
    const int line = pdLines[static_cast<std::size_t>(i)];
    // More than two fields in a PDData row is a fault; fewer leave the missing cells empty.
    if (fields.size() > 2) CsvFault(line, "a PDData row holds a flow and a coefficient, not " +
                                              std::to_string(fields.size()) + " values");
    for (int j = 0; j < 2; ++j) {
      const std::string field = j < static_cast<int>(fields.size()) ? fields[static_cast<std::size_t>(j)] : "";
      csv.grids.pressureDrop.At(i, j) = CsvCell(field, line, j + 1, true);
    }
  }
  return csv;
}

// --- Preview -----------------------------------------------------------------------------

namespace {

// Tells whether each value of an axis falls out of line: not positive, or not above the
// last value before it. Empty cells are skipped and break nothing.
class RisingAxis {
 public:
  bool Bad(double v) {
    // The first value is only checked to be positive. Each later value must be above the one
    // before it, even one already flagged. Example: 1, 3, 2, 4 flags 2 only, since 4 is compared
    // with 2.
    const bool bad = v <= 0 || (seen_ && v <= last_);
    seen_ = true;
    last_ = v;
    return bad;
  }

 private:
  bool seen_ = false;
  double last_ = 0;
};

}  // namespace

MatrixPreview PreviewOf(const MatrixGrids& g) {
  MatrixPreview preview;
  // The primary flow axis, shared by every curve: a value out of line is flagged
  // wherever it is used.
  const auto rows = static_cast<std::size_t>(g.rows) + 1;
  std::vector<double> x(rows, 0);
  std::vector<bool> hasX(rows, false), xBad(rows, false);
  RisingAxis primary;
  for (int i = 1; i <= g.rows; ++i) {
    const std::string& text = g.heatTransfer.At(i, 0);
    // A blank cell is skipped without resetting the axis, so the next value is compared with the
    // last one given.
    if (Trim(text).empty()) continue;
    const auto k = static_cast<std::size_t>(i);
    x[k] = ToNumber(text);
    hasX[k] = true;
    // A flagged primary value marks the point at that row in every curve.
    xBad[k] = primary.Bad(x[k]);
  }
  RisingAxis secondary;
  for (int j = 1; j <= g.cols; ++j) {
    PreviewCurve curve;
    const std::string& head = g.heatTransfer.At(0, j);
    if (Trim(head).empty()) {
      // A blank column heading is labelled by position and is not checked against the axis.
      curve.label = "column " + std::to_string(j);
    } else {
      const double v = ToNumber(head);
      curve.label = FormatGeneral(v);
      curve.badLabel = secondary.Bad(v);
    }
    for (int i = 1; i <= g.rows; ++i) {
      const auto k = static_cast<std::size_t>(i);
      const std::string& text = g.heatTransfer.At(i, j);
      // A row with no primary flow, or no value in this column, gives no point.
      if (!hasX[k] || Trim(text).empty()) continue;
      const double y = ToNumber(text);
      const bool bad = y <= 0 || xBad[k];
      curve.points.push_back({x[k], y, bad});
      if (bad) ++preview.badPoints;
    }
    preview.heatTransfer.push_back(std::move(curve));
  }
  preview.pressureDrop.label = "pressure drop coefficient";
  RisingAxis velocity;
  for (int i = 0; i < g.pressureDrop.Rows(); ++i) {
    const std::string& xt = g.pressureDrop.At(i, 0);
    const std::string& yt = g.pressureDrop.At(i, 1);
    if (Trim(xt).empty()) continue;
    const double v = ToNumber(xt);
    // The velocity is checked even when its coefficient is blank, so it still sets the value the
    // next velocity must rise above.
    const bool xFault = velocity.Bad(v);
    if (Trim(yt).empty()) continue;
    const double y = ToNumber(yt);
    const bool bad = xFault || y <= 0;
    preview.pressureDrop.points.push_back({v, y, bad});
    if (bad) ++preview.badPoints;
  }
  preview.rangeMismatch = PrimaryRangeMismatch(g);
  return preview;
}

std::string PrimaryRangeMismatch(const MatrixGrids& g) {
  // The first and last value of each table's primary flow column, empty cells skipped;
  // nothing for a column with a value that is no positive number (a fault reported of
  // its own).
  auto range = [](const TextGrid& grid, int first, int last) -> std::optional<std::pair<double, double>> {
    std::optional<double> low, high;
    for (int i = first; i <= last; ++i) {
      const std::string& text = grid.At(i, 0);
      if (Trim(text).empty()) continue;
      // !(x > 0) also catches NaN. One cell that is not a positive number drops that column's
      // range, and so the whole comparison.
      if (!IsNumeric(text) || !(ToNumber(text) > 0)) return std::nullopt;
      if (!low) low = ToNumber(text);
      high = ToNumber(text);
    }
    if (!low) return std::nullopt;
    return std::make_pair(*low, *high);
  };
  const auto ht = range(g.heatTransfer, 1, g.heatTransfer.Rows() - 1);
  const auto pd = range(g.pressureDrop, 0, g.pressureDrop.Rows() - 1);
  // No message when either range is missing or both match. Example: heat transfer 1 to 10 against
  // pressure drop 1 to 8 gives the message.
  if (!ht || !pd || *ht == *pd) return "";
  // A lookup beyond the end of either table takes that table's last value, so the two
  // tables disagree over the flows one covers and the other does not.
  return "The heat transfer table's primary flow values run from " + FormatGeneral(ht->first) + " to " +
         FormatGeneral(ht->second) + ", the pressure drop table's from " + FormatGeneral(pd->first) + " to " +
         FormatGeneral(pd->second) + ". Beyond the end of either table its last value is used.";
}

}  // namespace ox
