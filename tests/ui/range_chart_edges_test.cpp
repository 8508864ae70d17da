// The Range chart draws a contour line along every edge between two bands, the lowest
// one (the channel's minimum) included.
#include <gtest/gtest.h>

#include <QWidget>
#include <cmath>
#include <vector>

#include "ui/range_chart.h"

namespace {

TEST(RangeChartEdges, TheMinimumHasAContourLineToo) {
  QWidget picture;
  oxui::RangeChart chart(&picture);
  chart.resize(600, 400);
  // Values from -1 to 2: they cross the minimum 0 and no level above it.
  chart.SetGrid({{-1, 0.5}, {0.5, 2}}, 20, 10, 30, 10);
  chart.SetLevels({3, 6}, 0, "");
  chart.Rebuild();
  EXPECT_GT(chart.SegmentCount(), 0);
  // Values wholly inside one band cross no edge.
  chart.SetGrid({{1, 1.5}, {1.5, 2}}, 20, 10, 30, 10);
  chart.Rebuild();
  EXPECT_EQ(chart.SegmentCount(), 0);
}

// The value of a failed point is no result: the cells around it are left to the grey
// "no solution" patch, with no band and no contour line that only it produces.
TEST(RangeChartEdges, TheCellsAroundAFailedPointHaveNoBandsAndNoLines) {
  QWidget picture;
  oxui::RangeChart chart(&picture);
  chart.resize(600, 400);
  const std::vector<std::vector<double>> values = {{50, 50, 50}, {50, 900, 50}, {50, 50, 50}};
  chart.SetGrid(values, 20, 10, 30, 10);
  chart.SetLevels({60, 70, 80}, 40, "");
  const std::vector<std::vector<bool>> none(3, std::vector<bool>(3, false));
  std::vector<std::vector<bool>> failed = none;
  failed[1][1] = true;
  chart.SetMarks(none, failed, "outside matrix data", "no solution");
  for (bool banded : {true, false}) {
    SCOPED_TRACE(banded);
    if (!banded) chart.SetLevels({}, 40, "");
    chart.Rebuild();
    EXPECT_EQ(chart.BlankedCount(), 1);
    EXPECT_EQ(chart.SegmentCount(), 0);
    for (const auto& [speed, heat] : {std::pair{25.0, 35.0}, std::pair{35.0, 45.0}, std::pair{31.0, 39.0}})
      EXPECT_TRUE(std::isnan(chart.BandValueAt(speed, heat))) << speed << " " << heat;
    EXPECT_FALSE(std::isnan(chart.BandValueAt(20, 30)));
  }
}

}  // namespace
