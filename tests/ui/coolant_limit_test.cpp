// A circuit's coolant limit in the window: the limit line on its Range charts, the Table
// cells beyond it, the operating points on the environment page and View > Operating
// Points.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QTableWidget>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/channel_selection.h"
#include "model/channel.h"
#include "model/cooling_system.h"
#include "numerics/numtext.h"
#include "support/fake_platform.h"
#include "ui/frm_operating_points.h"
#include "ui/output.h"
#include "ui/output_grid.h"
#include "ui/range_chart.h"
#include "ui_fixtures.h"

namespace {

// Values 10 i + j; the margin to a limit of 110 falls with the speed index: 10 - 10 i.
class LimitOutput : public testing::Test {
 protected:
  // Builds a 3 x 3 grid over speed 20..40 and heat 30..50 in two steps each, with value 10 i + j
  // and margin 10 - 10 i - j; for example i = 2, j = 1 gives 21 and a margin of -11. Only the
  // withLimit case sets the margin pointer and the limit of 110.
  oxui::RangeInputs Inputs(bool withLimit) {
    values.assign(3, std::vector<double>(3));
    margin.assign(3, std::vector<double>(3));
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        values[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = 10 * i + j;
        margin[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = 10 - 10 * i - j;
      }
    channel.LongName = "TOutPrimary";
    channel.Units = "deg C";
    channel.Max = 30;
    channel.ContourStep = 5;
    oxui::RangeInputs in;
    in.values = &values;
    in.speedMin = 20;
    in.speedMax = 40;
    in.speedSteps = 2;
    in.heatMin = 30;
    in.heatMax = 50;
    in.heatSteps = 2;
    in.channel = &channel;
    if (withLimit) {
      in.margin = &margin;
      in.limit = 110;
    }
    return in;
  }
  // Kept as members because the returned inputs point at them, so they must outlive each call to
  // Inputs.
  ox::RangeGrid values, margin;
  ox::CChannel channel;
};

TEST_F(LimitOutput, TheChartDrawsTheLimitLineOnlyForACircuitWithALimit) {
  for (bool withLimit : {true, false}) {
    QWidget picture;
    oxui::RangeChart chart(&picture);
    chart.resize(600, 400);
    oxui::FillChart(picture, chart, Inputs(withLimit));
    // Both cases run in one loop, so a chart without a limit must draw no limit pieces while its
    // own contours still come out.
    EXPECT_EQ(chart.LimitSegmentCount() > 0, withLimit);
    EXPECT_EQ(chart.LimitLabel().toStdString(), withLimit ? "limit 110 \u00b0C" : "");
    EXPECT_GT(chart.SegmentCount(), 0);  // the channel's own contours stay
  }
}

TEST_F(LimitOutput, TableCellsBeyondTheLimitSayByHowMuch) {
  const oxui::TableContent t = oxui::TableFill(Inputs(true));
  // Row 2 is the top heat (j = 2), column i + 1 the speed step i.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Heat is flipped into rows: j = 2 lands on row 2 and j = 0 on row 4. For example i = 1, j =
      // 0 is row 4, column 2, with margin 0, which is not beyond because the test is strictly
      // below zero.
      const auto row = static_cast<std::size_t>(2 + (2 - j)), col = static_cast<std::size_t>(i + 1);
      const double m = 10 - 10 * i - j;
      EXPECT_EQ(t.beyondLimit[row][col], m < 0) << i << " " << j;
      if (m < 0)
        EXPECT_EQ(t.tip[row][col], oxui::BeyondLimitText(110, m));
      else
        EXPECT_EQ(t.tip[row][col], "");
    }
  // The amount is shown as a positive kelvin value to one decimal, so -3.25 reads 3.3.
  EXPECT_EQ(oxui::BeyondLimitText(110, -3.25), "Beyond the coolant limit of 110 \u00b0C by 3.3 K");
  const oxui::TableContent plain = oxui::TableFill(Inputs(false));
  for (const auto& row : plain.beyondLimit)
    for (bool beyond : row) EXPECT_FALSE(beyond);
}

using LimitWindowTest = oxtest::MainWindowTest;

TEST_F(LimitWindowTest, RangeAndTableOfTheCircuitShowTheLimitAndTheOperatingPointsWindowItsTable) {
  // The limit starts at 0 so the refresh yields the hottest coolant grid before any real limit is
  // chosen.
  auto doc = oxtest::SmallSystem(3, 2);
  // A limit half way between the coolest and the hottest point of the grid.
  doc->Circuit("Water Circuit").CoolantLimit = 0;
  doc->Refresh();
  double lo = 1e9, hi = -1e9;
  for (const auto& row : doc->Limits(1)->hottest)
    for (double h : row) lo = std::min(lo, h), hi = std::max(hi, h);
  // The midpoint of the coolest and hottest points, rounded half away from zero: lo 80 and hi 121
  // give 101.
  const double limit = std::round((lo + hi) / 2);
  doc->Circuit("Water Circuit").CoolantLimit = limit;
  doc->Environment().OperatingPoints = {{"Towing", 25, 100, 40}, {"Cruise", 40, 50, 20}};
  ox::App().CurrentSystem = std::move(doc);
  ox::Selection().ResetSelection(*ox::App().CurrentSystem);
  ox::Selection().SetElementIndex(1);
  ox::Selection().SetChannelKey("TOutPrimary");
  oxui::RefreshOutput(*window);
  ASSERT_TRUE(oxtest::Fake().messages.empty()) << oxtest::Fake().Texts()[0];
  const ox::CircuitLimits* limits = ox::App().CurrentSystem->Limits(1);
  ASSERT_NE(limits, nullptr);
  // Counts the grid points with a negative margin; without at least one, the limit checks below
  // prove little.
  int beyond = 0;
  for (const auto& row : limits->margin)
    for (double m : row) beyond += m < 0;
  ASSERT_GT(beyond, 0) << "the limit should be passed somewhere for the test to mean much";
  // The expected label builds the number with the same general format the window uses.
  EXPECT_EQ(window->Chart().LimitLabel().toStdString(), "limit " + ox::FormatGeneral(limit) + " \u00b0C");
  EXPECT_GT(window->Chart().LimitSegmentCount(), 0);

  // The circuit's own channels show like an element's, with the same limit line.
  for (const char* key : {"Hottest coolant", "Margin", "Ambient limit"}) {
    // The selection is set on every pass because each refresh may move it.
    ox::Selection().SetElementIndex(ox::kCircuitChannels);
    ox::Selection().SetChannelKey(key);
    oxui::RefreshOutput(*window);
    ASSERT_TRUE(oxtest::Fake().messages.empty()) << key << ": " << oxtest::Fake().Texts()[0];
    const std::string heading = std::string("Water Circuit \u00b7 ") + key;
    EXPECT_EQ(window->Table().Text(0, 0).toStdString(), heading);
    // rfind with position 0 only matches at the start, so this checks that the header begins with
    // the heading.
    EXPECT_EQ(window->Chart().Header().toStdString().rfind(heading, 0), 0u);
    EXPECT_GT(window->Chart().LimitSegmentCount(), 0) << key;
  }

  // The menu action is found by its object name and triggered as a click would.
  window->findChild<QAction*>("mnuVOperatingPoints")->trigger();
  auto* points = window->findChild<oxui::frmOperatingPoints*>("frmOperatingPoints");
  ASSERT_NE(points, nullptr);
  EXPECT_TRUE(points->isVisible());
  auto* table = points->findChild<QTableWidget*>("tblOperatingPointResults");
  // One row per operating point; only the water circuit contributes rows.
  ASSERT_EQ(table->rowCount(), 2);  // the oil circuit has no elements
  EXPECT_EQ(table->item(0, 0)->text().toStdString(), "Towing");
  const auto& towing = ox::App().CurrentSystem->OperatingResults()[0].circuits[0];
  // Column 9 must agree with the first operating result's first circuit.
  EXPECT_EQ(table->item(0, 9)->text().toStdString(), towing.Pass() ? "pass" : "FAIL");
  points->CopyTable();
  const std::string copied = QApplication::clipboard()->text().toStdString();
  // The copied text starts with the tab-separated header, and each point's line carries its speed,
  // heat and ambient before the circuit name.
  EXPECT_EQ(copied.find("Operating point\tSpeed [m/s]"), 0u) << copied;
  EXPECT_NE(copied.find("\nCruise\t40\t50\t20\tWater Circuit\t"), std::string::npos) << copied;
  points->close();
}

}  // namespace
