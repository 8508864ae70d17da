// The Range chart's geometry: the contour level rule, its refusals, and the contour
// lines and bands through a grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "ui/contour.h"

namespace {

TEST(ContourLevels, StepFromTheMinimumToTheFirstLevelNotBelowTheMaximum) {
  struct Case {
    double min, max, step;
    std::vector<double> levels;
  } cases[] = {
      {0, 10, 3, {3, 6, 9, 12}},
      {0, 10, 5, {5, 10}},
      {80, 120, 20, {100, 120}},
      {-5, -1, 2, {-3, -1}},
      {0, 1, 2, {2}},
      {10, 10, 1, {}},  // min not below max: no levels at all
      {10, 5, 1, {}},
  };
  for (const Case& c : cases) {
    std::string refusal = "stale";
    EXPECT_EQ(oxui::ContourLevels(c.min, c.max, c.step, &refusal), c.levels) << c.min << " " << c.max << " " << c.step;
    EXPECT_EQ(refusal, "");
  }
}

TEST(ContourLevels, BadStepsAreRefusedWithAReasonAndWithoutHanging) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double min, max, step;
  } cases[] = {
      {0, 10, 0}, {0, 10, -2}, {0, 201, 1}, {0, 10, 1e-12}, {1e20, 2e20, 1}, {nan, 10, 1}, {0, 10, nan},
      {0, std::numeric_limits<double>::infinity(), 1},
  };
  const auto start = std::chrono::steady_clock::now();
  for (const Case& c : cases) {
    std::string refusal;
    EXPECT_TRUE(oxui::ContourLevels(c.min, c.max, c.step, &refusal).empty()) << c.min << " " << c.max << " " << c.step;
    EXPECT_FALSE(refusal.empty()) << c.min << " " << c.max << " " << c.step;
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(oxui::ContourLevels(0, 200, 1).size(), 200u);  // the largest number accepted
}

TEST(ContourLines, ALevelThroughALinearRampIsOneStraightLine) {
  // z = x over x in 0..2, y in 0..1: the level 1.5 is the line x = 1.5.
  oxui::Grid g;
  g.x = {0, 1, 2};
  g.y = {0, 1};
  g.z = {{0, 0}, {1, 1}, {2, 2}};
  const auto segments = oxui::ContourSegments(g, 1.5);
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_DOUBLE_EQ(segments[0].x1, 1.5);
  EXPECT_DOUBLE_EQ(segments[0].x2, 1.5);
  EXPECT_DOUBLE_EQ(std::abs(segments[0].y2 - segments[0].y1), 1.0);
  EXPECT_TRUE(oxui::ContourSegments(g, 5).empty());
  EXPECT_TRUE(oxui::ContourSegments(g, -1).empty());
}

TEST(ContourLines, ASaddleGivesTwoPiecesAndAOnePointAxisNone) {
  oxui::Grid g;
  g.x = {0, 1};
  g.y = {0, 1};
  g.z = {{1, 0}, {0, 1}};
  EXPECT_EQ(oxui::ContourSegments(g, 0.5).size(), 2u);
  oxui::Grid strip;
  strip.x = {40};
  strip.y = {0, 1, 2};
  strip.z = {{0, 1, 2}};
  EXPECT_TRUE(oxui::ContourSegments(strip, 0.5).empty());
}

// The chart draws all its levels in one pass over the cells: the same pieces as the
// levels one by one, levels that touch a corner value exactly included.
TEST(ContourLines, AllLevelsAtOnceGiveWhatEachLevelGives) {
  oxui::Grid coarse;
  coarse.x = {0, 1, 2, 3};
  coarse.y = {0, 1, 2};
  coarse.z = {{80, 90, 104}, {86, 100, 96}, {95, 88, 120}, {110, 101, 92}};
  const oxui::Grid g = oxui::Resample(coarse, 31);
  const std::vector<double> levels = {120, 82, 84, 88, 90, 100, 104, 110, 200, -5};
  std::vector<oxui::Segment> each;
  for (double level : levels) {
    const auto pieces = oxui::ContourSegments(g, level);
    each.insert(each.end(), pieces.begin(), pieces.end());
  }
  std::vector<oxui::Segment> once = oxui::ContourSegments(g, levels);
  auto order = [](std::vector<oxui::Segment>& v) {
    std::sort(v.begin(), v.end(), [](const oxui::Segment& a, const oxui::Segment& b) {
      return std::tie(a.x1, a.y1, a.x2, a.y2) < std::tie(b.x1, b.y1, b.x2, b.y2);
    });
  };
  order(each);
  order(once);
  ASSERT_GT(each.size(), 100u);
  ASSERT_EQ(once.size(), each.size());
  for (std::size_t k = 0; k < each.size(); ++k) {
    EXPECT_EQ(once[k].x1, each[k].x1);
    EXPECT_EQ(once[k].y1, each[k].y1);
    EXPECT_EQ(once[k].x2, each[k].x2);
    EXPECT_EQ(once[k].y2, each[k].y2);
  }
  EXPECT_TRUE(oxui::ContourSegments(g, std::vector<double>{}).empty());
}

TEST(ContourLines, ResamplingKeepsTheCornersAndInterpolatesBetween) {
  oxui::Grid g;
  g.x = {10, 20};
  g.y = {0, 4};
  g.z = {{0, 4}, {10, 14}};
  const oxui::Grid fine = oxui::Resample(g, 11);
  ASSERT_EQ(fine.x.size(), 11u);
  ASSERT_EQ(fine.y.size(), 11u);
  EXPECT_DOUBLE_EQ(fine.z.front().front(), 0);
  EXPECT_DOUBLE_EQ(fine.z.back().back(), 14);
  EXPECT_NEAR(fine.z[5][5], 7, 1e-12);  // the middle of a bilinear cell
}

// A failed point's value (here a wild 1000 among 10s) places no line and gives no
// resampled value in the cells around it; points on the edges the cells share with good
// cells keep the values those give.
TEST(ContourLines, PointsLeftOutGiveNoValueAroundThemAndNoLine) {
  oxui::Grid g;
  g.x = {0, 10, 20};
  g.y = {0, 10, 20};
  g.z = {{10, 10, 10}, {10, 1000, 10}, {10, 10, 10}};
  EXPECT_FALSE(oxui::ContourSegments(oxui::Resample(g, 21), 500).empty());  // the ring a failure drew
  struct Case {
    const char* what;
    oxui::PointMask leftOut;
    double blankBelow;  // points with x and y both inside (0, blankBelow) or the centre cells are NaN
  } cases[] = {
      {"centre", {{false, false, false}, {false, true, false}, {false, false, false}}, 20},
      {"corner", {{true, false, false}, {false, true, false}, {false, false, false}}, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const oxui::Grid fine = oxui::Resample(g, 21, c.leftOut);
    ASSERT_EQ(fine.x.size(), 21u);
    for (std::size_t a = 0; a < fine.x.size(); ++a)
      for (std::size_t b = 0; b < fine.y.size(); ++b) {
        const double x = fine.x[a], y = fine.y[b];
        const bool inside = x > 0 && x < c.blankBelow && y > 0 && y < c.blankBelow;
        const bool cornerCell = c.leftOut[0][0] && x < 10 && y < 10;
        if (inside || cornerCell)
          EXPECT_TRUE(std::isnan(fine.z[a][b])) << x << " " << y;
        else
          EXPECT_EQ(fine.z[a][b], 10) << x << " " << y;
      }
    EXPECT_TRUE(oxui::ContourSegments(fine, 500).empty());
    EXPECT_TRUE(oxui::ContourSegments(fine, std::vector<double>{5, 11, 500}).empty());
  }
  // A mask smaller than the grid leaves the rest in.
  const oxui::Grid whole = oxui::Resample(g, 21, {{false}});
  EXPECT_EQ(whole.z[10][10], 1000);
}

TEST(ContourBands, ValuesFallInTheBandBetweenTheirLevels) {
  const std::vector<double> edges = {0, 3, 6, 9, 12};
  struct Case {
    double value;
    int band;
  } cases[] = {{-5, 0}, {0, 0}, {2.9, 0}, {3, 1}, {8.99, 2}, {9, 3}, {12, 3}, {50, 3}};
  for (const Case& c : cases) EXPECT_EQ(oxui::BandOf(c.value, edges), c.band) << c.value;
}

}  // namespace
