/*
 * Checks the numeric helpers: checked division, rounding to single precision, narrowing to 16-bit
 * integers and Table2D bounds, each failure read through ErrorOf as the OxError number it throws.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "numerics/checked.h"

using namespace ox;

namespace {
// Gives the number of the OxError that f throws, or 0 when f returns normally.
int ErrorOf(auto&& f) {
  try {
    f();
  } catch (const OxError& e) {
    return e.Number();
  }
  return 0;
}
}  // namespace

TEST(Checked, DivisionFailsLikeTheEngineeringCodeExpects) {
  EXPECT_DOUBLE_EQ(Div(1, 4), 0.25);
  EXPECT_EQ(ErrorOf([] { Div(1, 0); }), err::DivisionByZero);
  // 0/0 counts as an overflow, not as a division by zero.
  EXPECT_EQ(ErrorOf([] { Div(0, 0); }), err::Overflow);
  EXPECT_EQ(ErrorOf([] { Div(DBL_MAX, 0.5); }), err::Overflow);
}

TEST(Checked, SingleRoundingAndIntegerNarrowing) {
  EXPECT_EQ(Sng(0.1), 0.1f);
  EXPECT_EQ(ErrorOf([] { Sng(1e39); }), err::Overflow);
  EXPECT_EQ(ErrorOf([] { Sng(std::numeric_limits<double>::infinity()); }), err::Overflow);
  // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2.
  struct Case { double in; int out; } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {32767.4, 32767}, {-32768, -32768}};
  for (auto c : cases) EXPECT_EQ(ToInt16(c.in), c.out) << c.in;
  // 32767.5 rounds to the even 32768, one past the 16-bit range, so it overflows.
  EXPECT_EQ(ErrorOf([] { ToInt16(32767.5); }), err::Overflow);
  EXPECT_EQ(ErrorOf([] { ToInt16(std::nan("")); }), err::Overflow);
}

TEST(Checked, TableBoundsAreEnforced) {
  Table2D empty;
  EXPECT_EQ(ErrorOf([&] { empty.UBound1(); }), err::SubscriptOutOfRange);
  Table2D t(2, 1);
  EXPECT_EQ(t.UBound1(), 2);
  EXPECT_EQ(t.UBound2(), 1);
  // Index 2 equals UBound1 and is accepted, while 3 is refused below.
  t.At(2, 1) = 5;
  EXPECT_EQ(t.At(2, 1), 5);
  EXPECT_EQ(ErrorOf([&] { t.At(3, 0); }), err::SubscriptOutOfRange);
  EXPECT_EQ(ErrorOf([&] { t.At(0, -1); }), err::SubscriptOutOfRange);
}
