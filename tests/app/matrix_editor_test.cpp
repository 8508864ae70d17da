// The matrix data editor's rules without its window: size questions, typing, the checks
// before saving, file reading and writing, paste and the CSV layout.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/matrix_editor.h"
#include "model/matrix_file.h"
#include "numerics/error.h"
#include "numerics/numtext.h"
#include "store/data_file.h"
#include "support/temp_dir.h"

namespace {

using ox::GridKey;
using ox::GridSizeStep;
using ox::MatrixGrids;

// A filled 2 x 2 matrix whose every value is valid.
MatrixGrids Filled() {
  // MatrixGrids::Empty makes the heat transfer grid one row and one column larger than the size it
  // is given, as the Resize test below shows. Row 0 holds the secondary flows, column 0 holds the
  // primary flows, and the corner (0, 0) stays empty. The pressure drop grid has one row per
  // primary flow, with the flow in column 0 and its coefficient in column 1.
  MatrixGrids g = MatrixGrids::Empty(2, 2);
  // The secondary flows 0.5 and 1 rise from left to right, so the preview test below can spoil
  // that order by changing one of them.
  g.heatTransfer.At(0, 1) = "0.5";
  g.heatTransfer.At(0, 2) = "1";
  // The primary flows 5 and 10 are the same as the pressure drop flows set below, so both tables
  // run from 5 to 10 and PrimaryRangeMismatch has nothing to report.
  g.heatTransfer.At(1, 0) = "5";
  g.heatTransfer.At(2, 0) = "10";
  g.heatTransfer.At(1, 1) = "0.2";
  g.heatTransfer.At(1, 2) = "0.3";
  g.heatTransfer.At(2, 1) = "0.35";
  g.heatTransfer.At(2, 2) = "0.5";
  // Each pressure drop row is a flow and its coefficient; 5 and 10 match the heat transfer table's
  // primary flows.
  g.pressureDrop.At(0, 0) = "5";
  g.pressureDrop.At(0, 1) = "0.5";
  g.pressureDrop.At(1, 0) = "10";
  g.pressureDrop.At(1, 1) = "0.6";
  return g;
}

// One size-box case: the current size, the texts typed in the two boxes, the expected kind of step
// and message, and the proposed size, which is only checked when the step asks or rebuilds.
struct SizeCase {
  int rows, cols;
  const char *rowsText, *colsText;
  GridSizeStep::Kind kind;
  int newRows, newCols;
  const char* message;
};

TEST(MatrixGridSize, BoxesLeadToNothingARefusalAQuestionOrARebuild) {
  // The typed text is rounded before it is compared with the current size: "5.4" rounds to 5,
  // equal to the current 5, so nothing changes, while "6.6" rounds to 7 and asks. A current size
  // of 0 x 0 rebuilds without asking. Texts that are not numbers are refused with the same message
  // as sizes of 0 or below.
  const SizeCase cases[] = {
      {5, 3, "5", "3", GridSizeStep::Unchanged, 0, 0, ""},
      {0, 0, "5", "3", GridSizeStep::Rebuild, 5, 3, ""},
      {5, 3, "6", "3", GridSizeStep::Ask, 6, 3, ""},
      {5, 3, "0", "3", GridSizeStep::Refused, 0, 0, "Both grid sizes must be greater than 0"},
      {5, 3, "5", "-2", GridSizeStep::Refused, 0, 0, "Both grid sizes must be greater than 0"},
      {5, 3, "five", "3", GridSizeStep::Refused, 0, 0, "Both grid sizes must be greater than 0"},
      {5, 3, "5.4", "3", GridSizeStep::Unchanged, 5, 3, ""},  // still five rows
      {5, 3, "6.6", "3", GridSizeStep::Ask, 7, 3, ""},
      {5, 3, "0.4", "3", GridSizeStep::Ask, 2, 3, ""},  // below 1 after rounding: 2
      {5, 3, "501", "3", GridSizeStep::Refused, 0, 0, "Grid sizes must not be greater than 500"},
  };
  for (const SizeCase& c : cases) {
    const GridSizeStep step = ox::ApplyGridSize(c.rows, c.cols, c.rowsText, c.colsText);
    EXPECT_EQ(step.kind, c.kind) << c.rowsText << " x " << c.colsText;
    EXPECT_EQ(step.message, c.message) << c.rowsText;
    // Refused and Unchanged steps carry no usable size, so rows and cols are only compared when a
    // new size is proposed.
    if (c.kind == GridSizeStep::Ask || c.kind == GridSizeStep::Rebuild) {
      EXPECT_EQ(step.rows, c.newRows) << c.rowsText;
      EXPECT_EQ(step.cols, c.newCols) << c.rowsText;
    }
  }
}

TEST(MatrixGrids, GrowingKeepsTheTypedValues) {
  MatrixGrids g = Filled();
  // Growing from 2 x 2 to 3 x 4 makes the heat transfer grid 4 x 5 (one heading row and one
  // heading column more than the size) and the pressure drop grid 3 rows long.
  g.Resize(3, 4);
  EXPECT_EQ(g.heatTransfer.Rows(), 4);
  EXPECT_EQ(g.heatTransfer.Cols(), 5);
  EXPECT_EQ(g.pressureDrop.Rows(), 3);
  EXPECT_EQ(g.heatTransfer.At(2, 2), "0.5");
  EXPECT_EQ(g.pressureDrop.At(1, 1), "0.6");
  // Cells added by the growth start empty.
  EXPECT_EQ(g.heatTransfer.At(3, 4), "");
  // Row 4 is one past the last row index of a grid with four rows, so At throws rather than
  // returning a cell.
  EXPECT_THROW(g.heatTransfer.At(4, 0), ox::OxError);
}

// One keystroke case: the cell text before the key, the key and its character, the current row,
// whether the cell is locked, and the expected change, text and move.
struct KeyCase {
  const char* text;
  GridKey key;
  char ch;
  int row;
  bool locked;
  bool changed;
  const char* after;
  bool moves;
  int nextRow;
};

TEST(MatrixTyping, ListedCharactersAppendBackspaceClearsEnterMovesDownAndWraps) {
  // Only digits and the characters , - . / : ; are appended, so 'e' and a blank are ignored.
  // Backspace empties the whole cell instead of removing one character. A locked cell takes no
  // typing, but Enter still moves down from it.
  const KeyCase cases[] = {
      {"1", GridKey::Character, '2', 1, false, true, "12", false, 0},
      {"1", GridKey::Character, ',', 1, false, true, "1,", false, 0},
      {"", GridKey::Character, '-', 1, false, true, "-", false, 0},
      {"1", GridKey::Character, '.', 1, false, true, "1.", false, 0},
      {"1", GridKey::Character, '/', 1, false, true, "1/", false, 0},
      {"1", GridKey::Character, ':', 1, false, true, "1:", false, 0},
      {"1", GridKey::Character, ';', 1, false, true, "1;", false, 0},
      {"1", GridKey::Character, 'e', 1, false, false, "", false, 0},
      {"1", GridKey::Character, ' ', 1, false, false, "", false, 0},
      {"1.5", GridKey::Backspace, 0, 1, false, true, "", false, 0},
      {"1.5", GridKey::Other, 0, 1, false, false, "", false, 0},
      {"1.5", GridKey::Enter, 0, 1, false, false, "", true, 2},
      {"1.5", GridKey::Enter, 0, 5, false, false, "", true, 0},  // last of six rows
      {"", GridKey::Character, '7', 0, true, false, "", false, 0},
      {"", GridKey::Backspace, 0, 0, true, false, "", false, 0},
      {"", GridKey::Enter, 0, 0, true, false, "", true, 1},
  };
  for (const KeyCase& c : cases) {
    // Each case runs in a table of six rows, so Enter on row 5 wraps to row 0.
    const ox::TypingStep step = ox::TypeInCell(c.text, c.key, c.ch, c.row, 6, c.locked);
    EXPECT_EQ(step.changed, c.changed) << c.text << " + " << c.ch;
    // The resulting text is only compared when the step reports a change.
    if (step.changed) {
      EXPECT_EQ(step.text, c.after) << c.text << " + " << c.ch;
    }
    EXPECT_EQ(step.moveDown, c.moves) << c.text;
    if (c.moves) {
      EXPECT_EQ(step.nextRow, c.nextRow);
    }
  }
}

TEST(MatrixValidation, ValidGridsGiveNoReport) { EXPECT_EQ(ox::ValidateMatrixGrids(Filled()), ""); }

// A report has one block per faulty table: its heading, an underline, a blank line and then each
// message. The pressure drop block comes before the heat transfer block. Inside a block, the
// primary flow message comes before the HTC message.
TEST(MatrixValidation, EachFaultGivesItsMessageInItsBlock) {
  const std::string htHead = "Heat transfer coefficient table:\r\n--------------------------------";
  const std::string pdHead = "Pressure drop table:\r\n--------------------";
  // Each case spoils a fresh copy of Filled() and gives the whole expected report.
  struct Case {
    void (*spoil)(MatrixGrids&);
    std::string report;
  } cases[] = {
      {[](MatrixGrids& g) { g.heatTransfer.At(2, 0) = "0"; },
       htHead + "\r\n\r\nAll primary flow row values must be greater than 0."},
      {[](MatrixGrids& g) { g.heatTransfer.At(0, 2) = "abc"; },
       htHead + "\r\n\r\nAll secondary flow column values must be greater than 0."},
      {[](MatrixGrids& g) { g.heatTransfer.At(1, 1) = "0"; }, htHead + "\r\n\r\nAll HTC values must be greater than 0."},
      {[](MatrixGrids& g) { g.heatTransfer.At(2, 2) = ""; }, htHead + "\r\n\r\nAll HTC values must be greater than 0."},
      // The first row of the pressure drop table counts like any other.
      {[](MatrixGrids& g) { g.pressureDrop.At(0, 0) = "0"; }, pdHead + "\r\n\r\nAll PD values must be greater than 0."},
      {[](MatrixGrids& g) { g.pressureDrop.At(1, 1) = "-0.6"; },
       pdHead + "\r\n\r\nAll PD values must be greater than 0."},
      {[](MatrixGrids& g) {
         // Three faults in two tables give both blocks in one report, joined by a blank line.
         g.pressureDrop.At(1, 1) = "0";
         g.heatTransfer.At(1, 0) = "-5";
         g.heatTransfer.At(1, 1) = "0";
       },
       pdHead + "\r\n\r\nAll PD values must be greater than 0.\r\n\r\n" + htHead +
           "\r\n\r\nAll primary flow row values must be greater than 0." +
           "\r\n\r\nAll HTC values must be greater than 0."},
      // A velocity whose pressure drop overflows could be saved but never loaded (the heat
      // transfer table spans as far, so that only this fault is reported).
      {[](MatrixGrids& g) {
         // The pressure drop grid's row index 1 is reported as "Row 2", so row numbers in the
         // report start at 1.
         g.pressureDrop.At(1, 0) = "1E+300";
         g.heatTransfer.At(2, 0) = "1E+300";
       },
       pdHead +
           "\r\n\r\nRow 2: the velocity 1E+300 m/s with the coefficient 0.6 gives a pressure drop too large to "
           "calculate with."},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so the spoils of one case do not carry over to the next.
    MatrixGrids g = Filled();
    c.spoil(g);
    EXPECT_EQ(ox::ValidateMatrixGrids(g), c.report);
  }
}

// Tables whose primary flows (face velocities) end apart clamp one lookup where the other
// runs on: told in the report, with nothing said where the ranges agree.
TEST(MatrixValidation, PrimaryFlowsThatEndApartAreReported) {
  MatrixGrids g = Filled();
  // The pressure drop flows now run from 5 to 8 while the heat transfer flows still run from 5 to
  // 10.
  g.pressureDrop.At(1, 0) = "8";
  const std::string sentence =
      "The heat transfer table's primary flow values run from 5 to 10, the pressure drop table's from 5 to 8. "
      "Beyond the end of either table its last value is used.";
  EXPECT_EQ(ox::PrimaryRangeMismatch(g), sentence);
  // The validation report puts the same sentence under its own heading, and the preview carries it
  // unchanged.
  EXPECT_EQ(ox::ValidateMatrixGrids(g), "Primary flow values:\r\n--------------------\r\n\r\n" + sentence);
  EXPECT_EQ(ox::PreviewOf(g).rangeMismatch, sentence);
  // Rows in between may differ; the ends decide. Empty cells do not count.
  g = Filled();
  // A third pressure drop row moves the last flow, 10, to row 2 and puts 7 in between. The ends
  // are 5 and 10 again, so nothing is reported.
  g.pressureDrop.Resize(3, 2);
  g.pressureDrop.At(2, 0) = g.pressureDrop.At(1, 0);
  g.pressureDrop.At(2, 1) = "0.7";
  g.pressureDrop.At(1, 0) = "7";
  EXPECT_EQ(ox::PrimaryRangeMismatch(g), "");
  // Emptying the heat transfer table's last primary flow makes that table end at 5, which no
  // longer matches the pressure drop table's end at 10.
  g.heatTransfer.At(2, 0) = "";
  EXPECT_NE(ox::PrimaryRangeMismatch(g), "");
}

// A pressure drop table longer than the heat transfer table is shown and saved whole.
TEST(MatrixGridsTest, APressureDropTableLongerThanTheHeatTransferTableKeepsItsRows) {
  ox::MatrixFileContent content;
  content.heatTransfer = ox::HeatTransferTable(Filled());
  // Table2D(3, 1) has four rows and two columns. The loop fills flows 5, 10, 15 and 20 with
  // coefficients 0.5, 0.55, 0.6 and 0.65.
  ox::Table2D pd(3, 1);
  for (int i = 0; i < 4; ++i) pd.At(i, 0) = 5.0 * (i + 1), pd.At(i, 1) = 0.5 + 0.05 * i;
  content.pressureDrop = pd;
  const MatrixGrids g = ox::GridsFromContent(content);
  // The grid size follows the heat transfer table's two primary flows, while the pressure drop
  // grid keeps all four of its rows.
  EXPECT_EQ(g.rows, 2);
  EXPECT_EQ(g.pressureDrop.Rows(), 4);
  EXPECT_EQ(g.pressureDrop.At(3, 0), "20");
  // The grids turn back into exactly the table they came from.
  EXPECT_EQ(ox::PressureDropTable(g), pd);
  // Exported as CSV and imported again, every row comes back.
  EXPECT_EQ(ox::ParseMatrixCsv(ox::FormatMatrixCsv("long", g)).grids, g);
  // Growing the tables for a paste keeps the longer table's rows.
  MatrixGrids grown = g;
  // Resizing to 3 rows would shorten the four-row pressure drop grid, but its extra row is kept.
  grown.Resize(3, 2);
  EXPECT_EQ(grown.pressureDrop.Rows(), 4);
  EXPECT_EQ(grown.pressureDrop.At(3, 1), g.pressureDrop.At(3, 1));
}

// Each test gets its own temporary folder for the files it writes.
class MatrixFileTest : public testing::Test {
 protected:
  oxtest::TempDir dir;
};

TEST_F(MatrixFileTest, WrittenGridsLoadBackAsTheSameTablesAndGrids) {
  const std::string path = dir.File("core.vkq");
  ox::WriteMatrixContent(path, "core 600 x 400", Filled());
  ox::Table2D ht, pressure, coefficients;
  // LoadMatrixFile fills three tables from one written file and returns true on success.
  ASSERT_TRUE(ox::LoadMatrixFile(path, ht, pressure, coefficients));
  EXPECT_EQ(ht, ox::HeatTransferTable(Filled()));
  EXPECT_DOUBLE_EQ(coefficients.At(2, 1), 0.6);

  const ox::MatrixFileContent content = ox::ReadMatrixContent(path);
  // The writer stamps the file with the version text "MATRIX 1.0" next to the description it was
  // given.
  EXPECT_EQ(content.version, "MATRIX 1.0");
  EXPECT_EQ(content.description, "core 600 x 400");
  // Writing the grids and reading them back gives grids equal to the ones that were written.
  EXPECT_EQ(ox::GridsFromContent(content), Filled());
}

TEST_F(MatrixFileTest, AMissingTableFollowsTheOthersRowCount) {
  // The content's fields in order are version, description, heat transfer table and an optional
  // pressure drop table.
  ox::MatrixFileContent onlyHt{"MATRIX 1.0", "", ox::HeatTransferTable(Filled()), std::nullopt};
  MatrixGrids g = ox::GridsFromContent(onlyHt);
  EXPECT_EQ(g.rows, 2);
  EXPECT_EQ(g.cols, 2);
  // The missing pressure drop grid is made with the heat transfer table's two rows, all of them
  // empty.
  EXPECT_EQ(g.pressureDrop.At(1, 1), "");
  EXPECT_EQ(g.heatTransfer.At(2, 2), "0.5");

  // With only a pressure drop table, its three rows set the grid size and the column count falls
  // back to 1, as the heat transfer grid's empty (3, 1) cell shows.
  ox::Table2D pd(2, 1);  // three rows
  pd.At(2, 0) = 20;
  ox::MatrixFileContent onlyPd{"MATRIX 1.0", "", std::nullopt, pd};
  g = ox::GridsFromContent(onlyPd);
  EXPECT_EQ(g.rows, 3);
  EXPECT_EQ(g.cols, 1);  // one secondary flow column
  EXPECT_EQ(g.pressureDrop.At(2, 0), "20");
  EXPECT_EQ(g.heatTransfer.At(3, 1), "");

  g = ox::GridsFromContent(ox::MatrixFileContent{});
  EXPECT_EQ(g.rows, 2);  // neither table: 2 by 2 empty grids
  EXPECT_EQ(g.cols, 2);
}

TEST_F(MatrixFileTest, ACoolingSystemFileIsRefusedByName) {
  // The file is written through the store with a cooling system version, so ReadMatrixContent
  // meets a real store file whose version is not a matrix version.
  const std::string path = dir.File("race-car.csy");
  ox::CDataFile store;
  store.InitialiseStore("");
  store.SetValue("SYSTEM:FILEVERSION", "C COOLING SYSTEM 1.0");
  store.SaveFile(path, false);
  try {
    ox::ReadMatrixContent(path);
    FAIL() << "a cooling system file was read as a matrix";
  } catch (const ox::OxError& e) {
    // The message names the file without its folder.
    EXPECT_EQ(e.Description(), "race-car.csy is a cooling system file, not a matrix data file.");
  }
}

TEST_F(MatrixFileTest, AFailedSaveLeavesTheOldFile) {
  const std::string path = dir.File("core.vkq");
  ox::WriteMatrixContent(path, "old", Filled());
  const std::string before = oxtest::ReadAll(path);
  MatrixGrids changed = Filled();
  changed.heatTransfer.At(1, 1) = "9";
  // With the failure set by 0, the write throws. The failure is cleared with -1 before the file on
  // disk is compared with what it held before.
  ox::CDataFile::InjectSaveFailureForTesting(0);
  EXPECT_THROW(ox::WriteMatrixContent(path, "new", changed), ox::OxError);
  ox::CDataFile::InjectSaveFailureForTesting(-1);
  EXPECT_EQ(oxtest::ReadAll(path), before);
}

// MatrixSaveName replaces any extension with .vkq and adds .vkq when there is none; the folder
// part is left as it is.
TEST(MatrixSaveName, AnyExtensionBecomesVkq) {
  EXPECT_EQ(ox::MatrixSaveName("/data/radiator"), "/data/radiator.vkq");
  EXPECT_EQ(ox::MatrixSaveName("/data/radiator.txt"), "/data/radiator.vkq");
  EXPECT_EQ(ox::MatrixSaveName("/data/radiator.vkq"), "/data/radiator.vkq");
  EXPECT_EQ(ox::MatrixSaveName("radiator"), "radiator.vkq");
}

TEST(ReadDecimal, PointOrCommaAsSpreadsheetsWriteThem) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {{"1.5", 1.5},       {"1,5", 1.5},   {" -0,25 ", -0.25}, {"1.234,5", 1234.5}, {"1,234.5", 1234.5},
               {"1,234,567", 1234567}, {"1.234.567", 1234567}, {"2e3", 2000}, {"+4", 4},
               {"", std::nullopt},  {"abc", std::nullopt}, {"1.5x", std::nullopt}, {"1e999", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(ox::ReadDecimal(c.text), c.value) << c.text;
}

TEST(MatrixPaste, ABlockWithDecimalCommasLandsAtTheCurrentCell) {
  // The block is split at tabs and line breaks and decimal commas become points. The last line's
  // empty fourth cell is kept, and the final line break adds no row.
  const ox::CellBlock block = ox::ParsePastedBlock("0,5\t1\t2\t4\r\n5\t0,2\t0,3\t0,4\r\n10\t0,35\t0,5\t\r\n");
  ASSERT_EQ(block.size(), 3u);
  ASSERT_EQ(block[0].size(), 4u);
  EXPECT_EQ(block[2][3], "");
  MatrixGrids g = MatrixGrids::Empty(5, 3);
  // A 3 x 4 block placed at (0, 0) fits the 6 x 4 heat transfer grid of a 5 x 3 table, so the plan
  // neither grows nor refuses.
  const ox::PastePlan plan = ox::PlanPaste(g, ox::MatrixTable::HeatTransfer, 0, 0, block);
  EXPECT_EQ(plan.refusal, "");
  EXPECT_FALSE(plan.grows);
  g.heatTransfer.At(0, 0) = "";
  ox::PasteInto(g, ox::MatrixTable::HeatTransfer, 0, 0, block);
  // The pasted block's first cell, "0,5", lands on the heading corner, which paste leaves empty.
  EXPECT_EQ(g.heatTransfer.At(0, 0), "");  // the corner keeps out
  EXPECT_EQ(g.heatTransfer.At(0, 1), "1");
  EXPECT_EQ(g.heatTransfer.At(1, 1), "0.2");
  EXPECT_EQ(g.heatTransfer.At(2, 2), "0.5");
  EXPECT_EQ(g.heatTransfer.At(2, 3), "");
}

TEST(MatrixPaste, ABlockLargerThanTheTableAsksToGrowAndKeepsTypedValues) {
  MatrixGrids g = Filled();
  const ox::CellBlock block = ox::ParsePastedBlock("1\t2\t3\n4\t5\t6\n7\t8\t9");
  // A 3 x 3 block placed at heat transfer cell (2, 1) reaches row 4 and column 3. The table must
  // therefore grow to 4 rows and 3 columns, one fewer each way than the grid's last cell index
  // plus one.
  ox::PastePlan plan = ox::PlanPaste(g, ox::MatrixTable::HeatTransfer, 2, 1, block);
  EXPECT_TRUE(plan.grows);
  EXPECT_EQ(plan.rows, 4);
  EXPECT_EQ(plan.cols, 3);
  EXPECT_EQ(plan.question, "The pasted block needs 4 rows and 3 columns. Enlarge the table?");
  g.Resize(plan.rows, plan.cols);
  ox::PasteInto(g, ox::MatrixTable::HeatTransfer, 2, 1, block);
  // Resizing before the paste keeps the earlier values outside the pasted block.
  EXPECT_EQ(g.heatTransfer.At(1, 1), "0.2");  // typed before
  EXPECT_EQ(g.heatTransfer.At(4, 3), "9");
  // Growing for a heat transfer paste also lengthens the pressure drop grid to the new row count.
  EXPECT_EQ(g.pressureDrop.Rows(), 4);

  plan = ox::PlanPaste(Filled(), ox::MatrixTable::PressureDrop, 1, 0, block);
  EXPECT_NE(plan.refusal, "");  // three columns into a two-column table
  // A 2 x 2 block placed at pressure drop row 1 reaches row 2, so the table needs 3 rows, while
  // its column count stays at the table's 2.
  plan = ox::PlanPaste(Filled(), ox::MatrixTable::PressureDrop, 1, 0, ox::ParsePastedBlock("1\t2\n3\t4\n"));
  EXPECT_TRUE(plan.grows);
  EXPECT_EQ(plan.rows, 3);
  EXPECT_EQ(plan.cols, 2);
}

TEST(MatrixPaste, TextThatIsNoNumberIsRefusedByCell) {
  try {
    ox::ParsePastedBlock("1\t2\n3\tkW/m2\n");
    FAIL();
  } catch (const ox::OxError& e) {
    // The cell and the line are counted from 1, and the text that is not a number is quoted as it
    // was pasted.
    EXPECT_EQ(e.Description(), "Cell 2 of line 2 of the pasted block is not a number: \"kW/m2\"");
  }
}

TEST(MatrixCopy, SelectedCellsBecomeTabSeparatedLines) {
  // The copy covers rows 1 to 2 and columns 0 to 2 inclusive, and every line, including the last,
  // ends in "\n".
  EXPECT_EQ(ox::CopyBlock(Filled().heatTransfer, 1, 0, 2, 2), "5\t0.2\t0.3\n10\t0.35\t0.5\n");
}

TEST(MatrixCsv, WrittenLayoutReadsBackToTheSameGrids) {
  MatrixGrids g = Filled();
  // A value with many digits must come back as the very same text after the CSV round trip.
  g.heatTransfer.At(1, 1) = ox::FormatGeneral(1.0 / 3);
  const std::string csv = ox::FormatMatrixCsv("core, \"wide\"", g);
  // The description is quoted with its inner quotes doubled, lines end in \r\n, and the first
  // HTData row begins with the empty corner cell.
  EXPECT_EQ(csv.rfind("Description,\"core, \"\"wide\"\"\"\r\nHTData\r\n,0.5,1\r\n", 0), 0u);
  const ox::MatrixCsv back = ox::ParseMatrixCsv(csv);
  EXPECT_EQ(back.description, "core, \"wide\"");
  EXPECT_EQ(back.grids, g);
}

TEST(MatrixCsv, SemicolonsWithDecimalCommasAndPaddedRowsAreRead) {
  const ox::MatrixCsv csv = ox::ParseMatrixCsv(
      "\xEF\xBB\xBFHTData;;;\r\nv \\ m;0,5;1;\r\n5;0,2;0,3;\r\n\r\n10;0,35;0,5\r\nPDData;;\r\n5;0,5\r\n10;0,6\r\n");
  // Without a Description line, hasDescription is false.
  EXPECT_FALSE(csv.hasDescription);
  EXPECT_EQ(csv.grids, Filled());
}

TEST(MatrixCsv, MalformedFilesAreRefusedWithLineAndReason) {
  const struct {
    const char* text;
    const char* description;
  } cases[] = {
      {"", "Line 1: no HTData table"},
      {"1,2,3\n", "Line 1: expected Description, HTData or PDData"},
      {"HTData\n,0.5,1\n5,0.2,0.3\n", "Line 3: no PDData table"},
      {"HTData\n,0.5,1\n5,0.2,x\nPDData\n5,0.5\n", "Line 3: \"x\" is not a number"},
      {"HTData\n,0.5,1\n5,0.2,0.3,0.4\nPDData\n5,0.5\n", "Line 3: 4 values where the secondary flow row has 3"},
      {"HTData\n,0.5,1\n5,0.2,0.3\n10,1,1\nPDData\n", "Line 5: PDData holds no rows"},
      {"HTData\n,0.5,1\nPDData\n", "Line 1: HTData needs its row of secondary flows and at least one row of values"},
      {"HTData\n,0.5,1\n5,0.2,0.3\nPDData\n5,0.5,7\n", "Line 5: a PDData row holds a flow and a coefficient, not 3 values"},
      {"PDData\n5,0.5\n", "Line 1: PDData must follow the HTData table"},
      {"HTData\n,\"0.5\n", "Line 2: a quote is not closed"},
  };
  // Every case must throw OxError; if one is parsed without an error, the test fails and shows
  // that text.
  for (const auto& c : cases) {
    try {
      ox::ParseMatrixCsv(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ox::OxError& e) {
      EXPECT_EQ(e.Description(), c.description) << c.text;
    }
  }
}

TEST(MatrixPreview, NonPositivePointsAndFallingAxesAreFlagged) {
  MatrixGrids g = Filled();
  g.heatTransfer.At(2, 2) = "0";     // a typo'd coefficient
  g.pressureDrop.At(1, 0) = "4";     // velocity falls
  g.heatTransfer.At(0, 2) = "0.25";  // secondary flows fall
  g.heatTransfer.At(1, 1) = "";      // not yet typed: left out
  const ox::MatrixPreview p = ox::PreviewOf(g);
  // The preview draws one heat transfer series per secondary flow column, so the two columns give
  // two series.
  ASSERT_EQ(p.heatTransfer.size(), 2u);
  // The empty cell (1, 1) is left out of the first series, leaving one point.
  EXPECT_EQ(p.heatTransfer[0].points.size(), 1u);
  EXPECT_FALSE(p.heatTransfer[0].badLabel);
  // The second column's label, 0.25, falls below the first label, 0.5, so that label is flagged.
  EXPECT_TRUE(p.heatTransfer[1].badLabel);
  ASSERT_EQ(p.heatTransfer[1].points.size(), 2u);
  EXPECT_FALSE(p.heatTransfer[1].points[0].bad);
  // The zero coefficient at (2, 2) is the flagged point of the second series, while 0.3 above it
  // is not.
  EXPECT_TRUE(p.heatTransfer[1].points[1].bad);
  ASSERT_EQ(p.pressureDrop.points.size(), 2u);
  // The pressure drop flow 4 falls below the 5 before it, so the second pressure drop point is
  // flagged.
  EXPECT_TRUE(p.pressureDrop.points[1].bad);
  // badPoints counts the zero coefficient and the falling flow; the flagged label is not counted.
  EXPECT_EQ(p.badPoints, 2);
  EXPECT_EQ(ox::PreviewOf(Filled()).badPoints, 0);
}

}  // namespace
