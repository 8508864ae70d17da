// The printed report's content before it meets a printer: the header, the table's
// printed lines, the specific heats, listings, wrapping, page breaks, CSV and the stored
// choice of items.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/print_layout.h"
#include "app/settings.h"
#include "numerics/numtext.h"

namespace {

std::vector<std::string> Texts(const std::vector<ox::PrintLine>& lines) {
  std::vector<std::string> out;
  for (const auto& line : lines) {
    std::string text = line.rule ? "----" : "";
    for (const auto& cell : line.cells) text += (text.empty() ? "" : "|") + cell.text;
    out.push_back(text);
  }
  return out;
}

TEST(PrintLayout, HeaderNamesProductFileDescriptionAndTime) {
  const auto lines = ox::HeaderLines("race-car", "A warm day", "12/12/26", "20:15");
  EXPECT_EQ(Texts(lines), (std::vector<std::string>{"Oxtavel 2.3.0", "", "", "File name: race-car", "A warm day",
                                                     "Printed on 12/12/26 at 20:15", "----", "", "", "", ""}));
  EXPECT_EQ(lines[0].points, 10);
  EXPECT_TRUE(lines[0].bold);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    EXPECT_FALSE(lines[i].bold) << i;
    if (!lines[i].rule) {
      EXPECT_EQ(lines[i].points, 8) << i;
    }
  }
}

TEST(PrintLayout, UntitledDocumentPrintsFileNameAlone) {
  EXPECT_EQ(ox::PrintedFileName(""), "");
  EXPECT_EQ(ox::PrintedFileName("/home/u/cars/race-car.csy"), "race-car");
  EXPECT_EQ(Texts(ox::HeaderLines(ox::PrintedFileName(""), "", "d", "t"))[3], "File name: ");
}

TEST(PrintLayout, TablePrintsOneLinePerColumnWithCellsThousandTwipsApart) {
  // A 5 x 4 sweep: 7 columns (labels and six speeds) by 7 rows (two headings, five heats).
  std::vector<std::vector<std::string>> table(7, std::vector<std::string>(7));
  for (int r = 0; r < 7; ++r)
    for (int c = 0; c < 7; ++c) table[r][c] = std::to_string(r) + "," + std::to_string(c);
  const auto lines = ox::TableLines(table);
  ASSERT_EQ(lines.size(), 7u);
  for (std::size_t c = 0; c < lines.size(); ++c) {
    ASSERT_EQ(lines[c].cells.size(), 7u);
    for (std::size_t r = 0; r < 7; ++r) {
      EXPECT_EQ(lines[c].cells[r].x, (r + 0.5) * 1000);
      EXPECT_EQ(lines[c].cells[r].text, table[r][c]);
    }
  }
}

// Marked cells keep their text and place; the note under the table names only the marks
// that occur.
TEST(PrintLayout, MarkedTableCellsAndTheNoteUnderTheTable) {
  using S = ox::CellStyle;
  const std::vector<std::vector<std::string>> table{{"a", "b"}, {"c", "d"}};
  const std::string both = std::string(ox::kItalicNote) + "  " + ox::kStruckNote;
  const struct {
    std::vector<std::vector<S>> styles;
    std::string note;  // "" for none
  } cases[] = {
      {{{S::Plain, S::Plain}, {S::Plain, S::Plain}}, ""},
      {{{S::Plain, S::Italic}, {S::Plain, S::Plain}}, ox::kItalicNote},
      {{{S::Plain, S::Plain}, {S::Struck}}, ox::kStruckNote},  // a short row counts as plain
      {{{S::Struck, S::Plain}, {S::Plain, S::Italic}}, both},
  };
  for (const auto& c : cases) {
    const auto lines = ox::TableLines(table, 1000, &c.styles);
    ASSERT_EQ(lines.size(), c.note.empty() ? 2u : 4u) << c.note;
    for (std::size_t col = 0; col < 2; ++col)
      for (std::size_t row = 0; row < 2; ++row) {
        const ox::PrintCell& cell = lines[col].cells[row];
        EXPECT_EQ(cell.text, table[row][col]);
        const S expected = col < c.styles[row].size() ? c.styles[row][col] : S::Plain;
        EXPECT_EQ(cell.style, expected) << row << "," << col;
      }
    if (!c.note.empty()) {
      EXPECT_TRUE(lines[2].cells.empty());
      ASSERT_EQ(lines[3].cells.size(), 1u);
      EXPECT_EQ(lines[3].cells[0].text, c.note);
    }
  }
  EXPECT_EQ(ox::TableLines(table).size(), 2u);
}

TEST(PrintLayout, SpecificHeatsInTheGeneralNumberFormat) {
  EXPECT_EQ(Texts(ox::SpecificHeatLines(1.005, 2.1, 4.2)),
            (std::vector<std::string>{"Specific heat capacities:", "\tAir = 1.005 [kJ/kg.C]",
                                      "\tOil = 2.1 [kJ/kg.C]", "\tWater = 4.2 [kJ/kg.C]", ""}));
}

TEST(PrintLayout, ListingSplitsAtEveryKindOfLineBreak) {
  EXPECT_EQ(Texts(ox::TextLines("a\r\nb\n\r\nc\rd\r\n")), (std::vector<std::string>{"a", "b", "", "c", "d"}));
  EXPECT_TRUE(ox::TextLines("").empty());
}

TEST(PrintLayout, CellsPastTheEdgeContinueOnTheNextLineWhole) {
  std::vector<ox::PrintCell> cells;
  for (int r = 0; r < 6; ++r) cells.push_back({(r + 0.5) * 1000, std::to_string(r)});
  const std::vector<double> widths(6, 600);
  // Room up to 4000: cells at 500, 1500, 2500 fit (2500 + 600); 3500 does not, and
  // moves to 1500 with 4500 after it at 2500; 5500 moves again.
  const auto lines = ox::WrapCells(cells, widths, 4000);
  ASSERT_EQ(lines.size(), 3u);
  ASSERT_EQ(lines[0].size(), 3u);
  ASSERT_EQ(lines[1].size(), 2u);
  ASSERT_EQ(lines[2].size(), 1u);
  EXPECT_EQ(lines[1][0].text, "3");
  EXPECT_EQ(lines[1][0].x, 1500);
  EXPECT_EQ(lines[1][1].x, 2500);
  EXPECT_EQ(lines[2][0].text, "5");
  EXPECT_EQ(lines[2][0].x, 1500);
  // Everything fits: one line, unchanged.
  EXPECT_EQ(ox::WrapCells(cells, widths, 10000).size(), 1u);
}

TEST(PrintLayout, LongTextWrapsAtBlanksUnderItsIndent) {
  // One twip per character; a tab counts as four characters.
  auto measure = [](const std::string& t) {
    double w = 0;
    for (char ch : t) w += ch == '\t' ? 4 : 1;
    return w;
  };
  EXPECT_EQ(ox::WrapText("\tshort", 20, measure), (std::vector<std::string>{"\tshort"}));
  EXPECT_EQ(ox::WrapText("\tDescription = one two three four", 20, measure),
            (std::vector<std::string>{"\tDescription =", "\t\tone two", "\t\tthree four"}));
  // A word longer than a line is broken, nothing is lost.
  const auto pieces = ox::WrapText("abcdefghijklmnopqrstuvwxyz", 10, measure);
  std::string joined;
  for (const auto& p : pieces) joined += p.substr(p.find_first_not_of('\t'));
  EXPECT_EQ(joined, "abcdefghijklmnopqrstuvwxyz");
  for (const auto& p : pieces) EXPECT_LE(measure(p), 10) << p;
}

TEST(PrintLayout, PagesBreakBetweenWholeBlocks) {
  struct Case {
    std::vector<double> heights;
    double first, page;
    std::vector<int> pages;
  } cases[] = {
      {{10, 10, 10}, 30, 100, {0, 0, 0}},
      {{10, 10, 10}, 25, 100, {0, 0, 1}},          // the third would cross the bottom
      {{10, 10, 10, 10}, 15, 20, {0, 1, 1, 2}},    // every new page has room for two
      {{50, 10}, 20, 30, {1, 2}},                  // taller than a page: alone on its own page
      {{}, 10, 10, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ox::Paginate(c.heights, c.first, c.page), c.pages);
}

TEST(PrintLayout, CsvQuotesOnlyWhatNeedsIt) {
  EXPECT_EQ(ox::CsvText({{"Heat, total", " [kW] ", "say \"hi\""}, {"1.5", "", "2"}}),
            "\"Heat, total\", [kW] ,\"say \"\"hi\"\"\"\r\n1.5,,2\r\n");
}

class PrintChoiceTest : public testing::Test {
 protected:
  void SetUp() override { ox::SetSettings(&settings); }
  void TearDown() override { ox::SetSettings(nullptr); }
  ox::MemorySettings settings;
};

TEST_F(PrintChoiceTest, AbsentKeysCountAsTickedAndZeroAsNot) {
  ox::PrintChoice c = ox::ReadPrintChoice();
  EXPECT_TRUE(c.system && c.range && c.table && c.data);
  ox::SaveSetting("Print", "Range", "0");
  ox::SaveSetting("Print", "Data", "0");
  c = ox::ReadPrintChoice();
  EXPECT_TRUE(c.system && !c.range && c.table && !c.data);
  EXPECT_EQ(c.Items(), (std::vector<ox::PrintItem>{ox::PrintItem::System, ox::PrintItem::Table}));
}

TEST_F(PrintChoiceTest, NothingTickedInTheFilePrintsTheSystem) {
  for (const char* key : ox::kPrintKeys) ox::SaveSetting("Print", key, "0");
  const ox::PrintChoice c = ox::ReadPrintChoice();
  EXPECT_TRUE(c.system);
  EXPECT_FALSE(c.range || c.table || c.data);
}

TEST_F(PrintChoiceTest, SavedAsOneAndZero) {
  ox::SavePrintChoice({true, false, true, false});
  EXPECT_EQ(ox::GetSetting("Print", "System", "?"), "1");
  EXPECT_EQ(ox::GetSetting("Print", "Range", "?"), "0");
  EXPECT_EQ(ox::GetSetting("Print", "Table", "?"), "1");
  EXPECT_EQ(ox::GetSetting("Print", "Data", "?"), "0");
}

}  // namespace

namespace {

// A table of 2 heading rows and 1 heading column over 41 x 31 values in pieces of at
// most 9 columns and 20 rows: every value once, every piece with all the headings, the
// values of a line in their table row as on screen.
TEST(TableSplit, EveryValueOnceAndTheHeadingsOnEveryPiece) {
  const int rows = 2 + 31, cols = 1 + 41;
  std::vector<std::vector<std::string>> text(rows, std::vector<std::string>(cols));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) text[r][c] = std::to_string(r) + " " + std::to_string(c);
  const std::vector<ox::TablePart> parts = ox::SplitTable(rows, cols, 2, 1, 9, 20);
  EXPECT_EQ(parts.size(), 5u * 2u);  // 41 columns in 5 bands, 31 rows in 2
  std::map<std::string, int> seen;
  for (const ox::TablePart& part : parts) {
    const std::vector<ox::PrintLine> lines = ox::TablePartLines(text, 2, 1, part, 1000);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(2 + part.endRow - part.firstRow));
    for (std::size_t l = 0; l < lines.size(); ++l) {
      const int row = l < 2 ? static_cast<int>(l) : part.firstRow + static_cast<int>(l) - 2;
      const auto& cells = lines[l].cells;
      ASSERT_EQ(cells.size(), static_cast<std::size_t>(1 + part.endCol - part.firstCol));
      EXPECT_EQ(cells[0].text, std::to_string(row) + " 0");  // the heading column
      for (std::size_t k = 0; k < cells.size(); ++k) {
        EXPECT_EQ(cells[k].x, (static_cast<double>(k) + 0.5) * 1000);
        const int col = k == 0 ? 0 : part.firstCol + static_cast<int>(k) - 1;
        EXPECT_EQ(cells[k].text, std::to_string(row) + " " + std::to_string(col));
        if (row >= 2 && col >= 1) ++seen[cells[k].text];
      }
    }
  }
  EXPECT_EQ(seen.size(), 41u * 31u);
  for (const auto& [cell, count] : seen) EXPECT_EQ(count, 1) << cell;
}

TEST(TableSplit, SmallTablesAndDegenerateRoomsGiveOnePiecePerBand) {
  EXPECT_EQ(ox::SplitTable(5, 4, 2, 1, 10, 10).size(), 1u);
  EXPECT_EQ(ox::SplitTable(2, 1, 2, 1, 10, 10).size(), 1u);  // headings alone
  EXPECT_EQ(ox::SplitTable(5, 4, 2, 1, 0, -3).size(), 3u * 3u);  // no room: one value per piece
  EXPECT_EQ(ox::PageNumberText(2, 5), "Page 2 of 5");
}

}  // namespace
