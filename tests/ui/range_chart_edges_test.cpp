// The Range chart draws a contour line along every edge between two bands, the lowest
// one (the channel's minimum) included.
#include <gtest/gtest.h>

#include <QWidget>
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

}  // namespace
