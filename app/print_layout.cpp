/*
 * Builds a printed report as PrintLine records before any printer is involved: the page header, a
 * table printed whole or in page pieces, the specific heats and plain text listings, plus the
 * wrapping and pagination rules. The print choice is read from and saved to the "Print" settings
 * section, one key of kPrintKeys per PrintItem in print order. For a large table, SplitTable
 * yields TablePart pieces and TablePartLines turns each piece into lines that repeat the heading
 * rows and columns, with cells spaced by the pitch from TablePitch. WrapCells, WrapText and
 * Paginate work only on widths and heights the caller measures. CsvText gives the same table text
 * as comma-separated records.
 */
#include "app/print_layout.h"

#include <algorithm>

#include "app/file_services.h"
#include "app/settings.h"
#include "numerics/numtext.h"
#include "version.h"

namespace ox {

bool PrintChoice::Has(PrintItem item) const {
  switch (item) {
    case PrintItem::System: return system;
    case PrintItem::Range: return range;
    case PrintItem::Table: return table;
    case PrintItem::Data: return data;
  }
  // Reached only for a PrintItem value outside the four named ones, such as one cast from an int.
  return false;
}

std::vector<PrintItem> PrintChoice::Items() const {
  std::vector<PrintItem> items;
  // Walking the items in this fixed order makes Items() follow print order whatever order the
  // flags were set in.
  for (PrintItem item : {PrintItem::System, PrintItem::Range, PrintItem::Table, PrintItem::Data})
    if (Has(item)) items.push_back(item);
  return items;
}

PrintChoice ReadPrintChoice() {
  // Each key is read with "1" as its default, so a key never saved counts as ticked; an item is
  // ticked when its stored text converts to a nonzero number.
  auto ticked = [](int i) { return ToNumber(GetSetting(kPrintSection, kPrintKeys[i], "1")) != 0; };
  PrintChoice choice{ticked(0), ticked(1), ticked(2), ticked(3)};
  // Falls back to the system drawing so a report never has no items.
  if (!choice.Any()) choice.system = true;
  return choice;
}

void SavePrintChoice(const PrintChoice& choice) {
  // Kept in kPrintKeys order, so values[i] is saved under kPrintKeys[i], the same pairing
  // ReadPrintChoice reads back.
  const bool values[4] = {choice.system, choice.range, choice.table, choice.data};
  for (int i = 0; i < 4; ++i) SaveSetting(kPrintSection, kPrintKeys[i], values[i] ? "1" : "0");
}

std::string ProductLine() {
  // With version numbers 2, 3 and 0 this gives the product name followed by " 2.3.0".
  return std::string(kProductName) + " " + std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) +
         "." + std::to_string(kVersionRevision);
}

std::string PrintedFileName(const std::string& currentFileName) {
  std::string folder, name, extension;
  // Only the name is kept; the folder and extension are discarded.
  SplitPath(currentFileName, folder, name, extension);
  return name;
}

namespace {

PrintLine Text(const std::string& text, double points = 8, bool bold = false) {
  PrintLine line;
  // An empty text gives a line with no cells, which prints as an empty line of the given height;
  // any other text is one cell at x 0.
  if (!text.empty()) line.cells.push_back({0, text});
  line.points = points;
  line.bold = bold;
  return line;
}

PrintLine Empty(double points = 8) { return Text("", points); }

}  // namespace

std::vector<PrintLine> HeaderLines(const std::string& fileName, const std::string& description,
                                   const std::string& date, const std::string& time) {
  std::vector<PrintLine> lines;
  lines.push_back(Text(ProductLine(), 10, true));
  lines.push_back(Empty());
  lines.push_back(Empty());
  lines.push_back(Text("File name: " + fileName));
  lines.push_back(Text(description));
  lines.push_back(Text("Printed on " + date + " at " + time));
  // The rule line has no cells and only its rule flag set.
  PrintLine rule;
  rule.rule = true;
  lines.push_back(rule);
  for (int i = 0; i < 4; ++i) lines.push_back(Empty());
  return lines;
}

// For example, a widest cell of 1200 twips gives a pitch of 1280, while one of 500 gives max(1000,
// 580) = 1000.
double TablePitch(double widestCell) { return std::max(kTableCellTwips, widestCell + kCellGapTwips); }

std::vector<PrintLine> TableLines(const std::vector<std::vector<std::string>>& text, double pitch,
                                  const std::vector<std::vector<CellStyle>>* styles) {
  auto styleAt = [&](std::size_t r, std::size_t c) {
    // The styles may be absent or smaller than the text; any cell outside them prints Plain.
    if (!styles || r >= styles->size() || c >= (*styles)[r].size()) return CellStyle::Plain;
    return (*styles)[r][c];
  };
  std::vector<PrintLine> lines;
  // The column count comes from the first row: a shorter row prints "" for its missing columns and
  // a longer row's extra columns are dropped.
  const std::size_t cols = text.empty() ? 0 : text.front().size();
  for (std::size_t c = 0; c < cols; ++c) {
    PrintLine line;
    for (std::size_t r = 0; r < text.size(); ++r)
      line.cells.push_back({(static_cast<double>(r) + 0.5) * pitch, c < text[r].size() ? text[r][c] : "", styleAt(r, c)});
    lines.push_back(line);
  }
  // The note, if there is one, follows the table's own lines.
  const std::vector<PrintLine> note = TableNoteLines(styles);
  lines.insert(lines.end(), note.begin(), note.end());
  return lines;
}

std::vector<PrintLine> TableNoteLines(const std::vector<std::vector<CellStyle>>* styles) {
  bool italic = false, struck = false;
  if (styles)
    for (const auto& row : *styles)
      for (CellStyle style : row) {
        italic = italic || style == CellStyle::Italic;
        struck = struck || style == CellStyle::Struck;
      }
  // If both marks occur, the note is kItalicNote, two spaces, then kStruckNote.
  if (!italic && !struck) return {};
  std::string note = italic ? kItalicNote : "";
  if (struck) note += std::string(italic ? "  " : "") + kStruckNote;
  return {Empty(), Text(note)};
}

std::vector<TablePart> SplitTable(int rows, int cols, int fixedRows, int fixedCols, int colsPerPage, int rowsPerPage) {
  // The clamps keep the heading counts within the table, and a page size of at least 1 makes col
  // and row advance on every pass. Without them the loops would never end.
  fixedRows = std::clamp(fixedRows, 0, std::max(0, rows));
  fixedCols = std::clamp(fixedCols, 0, std::max(0, cols));
  colsPerPage = std::max(1, colsPerPage);
  rowsPerPage = std::max(1, rowsPerPage);
  std::vector<TablePart> parts;
  int col = fixedCols;
  // For example, rows 10, cols 6, one heading row and one heading column, 3 columns and 4 rows per
  // page: columns [1,4) take rows [1,5), [5,9) and [9,10), then columns [4,6) take the same three
  // row ranges, six pieces in all. The do-while yields one empty piece when there are no value
  // cells.
  do {
    const int endCol = std::min(std::max(cols, fixedCols), col + colsPerPage);
    int row = fixedRows;
    do {
      const int endRow = std::min(std::max(rows, fixedRows), row + rowsPerPage);
      parts.push_back({row, endRow, col, endCol});
      row = endRow;
    } while (row < rows);
    col = endCol;
  } while (col < cols);
  return parts;
}

std::vector<PrintLine> TablePartLines(const std::vector<std::vector<std::string>>& text, int fixedRows, int fixedCols,
                                      const TablePart& part, double pitch,
                                      const std::vector<std::vector<CellStyle>>* styles) {
  auto styleAt = [&](std::size_t r, std::size_t c) {
    if (!styles || r >= styles->size() || c >= (*styles)[r].size()) return CellStyle::Plain;
    return (*styles)[r][c];
  };
  std::vector<int> rows, cols;
  // The heading rows and columns come first, then the piece's own rows and columns, so every piece
  // repeats the headings.
  for (int r = 0; r < fixedRows; ++r) rows.push_back(r);
  for (int r = part.firstRow; r < part.endRow; ++r) rows.push_back(r);
  for (int c = 0; c < fixedCols; ++c) cols.push_back(c);
  for (int c = part.firstCol; c < part.endCol; ++c) cols.push_back(c);
  std::vector<PrintLine> lines;
  for (int r : rows) {
    const auto sr = static_cast<std::size_t>(r);
    // A row index past the text prints nothing rather than an empty line.
    if (sr >= text.size()) continue;
    PrintLine line;
    for (std::size_t k = 0; k < cols.size(); ++k) {
      const auto sc = static_cast<std::size_t>(cols[k]);
      // Positions follow the cell's index k within the piece, not its table column. With one
      // heading column and a piece of columns [4,6), column 4 is placed at 1.5 × pitch.
      line.cells.push_back({(static_cast<double>(k) + 0.5) * pitch, sc < text[sr].size() ? text[sr][sc] : "",
                            styleAt(sr, sc)});
    }
    lines.push_back(line);
  }
  return lines;
}

std::string PageNumberText(int page, int pages) {
  return "Page " + std::to_string(page) + " of " + std::to_string(pages);
}

std::vector<PrintLine> SpecificHeatLines(double cpAir, double cpOil, double cpWater) {
  // The parameters run air, oil, water, the same order as the printed lines.
  return {Text("Specific heat capacities:"), Text("\tAir = " + FormatGeneral(cpAir) + " [kJ/kg.C]"),
          Text("\tOil = " + FormatGeneral(cpOil) + " [kJ/kg.C]"),
          Text("\tWater = " + FormatGeneral(cpWater) + " [kJ/kg.C]"), Empty()};
}

std::vector<PrintLine> TextLines(const std::string& text, double points) {
  std::vector<PrintLine> lines;
  std::string current;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '\r' || ch == '\n') {
      // A CR directly followed by LF counts as one break. "a\r\nb\n" gives "a" and "b", while
      // "a\n\nb" gives "a", an empty line and "b".
      if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.push_back(Text(current, points));
      current.clear();
    } else {
      current += ch;
    }
  }
  // An empty text gives no lines.
  if (!current.empty()) lines.push_back(Text(current, points));
  return lines;
}

std::vector<std::vector<PrintCell>> WrapCells(const std::vector<PrintCell>& cells,
                                              const std::vector<double>& cellWidths, double width) {
  std::vector<std::vector<PrintCell>> lines(1);
  const double restart = cells.size() > 1 ? cells[1].x : 0;  // where the line's second cell stands
  double shift = 0;
  // For example, cells at 0, 1000, 2000 and 3000, each 900 wide, with width 2500: the cell at 2000
  // would end at 2900, so it moves to 1000 on a new line with shift 1000. The next cell then
  // stands at 2000, ends at 2900 and moves to 1000 on a third line. The lines are [0, 1000],
  // [1000] and [1000].
  for (std::size_t i = 0; i < cells.size(); ++i) {
    PrintCell cell = cells[i];
    const double w = i < cellWidths.size() ? cellWidths[i] : 0;
    cell.x -= shift;
    // A cell that runs past the edge starts the next line, unless it is the line's
    // first (it could fit nowhere better) or would not stand further left there.
    if (!lines.back().empty() && cell.x + w > width && cell.x > restart) {
      // The shift carries over to every later cell, so cells that follow keep their spacing
      // relative to the moved one.
      shift += cell.x - restart;
      cell.x = restart;
      lines.emplace_back();
    }
    lines.back().push_back(cell);
  }
  return lines;
}

std::vector<std::string> WrapText(const std::string& text, double width,
                                  const std::function<double(const std::string&)>& measure) {
  // The text is returned unchanged when it fits, and so is an empty text.
  if (text.empty() || measure(text) <= width) return {text};
  std::size_t body = 0;
  while (body < text.size() && text[body] == '\t') ++body;
  const std::string indent = text.substr(0, body);
  const std::string hanging = indent + "\t";

  // Words with the blanks before them, so a line keeps its own spacing.
  std::vector<std::string> words;
  for (std::size_t i = body; i < text.size();) {
    std::size_t j = i;
    while (j < text.size() && text[j] == ' ') ++j;
    while (j < text.size() && text[j] != ' ') ++j;
    words.push_back(text.substr(i, j - i));
    i = j;
  }

  std::vector<std::string> lines;
  std::string line = indent;
  bool lineHasWord = false;
  auto trimmedFront = [](const std::string& w) { return w.substr(w.find_first_not_of(' ') == std::string::npos ? w.size() : w.find_first_not_of(' ')); };
  for (const std::string& raw : words) {
    // Blanks before a word are dropped when the word opens a line, so a continuation line does not
    // start with spaces.
    std::string word = lineHasWord ? raw : trimmedFront(raw);
    // For example, with measure counting characters and width 10, "\tabc defgh ijk" gives "\tabc
    // defgh" and "\t\tijk".
    if (lineHasWord && measure(line + word) > width) {
      lines.push_back(line);
      line = hanging;
      lineHasWord = false;
      word = trimmedFront(raw);
    }
    if (!lineHasWord && measure(line + word) > width) {
      // A word longer than a whole line is broken between characters.
      for (char ch : word) {
        if (lineHasWord && measure(line + ch) > width) {
          lines.push_back(line);
          line = hanging;
          lineHasWord = false;
        }
        line += ch;
        lineHasWord = true;
      }
      // After the character-by-character break, the last piece stays on the open line, so the next
      // word can follow it.
      continue;
    }
    line += word;
    lineHasWord = lineHasWord || !word.empty();
  }
  // The last line is added when it holds a word, and also when nothing was added yet, so the
  // result is never empty.
  if (lineHasWord || lines.empty()) lines.push_back(line);
  return lines;
}

std::vector<int> Paginate(const std::vector<double>& heights, double firstRoom, double pageRoom) {
  std::vector<int> pages;
  int page = 0;
  double room = firstRoom;
  // pageEmpty starts false, because the current page may already hold something; a first block
  // taller than firstRoom then moves to page 1.
  bool pageEmpty = false;
  for (double h : heights) {
    // For example, heights 300, 500 and 900 with firstRoom 600 and pageRoom 1000 give pages 0, 1
    // and 2. A block taller than a page leaves room negative, so the next block always starts a
    // new page.
    if (h > room && !pageEmpty) {
      ++page;
      room = pageRoom;
      pageEmpty = true;
    }
    pages.push_back(page);
    room -= h;
    pageEmpty = false;
  }
  return pages;
}

std::string CsvText(const std::vector<std::vector<std::string>>& text) {
  std::string out;
  for (const auto& row : text) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c > 0) out += ',';
      const std::string& cell = row[c];
      // Only a cell with a comma, a double quote, CR or LF is quoted. The quotes inside are
      // doubled: say "hi" becomes "say ""hi""".
      if (cell.find_first_of(",\"\r\n") == std::string::npos) {
        out += cell;
        continue;
      }
      out += '"';
      for (char ch : cell) {
        if (ch == '"') out += '"';
        out += ch;
      }
      out += '"';
    }
    // Every row ends its record, including the last. An empty row gives an empty line, and rows of
    // different lengths give records with different field counts.
    out += "\r\n";
  }
  return out;
}

}  // namespace ox
