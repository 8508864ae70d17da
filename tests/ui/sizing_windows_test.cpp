// Tools > Goal Seek and Tools > Study on the small system: the seek finds a width whose
// output a direct solution gives and Apply is one step of the undo history; an
// unreachable target names the output at both ends; studies of one and two parameters
// give the command line's values and files; "Use this variant" and a cancelled study.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QProgressDialog>
#include <QTableWidget>
#include <QUndoStack>
#include <cmath>
#include <fstream>
#include <sstream>

#include "app/app_state.h"
#include "app/document_copy.h"
#include "app/sizing_page.h"
#include "cli/sizing.h"
#include "model/parameters.h"
#include "model/study.h"
#include "ui/frm_goal_seek.h"
#include "ui/frm_study.h"
#include "ui/numeric_field.h"
#include "ui/qt_platform.h"
#include "ui/range_chart.h"
#include "support/modal_watch.h"
#include "ui_fixtures.h"

namespace {

using oxtest::Fake;

// Paths of the parameters and outputs, shared by the windows, the direct solutions and the
// command-line runs.
const std::string kWidth = "Water Circuit/Radiator/MatrixWidth";
const std::string kAir = "Environment/AirTemperature";
const std::string kHottest = "Water Circuit/hottest_coolant";
const std::string kCoolantOut = "Water Circuit/Radiator/TOutPrimary";

class SizingWindows : public oxtest::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // The path is kept so that Direct and CliStudy read the same file the window opened.
    path = SaveSmallSystem("small.csy");
    window->FileOpen(path);
    Fake().Reset();
  }
  ox::CCoolingSystem& Doc() { return *ox::App().CurrentSystem; }
  // Reads the radiator width from the window's current document; the saved file has 0.5.
  double Width() { return ox::GetParameter(Doc(), kWidth).value; }
  // The output of the file with one parameter set, solved directly.
  double Direct(const std::string& parameter, double value, const std::string& output) {
    // The document is built fresh from the file, apart from the window's document, so the value
    // comes from one direct solution with only the named parameter changed.
    auto doc = ox::CCoolingSystem::MakeDefault();
    doc->ReadData(path);
    ox::SetParameter(*doc, parameter, value);
    EXPECT_TRUE(doc->Refresh());
    return ox::EvaluateOutput(*doc, output).value;
  }
  // What "oxtavel-cli study" prints for the file.
  std::string CliStudy(std::vector<std::string> args) {
    // "study" and the file go first and the data path last, matching how the command line is
    // called. A nonzero exit prints what it wrote to err.
    args.insert(args.begin(), {"study", path});
    args.insert(args.end(), {"--data-path", dir.path().string()});
    std::ostringstream out, err;
    EXPECT_EQ(ox::cli::RunSizing(args, out, err), 0) << err.str();
    return out.str();
  }
  oxui::frmGoalSeek& Seek() {
    oxui::frmGoalSeek& seek = window->GoalSeek();
    // Load fills the window from the current document, so each call reflects changes made since
    // the last one.
    seek.Load();
    return seek;
  }
  oxui::frmStudy& Study() {
    oxui::frmStudy& study = window->Study();
    study.Load();
    return study;
  }

  std::string path;
};

TEST_F(SizingWindows, GoalSeekFindsAKnownWidthAndApplyIsOneUndoableStep) {
  // The target is the hottest coolant found directly at width 0.65, so a correct seek must land
  // near 0.65.
  const double hottest = Direct(kWidth, 0.65, kHottest);
  oxui::frmGoalSeek& seek = Seek();
  // Offered at first: the hottest coolant by the radiator's width, half to twice it.
  EXPECT_EQ(seek.OutputName(), kHottest);
  EXPECT_EQ(seek.ParameterName(), kWidth);
  // The default range runs from half to twice the current width of 0.5.
  EXPECT_EQ(seek.FromBox().text().toStdString(), "0.25");
  EXPECT_EQ(seek.ToBox().text().toStdString(), "1");

  // Seventeen significant digits make the text parse back to the same double as the target.
  seek.TargetBox().setText(QString::number(hottest, 'g', 17));
  seek.FromBox().setText("0.3");
  seek.ToBox().setText("0.9");
  // Apply stays disabled until a search succeeds.
  EXPECT_FALSE(seek.ApplyButton().isEnabled());
  ASSERT_TRUE(seek.Solve()) << seek.AnswerLabel().text().toStdString();
  ASSERT_TRUE(seek.LastResult());
  EXPECT_NEAR(seek.LastResult()->value, 0.65, 1e-4);
  EXPECT_NEAR(seek.LastResult()->reached, hottest, 1e-4);
  const std::string answer = seek.AnswerLabel().text().toStdString();
  // Using rfind at position 0 checks that the answer begins with the width and its value.
  EXPECT_EQ(answer.rfind(kWidth + " = 0.65", 0), 0u) << answer;
  EXPECT_NE(answer.find(kHottest + " = "), std::string::npos) << answer;
  EXPECT_TRUE(seek.ApplyButton().isEnabled());
  // The search leaves the document alone.
  EXPECT_EQ(Width(), 0.5);
  EXPECT_FALSE(window->IsModified());

  const int steps = window->History().count();
  // Applying adds one history step, and the width becomes the found value exactly.
  ASSERT_TRUE(seek.Apply());
  EXPECT_EQ(window->History().count(), steps + 1);
  EXPECT_EQ(Width(), seek.LastResult()->value);
  EXPECT_NEAR(ox::EvaluateOutput(Doc(), kHottest).value, hottest, 1e-4);
  EXPECT_EQ(Menu("mnuEUndo")->text().toStdString(), "&Undo Goal Seek");
  EXPECT_TRUE(window->IsModified());
  EXPECT_TRUE(Fake().messages.empty());

  // Undo returns both the width and the unmodified state; redo applies the found width again.
  window->History().undo();
  EXPECT_EQ(Width(), 0.5);
  EXPECT_FALSE(window->IsModified());
  window->History().redo();
  EXPECT_EQ(Width(), seek.LastResult()->value);
}

TEST_F(SizingWindows, GoalSeekSaysAnUnreachableTargetWithTheOutputAtBothEnds) {
  oxui::frmGoalSeek& seek = Seek();
  seek.TargetBox().setText("1");  // far below the air temperature
  seek.FromBox().setText("0.3");
  seek.ToBox().setText("0.9");
  EXPECT_FALSE(seek.Solve());
  const std::string text = seek.AnswerLabel().text().toStdString();
  EXPECT_NE(text.find("The target cannot be reached"), std::string::npos) << text;
  // Both ends are formatted through WithUnit, so the search compares with the same text the label
  // uses.
  const std::string atFrom = ox::WithUnit(Direct(kWidth, 0.3, kHottest), "deg C");
  const std::string atTo = ox::WithUnit(Direct(kWidth, 0.9, kHottest), "deg C");
  EXPECT_NE(text.find("At 0.3 m: " + atFrom), std::string::npos) << text;
  EXPECT_NE(text.find("At 0.9 m: " + atTo), std::string::npos) << text;
  EXPECT_FALSE(seek.ApplyButton().isEnabled());
  EXPECT_FALSE(seek.Apply());
  EXPECT_EQ(window->History().count(), 0);

  // A range with one end twice is refused before any solution.
  seek.ToBox().setText("0.3");
  // With both ends at 0.3, the range is refused before any solution with its own message.
  EXPECT_FALSE(seek.Solve());
  EXPECT_EQ(seek.AnswerLabel().text().toStdString(), "The range needs two different ends.");
}

// The table's cell of a variant and a column, as the window holds the number.
double Cell(QTableWidget& table, int row, int column) {
  // The cell's UserRole holds the full double rather than the displayed text, so comparisons can
  // be exact.
  return table.item(row, column)->data(Qt::UserRole).toDouble();
}

TEST_F(SizingWindows, StudiesOfOneAndTwoParametersGiveTheCommandLinesVariantsAndFiles) {
  struct Case {
    bool second;
    int steps1, steps2;
    std::vector<std::string> cli;
  };
  // One parameter with 4 steps gives 5 variants. Two parameters with 3 and 2 steps give 4 × 3 =
  // 12. The air axis runs downward from 40 to 20.
  const Case cases[] = {
      {false, 4, 0, {"--vary", kWidth + "=0.3:0.7:4"}},
      {true, 3, 2, {"--vary", kWidth + "=0.3:0.7:3", "--vary", kAir + "=40:20:2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second ? "two parameters" : "one parameter");
    oxui::frmStudy& study = Study();
    ASSERT_TRUE(study.ChooseParameter(0, kWidth));
    study.SetAxis(0, 0.3, 0.7, c.steps1);
    study.SetSecondParameter(c.second);
    if (c.second) {
      ASSERT_TRUE(study.ChooseParameter(1, kAir));
      study.SetAxis(1, 40, 20, c.steps2);
    }
    // The outputs in the list's (the document's) order.
    ASSERT_TRUE(study.ChooseOutputs({kCoolantOut, kHottest}));
    ASSERT_TRUE(study.Solve()) << study.StatusLabel().text().toStdString();
    ASSERT_EQ(study.Table()->outputs, (std::vector<std::string>{kCoolantOut, kHottest}));
    // With one parameter steps2 is 0, so its factor is 1 and variants equals steps1 + 1.
    const std::size_t variants = std::size_t(c.steps1 + 1) * std::size_t(c.steps2 + 1);
    ASSERT_EQ(study.Grid().rowCount(), static_cast<int>(variants));
    EXPECT_EQ(study.ShowsContour(), c.second);

    std::vector<std::string> args = c.cli;
    for (const std::string& o : {kCoolantOut, kHottest}) args.insert(args.end(), {"--output", o});
    std::vector<std::string> jsonArgs = args, csvArgs = args;
    jsonArgs.push_back("--json");
    csvArgs.push_back("--csv");
    // Three runs of the command line: its JSON and CSV are compared with the exported files, and
    // its plain text with the clipboard.
    const std::string json = CliStudy(jsonArgs);
    const std::string csv = CliStudy(csvArgs);
    const std::string text = CliStudy(args);

    // Every cell of the table is the command line's value, and the exports are its files.
    const ox::StudyTable& table = *study.Table();
    const int parameters = c.second ? 2 : 1;
    for (std::size_t v = 0; v < variants; ++v) {
      const int row = static_cast<int>(v);
      // Column 0 holds the variant index, then one column for each parameter, then the outputs in
      // the order chosen.
      EXPECT_EQ(Cell(study.Grid(), row, 0), double(v));
      for (int p = 0; p < parameters; ++p)
        EXPECT_EQ(Cell(study.Grid(), row, 1 + p), table.variants[v].parameters[std::size_t(p)]);
      for (int o = 0; o < 2; ++o) {
        const double value = Cell(study.Grid(), row, 1 + parameters + o);
        EXPECT_TRUE(std::isfinite(value));
        EXPECT_EQ(value, table.variants[v].outputs[std::size_t(o)]);
      }
    }
    const std::string jsonFile = dir.File("study.json"), csvFile = dir.File("study.csv");
    study.ExportTo(ox::cli::StudyFormat::Json, jsonFile);
    study.ExportTo(ox::cli::StudyFormat::Csv, csvFile);
    EXPECT_EQ(oxtest::FileContents(jsonFile), json);
    EXPECT_EQ(oxtest::FileContents(csvFile), csv);
    study.CopyTable();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), text);
    // A variant's output is the direct solution of the file with its values set.
    if (!c.second) {
      // Variant 2 on the axis 0.3..0.7 in 4 steps is 0.3 + 2 × 0.1 = 0.5.
      EXPECT_EQ(table.variants[2].outputs[1], Direct(kWidth, 0.5, kHottest));
    }
    EXPECT_TRUE(Fake().messages.empty());
    // A study only reads the document; it adds nothing to the history.
    EXPECT_EQ(window->History().count(), 0);
  }
}

TEST_F(SizingWindows, UseThisVariantIsOneStepAndACancelledStudyLeavesAllAsItWas) {
  oxui::frmStudy& study = Study();
  ASSERT_TRUE(study.ChooseParameter(0, kWidth));
  // Five widths (0.4..0.8) and two air temperatures (20, 30) give 10 rows. Row 5 = width index 2 ×
  // 2 + air index 1, so the second parameter varies fastest.
  study.SetAxis(0, 0.4, 0.8, 4);
  study.SetSecondParameter(true);
  ASSERT_TRUE(study.ChooseParameter(1, kAir));
  study.SetAxis(1, 20, 30, 1);
  ASSERT_TRUE(study.ChooseOutputs({kHottest}));
  ASSERT_TRUE(study.Solve());
  EXPECT_FALSE(study.UseButton().isEnabled());
  // With no row selected, UseVariant refuses and its button stays disabled.
  EXPECT_FALSE(study.UseVariant());  // no row chosen

  study.Grid().selectRow(5);  // width 0.6, air 30
  EXPECT_TRUE(study.UseButton().isEnabled());
  ASSERT_TRUE(study.UseVariant());
  EXPECT_EQ(window->History().count(), 1);
  EXPECT_EQ(Menu("mnuEUndo")->text().toStdString(), "&Undo Study Variant");
  // A width reached as 0.4 plus two steps may not be exactly 0.6, so a near comparison is used.
  EXPECT_DOUBLE_EQ(Width(), 0.6);
  EXPECT_EQ(Doc().Environment().AirTemperature, 30);
  EXPECT_EQ(ox::EvaluateOutput(Doc(), kHottest).value, study.Table()->variants[5].outputs[0]);
  window->History().undo();
  EXPECT_EQ(Width(), 0.5);
  EXPECT_EQ(Doc().Environment().AirTemperature, 25);

  // Cancelled: the study shown, the document and the history stay.
  const std::string before = ox::cli::StudyText(*study.Table(), ox::cli::StudyFormat::Json);
  const ox::CCoolingSystem* doc = &Doc();
  study.SetAxis(0, 0.3, 0.9, 6);
  Fake().stopSweeps = true;
  // The fake stops the sweep, so Solve fails. The earlier table of 10 rows and the single history
  // step from "Use this variant" remain.
  EXPECT_FALSE(study.Solve());
  Fake().stopSweeps = false;
  EXPECT_EQ(study.StatusLabel().text().toStdString(), "Cancelled.");
  EXPECT_EQ(ox::cli::StudyText(*study.Table(), ox::cli::StudyFormat::Json), before);
  EXPECT_EQ(study.Grid().rowCount(), 10);
  EXPECT_EQ(&Doc(), doc);
  EXPECT_EQ(Width(), 0.5);
  EXPECT_EQ(window->History().count(), 1);
  EXPECT_TRUE(ox::ResultsAvailable());

  // The goal seek stops alike and keeps nothing to apply.
  oxui::frmGoalSeek& seek = Seek();
  seek.FromBox().setText("0.3");
  seek.ToBox().setText("0.9");
  Fake().stopSweeps = true;
  // With the same stop, the seek reports the cancel and keeps Apply disabled, so no result is left
  // to apply.
  EXPECT_FALSE(seek.Solve());
  Fake().stopSweeps = false;
  EXPECT_EQ(seek.AnswerLabel().text().toStdString(), "The search was cancelled.");
  EXPECT_FALSE(seek.ApplyButton().isEnabled());
}

TEST_F(SizingWindows, ALongStudyShowsItsProgressAndItsCancelLeavesAllAsItWas) {
  oxui::QtPlatform platform;
  // The real dialogs are used with no delay. 201 × 201 variants keep the study running until the
  // cancel arrives.
  platform.SetProgressDelay(0);  // the dialog at once instead of after half a second
  ox::SetPlatform(&platform);
  oxui::frmStudy& study = Study();
  ASSERT_TRUE(study.ChooseParameter(0, kWidth));
  study.SetAxis(0, 0.3, 0.9, 200);
  study.SetSecondParameter(true);
  ASSERT_TRUE(study.ChooseParameter(1, kAir));
  study.SetAxis(1, 15, 35, 200);
  ASSERT_TRUE(study.ChooseOutputs({kHottest}));
  const ox::CCoolingSystem* doc = &Doc();
  QString label;
  bool solved = true;
  {
    // Only a progress dialog is cancelled; any other modal widget is left alone. The block ends
    // the watch before the checks.
    oxtest::ModalWatch watch([&label](QWidget* modal) {
      if (auto* progress = qobject_cast<QProgressDialog*>(modal)) {
        label = progress->labelText();
        progress->cancel();
      }
    });
    solved = study.Solve();
  }
  // The fake is restored at once, because `platform` is a local whose address must not stay
  // installed.
  ox::SetPlatform(&Fake());
  EXPECT_FALSE(solved);
  EXPECT_EQ(label.toStdString(), "Solving the variants...");
  EXPECT_EQ(study.StatusLabel().text().toStdString(), "Cancelled.");
  // No earlier solve happened in this test, so after the cancel there is no table and the grid has
  // no rows.
  EXPECT_FALSE(study.Table());
  EXPECT_EQ(study.Grid().rowCount(), 0);
  EXPECT_EQ(&Doc(), doc);
  EXPECT_EQ(Width(), 0.5);
  EXPECT_EQ(window->History().count(), 0);
  EXPECT_TRUE(ox::ResultsAvailable());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // the dialog went with the study
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(SizingWindows, StudyChartsShowTheCoolantLimit) {
  // The limit at the hottest coolant of the width 0.5 m: the widths studied cross it.
  auto next = ox::CopyDocument(Doc());
  // The limit is the hottest coolant at width 0.5, so the widths 0.3..0.9 fall on both sides of
  // it.
  next->Circuit("Water Circuit").CoolantLimit = Direct(kWidth, 0.5, kHottest);
  ASSERT_TRUE(window->ApplyDocument(std::move(next), "System Properties"));
  oxui::frmStudy& study = Study();
  ASSERT_TRUE(study.ChooseParameter(0, kWidth));
  study.SetAxis(0, 0.3, 0.9, 6);
  study.SetSecondParameter(false);
  ASSERT_TRUE(study.ChooseOutputs({kHottest, kCoolantOut, "Water Circuit/Engine/TOutPrimary"}));
  ASSERT_TRUE(study.Solve());
  // All three coolant temperatures belong to one circuit, so they share a single limit graph.
  EXPECT_EQ(study.LimitGraphCount(), 1);  // the three coolant temperatures share the circuit's limit
  ASSERT_TRUE(study.ChooseOutputs({"Water Circuit/drag"}));
  ASSERT_TRUE(study.Solve());
  // Drag has no coolant limit, so no limit graph is drawn.
  EXPECT_EQ(study.LimitGraphCount(), 0);

  study.SetSecondParameter(true);
  ASSERT_TRUE(study.ChooseParameter(1, kAir));
  study.SetAxis(1, 15, 35, 4);
  ASSERT_TRUE(study.ChooseOutputs({kHottest}));
  ASSERT_TRUE(study.Solve());
  ASSERT_TRUE(study.ShowsContour());
  // In the two-parameter contour chart, the limit appears as segments and as a label containing
  // "limit ".
  EXPECT_GT(study.ContourChart().LimitSegmentCount(), 0);
  EXPECT_NE(study.ContourChart().LimitLabel().toStdString().find("limit "), std::string::npos);
}

}  // namespace
