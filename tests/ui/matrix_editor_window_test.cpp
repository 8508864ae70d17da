// The Matrix Data Editor window: grid sizes and their questions, typing, saving with the
// doubtful-values question, Save As names, paste, CSV exchange, unsaved changes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <filesystem>
#include <qcustomplot.h>

#include "app/matrix_editor.h"
#include "app/settings.h"
#include "store/data_file.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "ui/frm_edit_matrix_file.h"
#include "ui/matrix_grid.h"
#include "ui/matrix_preview.h"
#include "ui_fixtures.h"

namespace {

using oxtest::Fake;

// Each test gets a fresh editor whose data path is its own temporary folder.
class MatrixEditor : public testing::Test {
 protected:
  void SetUp() override {
    // DataPath is set before Load, since Load runs first with it in place.
    ox::Options().DataPath = dir.path().string();
    editor.Load();
  }
  std::string Cell(oxui::MatrixGrid& grid, int row, int col) { return grid.item(row, col)->text().toStdString(); }
  // Types into each spin box's line edit and makes the box interpret the text, as a user would,
  // then applies the size. Questions and refusals go to the fake.
  void SetSize(const char* rows, const char* cols) {
    editor.RowsBox().findChild<QLineEdit*>()->setText(rows);
    editor.ColsBox().findChild<QLineEdit*>()->setText(cols);
    editor.RowsBox().interpretText();
    editor.ColsBox().interpretText();
    editor.ApplyGridSize();
  }
  // A 2 x 2 matrix whose every value is valid, with one value to spoil.
  void ShowValid(const char* htc11 = "0.2") {
    // Empty(2,2) gives a 3 x 3 heat transfer grid, one header row and one header column included,
    // and a 2 x 2 pressure drop grid, as the loops below fill them.
    ox::MatrixGrids g = ox::MatrixGrids::Empty(2, 2);
    // Row 0 holds the secondary flow values after an empty corner, and column 0 holds the primary
    // flow values; htc11 goes to cell (1,1).
    const char* ht[3][3] = {{"", "0.5", "1"}, {"5", htc11, "0.3"}, {"10", "0.35", "0.5"}};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) g.heatTransfer.At(i, j) = ht[i][j];
    // Each pressure drop row holds a primary flow and its value, with primary flows 5 and 10 as in
    // the heat transfer rows.
    const char* pd[2][2] = {{"5", "0.5"}, {"10", "0.6"}};
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) g.pressureDrop.At(i, j) = pd[i][j];
    editor.ShowGrids(g);
  }
  // Reads a saved file back through CDataFile and returns one stored array by its key.
  ox::Table2D StoredTable(const std::string& path, const char* key) {
    ox::CDataFile store;
    store.LoadFile(path);
    return store.GetArray(key);
  }

  oxtest::TempDir dir;
  oxui::frmEditMatrixFile editor;
};

TEST_F(MatrixEditor, FirstOpeningGivesFiveByThreeValuesOnTheFirstTab) {
  EXPECT_EQ(editor.Rows(), 5);
  EXPECT_EQ(editor.Cols(), 3);
  // The heat transfer grid has one more row and one more column than the size, for the headers: 5
  // x 3 gives 6 x 4. The pressure drop grid has 5 rows and 2 columns.
  EXPECT_EQ(editor.HeatTransferGrid().rowCount(), 6);
  EXPECT_EQ(editor.HeatTransferGrid().columnCount(), 4);
  EXPECT_EQ(editor.PressureDropGrid().rowCount(), 5);
  EXPECT_EQ(editor.PressureDropGrid().columnCount(), 2);
  EXPECT_EQ(editor.Tabs().currentIndex(), 0);
  EXPECT_EQ(editor.Tabs().tabText(0).toStdString(), "Heat Transfer Coefficients");
  EXPECT_EQ(editor.Tabs().tabText(1).toStdString(), "Pressure Drop Values");
  EXPECT_TRUE(editor.windowTitle().startsWith("Matrix Data Editor"));
  EXPECT_EQ(editor.HeatTransferGrid().item(0, 0)->background().color(), QColor(150, 150, 150));
  EXPECT_EQ(editor.HeatTransferGrid().item(0, 2)->background().color(), QColor(220, 220, 220));
  EXPECT_EQ(editor.PressureDropGrid().item(3, 0)->background().color(), QColor(220, 220, 220));
  EXPECT_FALSE(editor.IsModified());
}

TEST_F(MatrixEditor, StoredSizesAreUsedAndKeptOnClose) {
  ox::SaveSetting("EditMatrixFile", "NRows", "7");
  ox::SaveSetting("EditMatrixFile", "NCols", "2");
  oxui::frmEditMatrixFile other;
  other.Load();
  // NRows 7 and NCols 2 give an 8 x 3 heat transfer grid.
  EXPECT_EQ(other.HeatTransferGrid().rowCount(), 8);
  EXPECT_EQ(other.HeatTransferGrid().columnCount(), 3);
  other.show();
  // Closing stores the sizes and the window position.
  other.mnuFClose_Click();
  EXPECT_EQ(ox::GetSetting("EditMatrixFile", "NRows", ""), "7");
  EXPECT_NE(ox::GetSetting("EditMatrixFile", "Left", ""), "");
}

TEST_F(MatrixEditor, ChangingTheSizeWithDataAsksAndNoKeepsTheOldSize) {
  editor.HeatTransferGrid().item(1, 1)->setText("1.5");
  // With No, the old size stays, the spin box goes back to 5 and the typed value is kept.
  Fake().answers.push_back(ox::MsgResult::No);
  SetSize("6", "3");
  ASSERT_EQ(Fake().Texts(), (std::vector<std::string>{"Changing grid size will reset all data. Proceed anyway?"}));
  EXPECT_EQ(editor.Rows(), 5);
  EXPECT_EQ(editor.RowsBox().text().toStdString(), "5");
  EXPECT_EQ(Cell(editor.HeatTransferGrid(), 1, 1), "1.5");

  SetSize("6", "3");  // answered Yes
  EXPECT_EQ(editor.HeatTransferGrid().rowCount(), 7);
  EXPECT_EQ(editor.PressureDropGrid().rowCount(), 6);
  // Accepting the new size clears all the data.
  EXPECT_EQ(Cell(editor.HeatTransferGrid(), 1, 1), "");
}

TEST_F(MatrixEditor, ASizeOfZeroIsRefusedWithAMessage) {
  // Zero rows is refused with a message; both the size and the box text stay 5.
  SetSize("0", "3");
  EXPECT_EQ(Fake().Texts(), (std::vector<std::string>{"Both grid sizes must be greater than 0"}));
  EXPECT_EQ(editor.Rows(), 5);
  EXPECT_EQ(editor.RowsBox().text().toStdString(), "5");
}

TEST_F(MatrixEditor, TypingAppendsListedCharactersAndEnterMovesDownAndWraps) {
  oxui::MatrixGrid& grid = editor.HeatTransferGrid();
  editor.show();
  grid.setFocus();
  grid.setCurrentCell(1, 1);
  // Only listed characters are taken: the 'x' and the space are dropped and the comma is kept.
  // Backspace then empties the whole cell.
  QTest::keyClicks(&grid, "1x,5 ");
  EXPECT_EQ(Cell(grid, 1, 1), "1,5");
  EXPECT_TRUE(editor.IsModified());
  QTest::keyClick(&grid, Qt::Key_Backspace);
  EXPECT_EQ(Cell(grid, 1, 1), "");
  grid.setCurrentCell(5, 1);
  // Enter in the last row (5) wraps round to row 0.
  QTest::keyClick(&grid, Qt::Key_Return);
  EXPECT_EQ(grid.currentRow(), 0);
  grid.setCurrentCell(0, 0);  // the corner takes only Enter
  QTest::keyClicks(&grid, "7");
  EXPECT_EQ(Cell(grid, 0, 0), "");
}

TEST_F(MatrixEditor, AZeroCoefficientIsReportedAndAcceptingSavesIt) {
  ShowValid("0");
  const std::string path = dir.File("zero.vkq");
  Fake().fileAnswers.push_back(path);
  // WarnAnswers(true) accepts the doubtful-values report and collects its text in reports.
  oxtest::WarnAnswers warn(true);
  ASSERT_TRUE(editor.mnuFSave_Click());
  ASSERT_EQ(warn.reports.size(), 1u);
  EXPECT_EQ(warn.reports[0],
            "Heat transfer coefficient table:\n--------------------------------\n\n"
            "All HTC values must be greater than 0.");
  // The zero at (1,1) was saved as it stood.
  EXPECT_EQ(StoredTable(path, "HTData").At(1, 1), 0.0);
  EXPECT_EQ(editor.FileName(), path);
  EXPECT_FALSE(editor.IsModified());
  EXPECT_TRUE(Fake().messages.empty());
}

TEST_F(MatrixEditor, DecliningTheWarningSavesNothing) {
  ShowValid("0");
  editor.PressureDropGrid().item(0, 1)->setText("");
  Fake().fileAnswers.push_back(dir.File("zero.vkq"));
  oxtest::WarnAnswers warn(false);
  EXPECT_FALSE(editor.mnuFSave_Click());
  ASSERT_EQ(warn.reports.size(), 1u);
  // With a pressure drop value blanked as well, the report begins with the pressure drop section
  // and then goes on to the heat transfer section. rfind at 0 checks the start.
  EXPECT_EQ(warn.reports[0].rfind("Pressure drop table:\n--------------------\n\nAll PD values must be greater than 0."
                                  "\n\nHeat transfer coefficient table:",
                                  0),
            0u);
  EXPECT_FALSE(std::filesystem::exists(dir.File("zero.vkq")));
}

TEST_F(MatrixEditor, SaveAsWritesAVkqWhateverTheExtensionChosen) {
  ShowValid();
  // A bare name and one ending in .txt are both written as radiator.vkq, and no .txt file appears.
  for (const char* chosen : {"radiator", "radiator.txt"}) {
    std::filesystem::remove(dir.File("radiator.vkq"));
    Fake().fileAnswers.push_back(dir.File(chosen));
    ASSERT_TRUE(editor.mnuFSaveAs_Click()) << chosen;
    EXPECT_TRUE(std::filesystem::exists(dir.File("radiator.vkq"))) << chosen;
    EXPECT_FALSE(std::filesystem::exists(dir.File("radiator.txt")));
    EXPECT_EQ(editor.FileName(), dir.File("radiator.vkq"));
  }
  // The editor's Save As dialog is titled "Save".
  EXPECT_EQ(Fake().dialogCalls.back().title, "Save");
  EXPECT_EQ(Fake().messages.size(), 0u);
}

TEST_F(MatrixEditor, AFailedSaveSaysWhyAndLeavesTheOldFile) {
  ShowValid();
  const std::string path = dir.File("core.vkq");
  Fake().fileAnswers.push_back(path);
  ASSERT_TRUE(editor.mnuFSaveAs_Click());
  const std::string before = oxtest::ReadAll(path);
  editor.HeatTransferGrid().item(1, 1)->setText("0.9");
  // The save made while the injection is 0 fails. The injection is set back to -1 straight after
  // the attempt.
  ox::CDataFile::InjectSaveFailureForTesting(0);
  EXPECT_FALSE(editor.mnuFSave_Click());
  ox::CDataFile::InjectSaveFailureForTesting(-1);
  EXPECT_EQ(oxtest::ReadAll(path), before);
  ASSERT_EQ(Fake().messages.size(), 1u);
  const std::string text = Fake().messages[0].text;
  EXPECT_EQ(text.rfind("Could not save " + std::filesystem::path(path).filename().string() + ": ", 0), 0u) << text;
  // The message names the file and says that the file already there is kept, with the Details line
  // after it.
  EXPECT_NE(text.find(". A file already there is left as it was.\r\nDetails: error "), std::string::npos) << text;
}

TEST_F(MatrixEditor, OpenShowsTheFileAndWarnsOfAnotherVersion) {
  const std::string path = dir.File("RAD.vkq");
  // WriteRadiatorMatrix writes a 6 x 5 matrix with a description, which the checks below read.
  oxtest::WriteRadiatorMatrix(path);
  ASSERT_TRUE(editor.OpenFile(path));
  EXPECT_EQ(editor.Rows(), 6);
  EXPECT_EQ(editor.Cols(), 5);
  EXPECT_EQ(editor.RowsBox().value(), 6);
  EXPECT_EQ(editor.DescriptionBox().text().toStdString(), "radiator for the window tests");
  EXPECT_EQ(Cell(editor.HeatTransferGrid(), 0, 0), "");
  EXPECT_EQ(Cell(editor.HeatTransferGrid(), 2, 0), "5");
  EXPECT_EQ(Cell(editor.PressureDropGrid(), 0, 0), "2");
  EXPECT_TRUE(Fake().messages.empty());

  ox::CDataFile old;
  // A store marked "MATRIX 0.9" still opens (OpenFile returns true) but brings a warning naming
  // the required "MATRIX 1.0".
  old.InitialiseStore("MATRIX 0.9");
  old.SetArray("HTData", ox::Table2D(1, 1));
  old.SaveFile(dir.File("old.vkq"), false);
  ASSERT_TRUE(editor.OpenFile(dir.File("old.vkq")));
  EXPECT_EQ(Fake().Texts().back(), "Cannot load " + dir.File("old.vkq") +
                                       " since file version does not match required version: MATRIX 1.0");
}

TEST_F(MatrixEditor, ACoolingSystemFileIsRefusedAndChangesNothing) {
  const std::string path = dir.File("race-car.csy");
  oxtest::SmallSystem()->WriteData(path);
  // Cleared so that only the messages from OpenFile are counted.
  Fake().messages.clear();  // the system's own matrix files are not in this folder
  EXPECT_FALSE(editor.OpenFile(path));
  ASSERT_EQ(Fake().messages.size(), 1u);
  EXPECT_NE(Fake().messages[0].text.find("race-car.csy is a cooling system file, not a matrix data file."),
            std::string::npos);
  EXPECT_EQ(editor.Rows(), 5);
  EXPECT_EQ(editor.FileName(), "");
}

TEST_F(MatrixEditor, PasteOfABlockWithDecimalCommasAndCopyBack) {
  editor.HeatTransferGrid().setCurrentCell(1, 0);
  // Pastes a 3 x 4 block with decimal commas and CRLF line ends at (1,0). Commas become points
  // ("0,61" to "0.61") in rows 1 to 3 and columns 0 to 3; row 4 stays empty and the size stays 5
  // rows.
  ASSERT_TRUE(editor.Paste("2\t0,61\t0,83\t1,1\r\n5\t1,05\t1,42\t1,9\r\n10\t1,6\t2,2\t2,95\r\n", 1, 0));
  EXPECT_EQ(Cell(editor.HeatTransferGrid(), 1, 1), "0.61");
  EXPECT_EQ(Cell(editor.HeatTransferGrid(), 3, 3), "2.95");
  EXPECT_EQ(Cell(editor.HeatTransferGrid(), 4, 1), "");
  EXPECT_EQ(editor.Rows(), 5);
  EXPECT_TRUE(Fake().messages.empty());
  // SelectionText gives the pasted block back with tabs and "\n", and Ctrl+C puts the same text on
  // the clipboard.
  EXPECT_EQ(editor.HeatTransferGrid().SelectionText().toStdString(),
            "2\t0.61\t0.83\t1.1\n5\t1.05\t1.42\t1.9\n10\t1.6\t2.2\t2.95\n");
  QApplication::clipboard()->clear();
  editor.HeatTransferGrid().setFocus();
  QTest::keyClick(&editor.HeatTransferGrid(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text().left(6).toStdString(), "2\t0.61");
}

TEST_F(MatrixEditor, APasteThatDoesNotFitAsksAndGrowsKeepingTypedValues) {
  editor.HeatTransferGrid().item(1, 1)->setText("0.7");
  Fake().answers.push_back(ox::MsgResult::No);
  // A 5-column row at (4,0) does not fit the 4 grid columns of 3 value columns, so the answer No
  // refuses the paste and the size stays.
  EXPECT_FALSE(editor.Paste("1\t2\t3\t4\t5", 4, 0));
  EXPECT_EQ(editor.Cols(), 3);
  // Two rows at row 5 reach grid row 6 and grid column 4, which means 6 value rows and 4 value
  // columns. The question names these numbers, and Yes grows both grids while keeping the 0.7 at
  // (1,1).
  ASSERT_TRUE(editor.Paste("1\t2\t3\t4\t5\n6\t7\t8\t9\t10\n", 5, 0));  // answered Yes
  EXPECT_EQ(Fake().Texts().back(), "The pasted block needs 6 rows and 4 columns. Enlarge the table?");
  EXPECT_EQ(editor.Rows(), 6);
  EXPECT_EQ(editor.Cols(), 4);
  EXPECT_EQ(editor.RowsBox().value(), 6);
  EXPECT_EQ(editor.PressureDropGrid().rowCount(), 6);
  EXPECT_EQ(Cell(editor.HeatTransferGrid(), 1, 1), "0.7");
  EXPECT_EQ(Cell(editor.HeatTransferGrid(), 6, 4), "10");
}

TEST_F(MatrixEditor, CsvRoundTripGivesTheSameFile) {
  const std::string original = dir.File("RAD.vkq");
  oxtest::WriteRadiatorMatrix(original);
  ASSERT_TRUE(editor.OpenFile(original));
  const std::string csv = dir.File("rad.csv");
  ASSERT_TRUE(editor.ExportCsv(csv));
  // New succeeds because nothing is unsaved and clears the tables. The description is cleared too,
  // so the import itself must bring it back.
  ASSERT_TRUE(editor.mnuFNew_Click());
  editor.DescriptionBox().clear();
  ASSERT_TRUE(editor.ImportCsv(csv));
  EXPECT_TRUE(editor.IsModified());
  Fake().fileAnswers.push_back(dir.File("copy.vkq"));
  ASSERT_TRUE(editor.mnuFSaveAs_Click());
  EXPECT_EQ(StoredTable(dir.File("copy.vkq"), "HTData"), StoredTable(original, "HTData"));
  EXPECT_EQ(StoredTable(dir.File("copy.vkq"), "PDData"), StoredTable(original, "PDData"));
  EXPECT_EQ(editor.DescriptionBox().text().toStdString(), "radiator for the window tests");
  EXPECT_TRUE(Fake().messages.empty());
}

TEST_F(MatrixEditor, AMalformedCsvIsRefusedWithItsLineAndChangesNothing) {
  ShowValid();
  const ox::MatrixGrids before = editor.Grids();
  oxtest::WriteAll(dir.File("bad.csv"), "HTData\n,0.5,1\n5,0.2,oops\nPDData\n5,0.5\n");
  EXPECT_FALSE(editor.ImportCsv(dir.File("bad.csv")));
  ASSERT_EQ(Fake().messages.size(), 1u);
  EXPECT_EQ(Fake().messages[0].text, "bad.csv cannot be imported.\r\nLine 3: \"oops\" is not a number");
  // The refused import leaves the grids equal to what they were before it.
  EXPECT_EQ(editor.Grids(), before);
}

TEST_F(MatrixEditor, UnsavedChangesAreAskedAboutOnNewOpenAndClose) {
  editor.show();
  editor.HeatTransferGrid().setCurrentCell(1, 1);
  QTest::keyClicks(&editor.HeatTransferGrid(), "42");
  ASSERT_TRUE(editor.IsModified());

  // Cancel on the save question stops New, then Open (no file dialog is shown), then Close.
  Fake().answers.push_back(ox::MsgResult::Cancel);
  EXPECT_FALSE(editor.mnuFNew_Click());
  EXPECT_EQ(Cell(editor.HeatTransferGrid(), 1, 1), "42");
  EXPECT_EQ(Fake().Texts().back(), "Save changes to Untitled?");
  EXPECT_EQ(Fake().messages.back().buttons, ox::MsgButtons::SaveDiscardCancel);

  Fake().answers.push_back(ox::MsgResult::Cancel);
  EXPECT_FALSE(editor.mnuFOpen_Click());
  EXPECT_TRUE(Fake().dialogCalls.empty());

  Fake().answers.push_back(ox::MsgResult::Cancel);
  editor.mnuFClose_Click();
  EXPECT_TRUE(editor.isVisible());

  // Save: the file dialog is cancelled, so nothing is lost and the window stays.
  Fake().answers.push_back(ox::MsgResult::Yes);
  // Yes leads to a file dialog, recorded as the one dialog call; because it is cancelled, the
  // window stays.
  editor.mnuFClose_Click();
  EXPECT_TRUE(editor.isVisible());
  EXPECT_EQ(Fake().dialogCalls.size(), 1u);

  // No discards the changes, and New clears the grid.
  Fake().answers.push_back(ox::MsgResult::No);  // discard
  EXPECT_TRUE(editor.mnuFNew_Click());
  EXPECT_EQ(Cell(editor.HeatTransferGrid(), 1, 1), "");
  EXPECT_FALSE(editor.IsModified());
  const std::size_t asked = Fake().messages.size();
  editor.mnuFClose_Click();  // nothing to ask now
  EXPECT_FALSE(editor.isVisible());
  EXPECT_EQ(Fake().messages.size(), asked);
}

TEST_F(MatrixEditor, PreviewDrawsACurvePerSecondaryFlowAndRingsDoubtfulPoints) {
  // The -0.2 at (1,1) is doubtful. Tab 2 shows the preview, which has one curve for each value
  // column and an extra graph for the ringed point.
  ShowValid("-0.2");
  editor.Tabs().setCurrentIndex(2);
  QCustomPlot& ht = editor.Preview().HeatTransferPlot();
  EXPECT_EQ(ht.graphCount(), 3);  // two curves and the ringed point
  EXPECT_EQ(editor.Preview().PressureDropPlot().graphCount(), 1);
  EXPECT_TRUE(editor.Preview().Summary().startsWith("1 point(s) ringed in red"));
  editor.HeatTransferGrid().setCurrentCell(1, 1);
  // Clearing the cell and typing "2" gives the value 2, and the preview then redraws with only the
  // two curves.
  editor.HeatTransferGrid().item(1, 1)->setText("");
  QTest::keyClicks(&editor.HeatTransferGrid(), "2");  // redrawn as values change
  EXPECT_EQ(ht.graphCount(), 2);
  EXPECT_TRUE(editor.Preview().Summary().startsWith("All points look plausible"));
}

TEST_F(MatrixEditor, HelpMenuToolbarAndF1OpenTheMatrixFilesTopic) {
  editor.show();
  // The help menu item, the toolbar's help action and F1 in two different widgets each ask for
  // topic 24, four requests in all.
  editor.MenuItem("mnuHelpMatrixFiles")->trigger();
  editor.findChild<QAction*>("help")->trigger();
  // F1 in a grid or a field reaches the window, whichever window the system thinks is
  // active.
  QTest::keyClick(&editor.HeatTransferGrid(), Qt::Key_F1);
  QTest::keyClick(&editor.DescriptionBox(), Qt::Key_F1);
  EXPECT_EQ(Fake().helpTopics, (std::vector<int>{24, 24, 24, 24}));
}

// New and Import CSV give a table of no file: Save asks for a name instead of writing
// over the file opened before, whose name no longer stands in the caption.
TEST_F(MatrixEditor, NewAndImportGiveAnUntitledTableThatSaveNeverWritesOverTheOpenedFile) {
  const std::string opened = dir.File("RAD.vkq");
  oxtest::WriteRadiatorMatrix(opened);
  const std::string before = oxtest::ReadAll(opened);
  ASSERT_TRUE(editor.OpenFile(opened));
  const std::string csv = dir.File("rad.csv");
  ASSERT_TRUE(editor.ExportCsv(csv));
  EXPECT_EQ(editor.windowTitle().toStdString(), "Matrix Data Editor - RAD.vkq");
  ASSERT_TRUE(editor.mnuFNew_Click());
  EXPECT_EQ(editor.windowTitle().toStdString(), "Matrix Data Editor - Untitled");
  EXPECT_EQ(editor.FileName(), "");
  ShowValid();
  // After New the table has no file, so Save brings up the Save dialog, which is cancelled, and
  // RAD.vkq is not written.
  editor.MenuItem("mnuFSave")->trigger();  // Save As, cancelled
  ASSERT_EQ(Fake().dialogCalls.size(), 1u);
  EXPECT_EQ(Fake().dialogCalls[0].title, "Save");
  EXPECT_EQ(oxtest::ReadAll(opened), before);

  ASSERT_TRUE(editor.OpenFile(opened));
  // Importing a CSV after opening RAD.vkq also drops the file name, and the caption ends with "*"
  // for unsaved changes.
  ASSERT_TRUE(editor.ImportCsv(csv));
  EXPECT_EQ(editor.windowTitle().toStdString(), "Matrix Data Editor - Untitled *");
  editor.findChild<QAction*>("save")->trigger();
  EXPECT_EQ(Fake().dialogCalls.size(), 2u);
  EXPECT_EQ(oxtest::ReadAll(opened), before);
}

// Save As "radiator.txt" writes radiator.vkq: when that file exists, it is asked about.
TEST_F(MatrixEditor, SaveAsAsksBeforeReplacingTheFileItWillActuallyWrite) {
  ShowValid();
  const std::string existing = dir.File("radiator.vkq");
  oxtest::WriteAll(existing, "kept");
  Fake().fileAnswers.push_back(dir.File("radiator.txt"));
  // The replace question is about the name that would really be written, radiator.vkq, not the
  // name chosen; No leaves the old content and no file name.
  Fake().answers.push_back(ox::MsgResult::No);
  EXPECT_FALSE(editor.mnuFSaveAs_Click());
  ASSERT_EQ(Fake().Texts(), (std::vector<std::string>{"radiator.vkq already exists. Replace it?"}));
  EXPECT_EQ(Fake().messages[0].buttons, ox::MsgButtons::YesNo);
  EXPECT_EQ(oxtest::ReadAll(existing), "kept");
  EXPECT_EQ(editor.FileName(), "");

  // This time the default answer replaces the file with ShowValid's tables; an upper bound of 1 in
  // PDData means two rows.
  Fake().fileAnswers.push_back(dir.File("radiator.txt"));  // answered Yes
  EXPECT_TRUE(editor.mnuFSaveAs_Click());
  EXPECT_EQ(StoredTable(existing, "PDData").UBound1(), 1);
  EXPECT_EQ(editor.FileName(), existing);
}

// A file whose pressure drop table holds more rows than its heat transfer table shows
// them all and, opened and saved without a change, keeps every number of both tables.
TEST_F(MatrixEditor, OpenAndSaveKeepEveryRowOfBothTables) {
  // The Table2D arguments are upper bounds: ht(2,2) holds indices 0 to 2 in both directions, and
  // pd(4,1) holds five rows of two.
  ox::Table2D ht(2, 2), pd(4, 1);
  const double htValues[3][3] = {{0, 0.5, 1}, {5, 0.2, 0.3}, {25, 0.35, 0.5}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) ht.At(i, j) = htValues[i][j];
  const double pdValues[5][2] = {{5, 0.5}, {10, 0.6}, {15, 0.65}, {20, 0.7}, {25, 0.72}};
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 2; ++j) pd.At(i, j) = pdValues[i][j];
  const std::string path = dir.File("long-pd.vkq");
  ox::CDataFile file;
  file.InitialiseStore("MATRIX 1.0", {});
  file.SetValue("DESCRIPTION", "five pressure drop rows");
  file.SetArray("HTData", ht);
  file.SetArray("PDData", pd);
  file.SaveFile(path, false);
  const std::string before = oxtest::ReadAll(path);

  ASSERT_TRUE(editor.OpenFile(path));
  // Rows comes from the heat transfer table's 2 value rows, while the pressure drop grid still
  // shows all five of its rows.
  EXPECT_EQ(editor.Rows(), 2);
  EXPECT_EQ(editor.PressureDropGrid().rowCount(), 5);
  EXPECT_EQ(Cell(editor.PressureDropGrid(), 4, 0), "25");
  ASSERT_TRUE(editor.mnuFSave_Click());
  EXPECT_EQ(StoredTable(path, "PDData"), pd);
  EXPECT_EQ(StoredTable(path, "HTData"), ht);
  // Saving without a change gives the same bytes as the file written directly.
  EXPECT_EQ(oxtest::ReadAll(path), before);
  EXPECT_TRUE(Fake().messages.empty()) << Fake().messages[0].text;
}

// Velocities of the two tables that end apart (22 against 25 m/s) are pointed out in the
// preview and asked about before saving.
TEST_F(MatrixEditor, TablesWhosePrimaryFlowsEndApartAreReportedInThePreviewAndOnSave) {
  ShowValid();
  // Grid cell (1,0) is the second pressure drop primary flow, which was 10 and becomes 8.
  editor.PressureDropGrid().item(1, 0)->setText("8");  // the heat transfer rows end at 10
  editor.Tabs().setCurrentIndex(2);
  EXPECT_NE(editor.Preview().Summary().toStdString().find(
                "The heat transfer table's primary flow values run from 5 to 10, the pressure drop table's from 5 to 8."),
            std::string::npos)
      << editor.Preview().Summary().toStdString();
  // Declining the report means the file is not written.
  oxtest::WarnAnswers answers(false);
  Fake().fileAnswers.push_back(dir.File("apart.vkq"));
  EXPECT_FALSE(editor.mnuFSaveAs_Click());
  ASSERT_EQ(answers.reports.size(), 1u);
  EXPECT_NE(answers.reports[0].find("Primary flow values:"), std::string::npos) << answers.reports[0];
  EXPECT_FALSE(std::filesystem::exists(dir.File("apart.vkq")));
}

// Escape in a grid cell takes back what was typed into it and leaves the window open;
// with nothing typed it is the window's Escape.
TEST_F(MatrixEditor, EscapeInACellCancelsThatCellsEditNotTheWindow) {
  ShowValid();
  editor.show();
  oxui::MatrixGrid& grid = editor.HeatTransferGrid();
  grid.setFocus();
  grid.setCurrentCell(1, 2);
  QTest::keyClicks(&grid, "75");
  // Typing into a cell appends to its text, so "0.3" becomes "0.375"; Escape then restores "0.3"
  // and the window stays open.
  EXPECT_EQ(Cell(grid, 1, 2), "0.375");
  QTest::keyClick(&grid, Qt::Key_Escape);
  EXPECT_EQ(Cell(grid, 1, 2), "0.3");
  EXPECT_TRUE(editor.isVisible());
  // Backspace empties the cell, "4" is typed and Enter ends that edit, moving down to (2,2).
  QTest::keyClick(&grid, Qt::Key_Backspace);
  QTest::keyClicks(&grid, "4");
  QTest::keyClick(&grid, Qt::Key_Return);  // the edit of (1, 2) ends here
  // The window's Escape asks about saving, because the grid has changed; Cancel keeps the window
  // open.
  Fake().answers.push_back(ox::MsgResult::Cancel);
  QTest::keyClick(&grid, Qt::Key_Escape);  // nothing typed in (2, 2): the window's Escape
  EXPECT_EQ(Cell(grid, 1, 2), "4");
  EXPECT_EQ(Fake().Texts(), (std::vector<std::string>{"Save changes to Untitled?"}));
  EXPECT_TRUE(editor.isVisible());
}

// Hand-edited sizes beyond any table or that are no number fall back to the defaults.
TEST_F(MatrixEditor, StoredSizesOutOfRangeGiveTheDefaults) {
  // A size too large, a negative one, one that is no number and one beyond a 64-bit integer each
  // give the default 5 rows. The valid NCols of 4 is kept.
  for (const char* rows : {"1e10", "-3", "nan", "99999999999999999999"}) {
    SCOPED_TRACE(rows);
    ox::SaveSetting("EditMatrixFile", "NRows", rows);
    ox::SaveSetting("EditMatrixFile", "NCols", "4");
    oxui::frmEditMatrixFile other;
    other.Load();
    EXPECT_EQ(other.Rows(), 5);
    EXPECT_EQ(other.Cols(), 4);
  }
}

}  // namespace
