// File > Compare With...: the race car against a reference file. Range and Table show the
// current values, the reference's or their difference; the System view the reference's
// values in brackets; a channel the reference cannot match is refused with the reason.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/channel_selection.h"
#include "cli/changed_copy.h"
#include "model/element.h"
#include "model/engine_circuit.h"
#include "numerics/numtext.h"
#include "numerics/platform.h"
#include "support/fake_platform.h"
#include "support/recording_surface.h"
#include "ui/frm_main.h"
#include "ui/frm_options.h"
#include "ui/output.h"
#include "ui/output_grid.h"
#include "ui/range_chart.h"
#include "ui_fixtures.h"

namespace {

using oxtest::Fake;

// The sample serves as both document and reference. Copy writes changed variants of it into the
// test's folder.
const std::string kRaceCar = OX_SOURCE_DIR "/examples/race-car.csy";

class Compare : public oxtest::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    ox::Options().DataPath = OX_SOURCE_DIR "/data";
    window->FileOpen(kRaceCar);
    // ASSERT ends SetUp here if the sample did not solve, so no test goes on without results.
    ASSERT_TRUE(ox::ResultsAvailable());
    // The left radiator's coolant outlet temperature.
    ox::Selection().SetCircuitIndex(1);
    // Circuit 1, element 2 and TOutPrimary together name the channel that every view shows. The
    // Heading checks spell it out.
    ox::Selection().SetElementIndex(2);
    ox::Selection().SetChannelKey("TOutPrimary");
    oxui::RefreshOutput(*window);
  }
  void TearDown() override {
    // The selection is process-wide, so it is cleared before the base TearDown runs.
    ox::Selection().Clear();
    MainWindowTest::TearDown();
  }
  std::string Copy(const std::string& name, const std::map<std::string, nlohmann::json>& changes) {
    // Keys of changes take the form "Water Circuit:Duct 1:MATRIX WIDTH". The path of the written
    // copy is what CompareWith receives.
    return oxtest::ChangedCopy(kRaceCar, dir, name, changes);
  }
  // Every value cell of the Table, as numbers (NaN for an empty cell).
  std::vector<double> TableValues() {
    std::vector<double> values;
    oxui::OutputGrid& table = window->Table();
    // Rows 0 and 1 and column 0 are skipped. Values are collected row by row, and the race car
    // yields 42 of them (checked below).
    for (int r = 2; r < table.rowCount(); ++r)
      for (int c = 1; c < table.columnCount(); ++c) {
        const std::string text = table.Text(r, c).toStdString();
        // NaN never compares equal, so any empty cell makes the vector comparisons below fail.
        values.push_back(text.empty() ? NAN : ox::ToNumber(text));
      }
    return values;
  }
  std::string Heading() { return window->Chart().Header().toStdString(); }
  std::vector<std::string> SystemLabels() {
    // A fresh surface is used on each call. Passing the reference, if there is one, is what gives
    // Draw the values to put in brackets.
    oxtest::RecordingSurface surface(true, 20000, 12000);
    ox::App().CurrentSystem->Draw(surface, window->Comparison().reference.get());
    return surface.Printed();
  }
  bool Checked(const char* name) { return Menu(name)->isChecked(); }
};

TEST_F(Compare, TheRaceCarAgainstItselfDiffersNowhere) {
  const std::string plainCaption = Caption();
  ASSERT_TRUE(window->CompareWith(kRaceCar));
  // The caption's last character, a "]", is dropped and the note is appended with a new bracket.
  // For example, a caption ending "X]" becomes one ending "X — compared with race-car.csy]".
  EXPECT_EQ(Caption(), plainCaption.substr(0, plainCaption.size() - 1) + " \u2014 compared with race-car.csy]");
  EXPECT_TRUE(Menu("mnuFStopComparing")->isEnabled());
  EXPECT_TRUE(Checked("mnuVCompareCurrent"));

  Menu("mnuVCompareDifference")->trigger();
  EXPECT_TRUE(Checked("mnuVCompareDifference"));
  EXPECT_EQ(Heading(), "Water Circuit \u00b7 Left Radiator \u00b7 Coolant out, current \u2212 race-car.csy [deg C]");
  const std::vector<double> values = TableValues();
  ASSERT_EQ(values.size(), 7u * 6u);
  // The file is solved against itself, so every difference is exactly zero.
  for (double v : values) EXPECT_EQ(v, 0.0);
  oxui::RangeChart& chart = window->Chart();
  EXPECT_TRUE(chart.Diverging());
  for (const auto& column : chart.Data().z)
    for (double z : column) EXPECT_EQ(z, 0.0);
  // A scale centred on 0: symmetric limits, 0 in the middle band, white.
  const ox::CChannel& shown = window->Comparison().differenceChannel;
  EXPECT_EQ(shown.Min, -shown.Max);
  EXPECT_GT(shown.Max, 0);
  // The chart is given a size and replotted before ColourAt samples it.
  chart.resize(700, 500);
  chart.replot();
  EXPECT_EQ(chart.ColourAt(chart.Data().x[3], chart.Data().y[2]), QColor(255, 255, 255));
  EXPECT_NE(window->ComparisonNote().toStdString().find("difference"), std::string::npos);
  EXPECT_TRUE(window->findChild<QLabel*>("lblCompare")->isVisible());
  // In the drawing every value the same as the reference's.
  int same = 0;
  // A label ending in " (=)" marks a value equal to the reference's. The length check keeps substr
  // within the string.
  for (const std::string& text : SystemLabels()) same += text.size() > 4 && text.substr(text.size() - 4) == " (=)";
  // Two values for each of two heat sources, seven for each of three ducted exchangers and five
  // for the intercooler make 30.
  EXPECT_EQ(same, 2 * 2 + 3 * 7 + 5);
}

// New heat capacities in the options solve the reference again with the document.
TEST_F(Compare, NewCapacitiesApplyToTheReferenceToo) {
  ASSERT_TRUE(window->CompareWith(kRaceCar));
  const std::vector<double> before = TableValues();
  oxui::frmOptions options(window.get());
  options.findChild<QLineEdit*>("txtCpWater")->setText("3.5");
  // Clicking OK applies the new capacity to the options that both solutions read.
  options.findChild<QAbstractButton*>("cmdOK")->click();
  ASSERT_EQ(ox::Options().CpWater, 3.5);
  // The document runs hotter with the smaller capacity; so does the reference.
  Menu("mnuVCompareCurrent")->trigger();
  // Shown as Current, the values must move with the new capacity.
  EXPECT_NE(TableValues(), before);
  Menu("mnuVCompareDifference")->trigger();
  // The difference is zero again only if the reference was solved anew with 3.5 rather than kept
  // from before.
  for (double v : TableValues()) EXPECT_EQ(v, 0.0);
}

TEST_F(Compare, AWiderReferenceRadiatorMakesThePositiveDifferenceAndItsValuesStandInBrackets) {
  // Only the first duct's matrix width changes, to 0.55.
  const std::string wide = Copy("wide-radiator.csy", {{"Water Circuit:Duct 1:MATRIX WIDTH", 0.55}});
  ASSERT_TRUE(window->CompareWith(wide));

  // The reference's own values.
  Menu("mnuVCompareReference")->trigger();
  EXPECT_TRUE(Checked("mnuVCompareReference"));
  EXPECT_EQ(Heading(), "Water Circuit \u00b7 Left Radiator \u00b7 Coolant out in wide-radiator.csy [deg C]");
  const std::vector<double> reference = TableValues();
  Menu("mnuVCompareCurrent")->trigger();
  const std::vector<double> current = TableValues();
  ASSERT_EQ(reference.size(), current.size());

  // The narrower radiator of the document runs hotter: current - reference > 0 throughout.
  Menu("mnuVCompareDifference")->trigger();
  const std::vector<double> difference = TableValues();
  ASSERT_EQ(difference.size(), current.size());
  for (std::size_t k = 0; k < difference.size(); ++k) {
    EXPECT_GT(difference[k], 0) << k;
    // A tolerance is used rather than equality, since each of the three numbers is read back from
    // the Table's text.
    EXPECT_NEAR(difference[k], current[k] - reference[k], 0.11) << k;
  }
  oxui::RangeChart& chart = window->Chart();
  chart.resize(700, 500);
  chart.replot();
  // The last grid point is taken; a positive difference there must be drawn with more red than
  // blue.
  const QColor hot = chart.ColourAt(chart.Data().x.back(), chart.Data().y.back());
  EXPECT_GT(hot.red(), hot.blue());

  // Recalculating the document keeps the comparison and the view.
  oxui::RefreshOutput(*window);
  EXPECT_TRUE(window->Comparison().Active());
  EXPECT_TRUE(Checked("mnuVCompareDifference"));
  EXPECT_EQ(TableValues(), difference);

  // The System view: the reference's value in brackets beside the document's.
  ox::CElement& own = ox::App().CurrentSystem->Circuit("Water Circuit").Item(2);
  ox::CElement& theirs = window->Comparison().reference->Circuit("Water Circuit").Item(2);
  // For example, an own value of 85.34 and a reference of 81.2 give "85.3 C (81.2)".
  const std::string label =
      ox::FormatNumber(own.TOutPrimary(), "0.0") + " C (" + ox::FormatNumber(theirs.TOutPrimary(), "0.0") + ")";
  const std::vector<std::string> labels = SystemLabels();
  EXPECT_NE(std::find(labels.begin(), labels.end(), label), labels.end()) << label;
  // The pattern is a number, a unit word, then (=) or a number in brackets. regex_match needs the
  // whole text to match, so a label without a bracket is not counted.
  const std::regex bracketed(R"(-?\d+\.\d+ \S+ \((=|-?\d+\.\d+)\))");
  int withReference = 0;
  for (const std::string& text : labels) withReference += std::regex_match(text, bracketed);
  // Every value of the eight elements: the heat sources' two, the ducted exchangers' seven,
  // the intercooler's five.
  EXPECT_EQ(withReference, 2 * 2 + 3 * 7 + 5) << labels.size();
}

TEST_F(Compare, AReferenceOnAnotherGridOrWithoutTheElementIsRefusedWithTheReason) {
  // Four speed steps replace the sample's count, so the two grids no longer line up.
  const std::string coarse = Copy("coarse.csy", {{"Environment:RANGE SPEED STEPS", 4}});
  ASSERT_TRUE(window->CompareWith(coarse));
  const std::vector<double> current = TableValues();
  Menu("mnuVCompareDifference")->trigger();
  // Back to Current, with the reason above the views.
  EXPECT_TRUE(Checked("mnuVCompareCurrent"));
  EXPECT_EQ(window->Comparison().show, ox::CompareShow::Current);
  EXPECT_EQ(window->ComparisonNote().toStdString(),
            "Difference not shown: coarse.csy is solved on another grid: its air speeds differ. Showing the current "
            "values.");
  EXPECT_TRUE(window->findChild<QLabel*>("lblCompare")->isVisible());
  // The Table is the same as before the refused request.
  EXPECT_EQ(TableValues(), current);
  EXPECT_FALSE(window->Chart().Diverging());
  // Its own values it can show, on its own grid.
  Menu("mnuVCompareReference")->trigger();
  EXPECT_TRUE(Checked("mnuVCompareReference"));
  // The reference's four speed steps show in the column count, 4 + 2.
  EXPECT_EQ(window->Table().columnCount(), 4 + 2);

  const std::string renamed = Copy("renamed.csy", {{"Water Circuit:Duct 1:NAME", "Big Radiator"}});
  // The new reference replaces the coarse one, whose name leaves the caption.
  ASSERT_TRUE(window->CompareWith(renamed));
  EXPECT_EQ(Caption().find("coarse.csy"), std::string::npos);
  // Both other choices are refused for the missing element, and each falls back to Current with
  // the note.
  for (const char* choice : {"mnuVCompareReference", "mnuVCompareDifference"}) {
    Menu(choice)->trigger();
    EXPECT_TRUE(Checked("mnuVCompareCurrent")) << choice;
    EXPECT_NE(window->ComparisonNote().toStdString().find(
                  "not shown: renamed.csy has no element Left Radiator in its Water Circuit."),
              std::string::npos)
        << window->ComparisonNote().toStdString();
  }
  // Where an element has no counterpart its labels stand alone.
  const std::regex bracketed(R"(-?\d+\.\d+ \S+ \((=|-?\d+\.\d+)\))");
  int withReference = 0;
  for (const std::string& text : SystemLabels()) withReference += std::regex_match(text, bracketed);
  // Against 30 for a full match, one ducted exchanger's seven labels lose their brackets: 2·2 +
  // 2·7 + 5 = 23.
  EXPECT_EQ(withReference, 2 * 2 + 2 * 7 + 5);
}

TEST_F(Compare, StopComparingRestoresThePlainViews) {
  const std::string plainCaption = Caption();
  const std::string plainHeading = Heading();
  const std::vector<double> plainValues = TableValues();
  // Before any comparison both the stop item and the Compare view menu are disabled.
  EXPECT_FALSE(Menu("mnuFStopComparing")->isEnabled());
  EXPECT_FALSE(Menu("mnuVCompare")->isEnabled());

  ASSERT_TRUE(window->CompareWith(Copy("wide.csy", {{"Water Circuit:Duct 1:MATRIX WIDTH", 0.55}})));
  Menu("mnuVCompareDifference")->trigger();
  // This makes sure the difference view really changed the numbers, so the restore checked below
  // proves something.
  ASSERT_NE(TableValues(), plainValues);
  Menu("mnuFStopComparing")->trigger();

  EXPECT_FALSE(window->Comparison().Active());
  EXPECT_EQ(Caption(), plainCaption);
  EXPECT_EQ(Heading(), plainHeading);
  EXPECT_EQ(TableValues(), plainValues);
  EXPECT_FALSE(window->Chart().Diverging());
  EXPECT_FALSE(window->findChild<QLabel*>("lblCompare")->isVisible());
  EXPECT_FALSE(Menu("mnuFStopComparing")->isEnabled());
  EXPECT_FALSE(Menu("mnuVCompare")->isEnabled());
  // No label keeps a bracket once the comparison ends.
  for (const std::string& text : SystemLabels()) EXPECT_EQ(text.find(" ("), std::string::npos) << text;
}

TEST_F(Compare, AReferenceThatCannotBeReadIsToldAndChangesNothing) {
  ASSERT_TRUE(window->CompareWith(kRaceCar));
  const std::string caption = Caption();
  const std::string bad = dir.File("damaged.csy");
  {
    // The file holds a cut-off JSON object. The braces close the stream, so the file is written
    // out before the menu command reads it.
    std::ofstream(bad) << "{ \"values\": { \"SYSTEM:FILEVERSION\": ";
  }
  Fake().messages.clear();
  // The fake's file dialog answers the menu command with this path.
  Fake().fileAnswers.push_back(bad);
  Menu("mnuFCompare")->trigger();
  ASSERT_EQ(Fake().messages.size(), 1u);
  // rfind with position 0 returns 0 only when the message starts with this text.
  EXPECT_EQ(Fake().messages[0].text.rfind("Could not compare with damaged.csy", 0), 0u) << Fake().messages[0].text;
  EXPECT_NE(Fake().messages[0].text.find("Details: error"), std::string::npos) << Fake().messages[0].text;
  // The earlier reference stays in place after the failure.
  EXPECT_EQ(window->Comparison().Name(), "race-car.csy");
  EXPECT_EQ(Caption(), caption);

  Fake().messages.clear();
  // A missing file is reported in one message, and CompareWith returns false.
  EXPECT_FALSE(window->CompareWith(dir.File("nowhere.csy")));
  ASSERT_EQ(Fake().messages.size(), 1u);
  EXPECT_EQ(Fake().messages[0].text, "Could not compare with nowhere.csy: the file does not exist.");
  EXPECT_EQ(window->Comparison().Name(), "race-car.csy");
}

}  // namespace
