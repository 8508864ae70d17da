/*
 * Tests the text conversions of numbers. FormatGeneral gives the shortest form of up to 15
 * significant digits and turns to an exponent form with a sign and at least two exponent digits
 * for very large or very small values. FormatNumber applies a fixed pattern and rounds halves away
 * from zero. ToNumber and IsNumeric accept only a complete number, and all four follow the
 * separator set through DecimalSeparator.
 */
#include <gtest/gtest.h>

#include <string>

#include "numerics/numtext.h"

using namespace ox;

TEST(FormatGeneral, ShortestFormUpTo15Digits) {
  struct Case {
    double x;
    const char* text;
  } cases[] = {
      {40, "40"},
      {2.5, "2.5"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {-1.5, "-1.5"},
      {0, "0"},
      {123456789012345.0, "123456789012345"},
      {1e16, "1E+16"},
      {1e-5, "1E-05"},
      {-2.5e-7, "-2.5E-07"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatGeneral(c.x), c.text) << c.text;
}

// With "#" a value that rounds to zero prints no digits at all, so 0 and 0.4 give empty text. The
// pattern "0" always keeps one digit.
TEST(FormatNumber, FixedFormatsRoundHalvesAwayFromZero) {
  struct Case {
    double x;
    const char* format;
    const char* text;
  } cases[] = {
      {2.5, "0", "3"},
      {-2.5, "0", "-3"},
      {0.25, "0.0", "0.3"},
      {-0.25, "0.0", "-0.3"},
      {-0.04, "0.0", "0.0"},  // no minus sign on a value that rounds to zero
      {9.96, "0.0", "10.0"},
      {3.14159, "0.00", "3.14"},
      {0.0005, "0.000", "0.001"},
      {1.23456, "0.0000", "1.2346"},
      {1234.5, "#", "1235"},
      {-7.6, "#", "-8"},
      {0, "#", ""},
      {0.4, "#", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.x, c.format), c.text) << c.x << " " << c.format;
}

// Anything but a whole number after trimming spaces gives 0 and counts as not numeric: a trailing
// suffix, a second point or sign, a hex prefix, inf, nan, or 1e400, which overflows a double.
TEST(NumberText, ToNumberIsTolerant) {
  struct Case {
    const char* text;
    double value;
    bool numeric;
  } cases[] = {
      {"", 0, false},
      {"   ", 0, false},
      {"abc", 0, false},
      {" 2.5 ", 2.5, true},
      {"-3", -3, true},
      {"+4", 4, true},
      {"1e3", 1000, true},
      {"12abc", 0, false},
      {"2.5.1", 0, false},
      {"+-5", 0, false},
      {"inf", 0, false},
      {"nan", 0, false},
      {"0x10", 0, false},
      {"1e400", 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToNumber(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(IsNumeric(c.text), c.numeric) << '"' << c.text << '"';
  }
}

TEST(NumberText, CommaDecimalSeparator) {
  // DecimalSeparator() returns a reference to one setting that formatting and parsing share, so a
  // single assignment switches all four conversions to the comma.
  DecimalSeparator() = ',';
  EXPECT_EQ(FormatGeneral(2.5), "2,5");
  EXPECT_EQ(FormatGeneral(1e-5), "1E-05");
  EXPECT_EQ(FormatNumber(0.25, "0.0"), "0,3");
  EXPECT_EQ(FormatNumber(1234.5, "#"), "1235");
  EXPECT_EQ(ToNumber("2,5"), 2.5);
  EXPECT_EQ(ToNumber("2.5"), 0);  // a full stop is no decimal separator here
  EXPECT_FALSE(IsNumeric("2.5"));
}
