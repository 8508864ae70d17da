// The Qt-free rules of a comparison: differences without the points either side has no
// solution at, and a colour range centred on 0.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/comparison.h"

namespace {

TEST(Comparison, ADifferenceLeavesOutThePointsWithoutASolution) {
  const ox::RangeGrid a = {{10, 20}, {30, 40}};
  const ox::RangeGrid b = {{8, 25}, {30, 41}};
  ox::FlagGrid failedB(2, 2);
  failedB.At(1, 0) = 1;
  const ox::RangeGrid d = ox::DifferenceGrid(a, b, nullptr, &failedB);
  EXPECT_EQ(d[0][0], 2);
  EXPECT_EQ(d[0][1], -5);
  EXPECT_TRUE(std::isnan(d[1][0]));
  EXPECT_EQ(d[1][1], -1);
  EXPECT_EQ(ox::LargestMagnitude(d), 5);
  EXPECT_EQ(ox::LargestMagnitude({{NAN}}), 0);
}

TEST(Comparison, TheDivergingRangeIsSymmetricWithABandAroundZero) {
  struct Case {
    ox::RangeGrid difference;
    double step, max;
  };
  for (const Case& c : {Case{{{0, 0}, {0, 0}}, 1, 1.5},          // equal: the middle band alone
                        Case{{{-3.2, 0.4}, {1, 2}}, 0.5, 3.25},   // about ten bands each side
                        Case{{{0.02, NAN}}, 0.002, 0.021}}) {     // one value, one side
    const ox::ChannelRange r = ox::DivergingRange(c.difference);
    EXPECT_DOUBLE_EQ(r.step, c.step);
    EXPECT_DOUBLE_EQ(r.max, c.max);
    EXPECT_DOUBLE_EQ(r.min, -r.max);
    // 0 lies half a step from the nearest level: in the middle of a band.
    const double offset = std::fmod(r.max / r.step, 1.0);
    EXPECT_NEAR(offset, 0.5, 1e-9);
    EXPECT_GE(r.max, ox::LargestMagnitude(c.difference));
  }
}

}  // namespace
