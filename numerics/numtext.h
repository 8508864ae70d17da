#pragma once
// Numbers as the user reads and types them.
#include <string>

namespace ox {

// The decimal separator of the user's locale ('.' unless the desktop program sets it).
char& DecimalSeparator();

// General number format: the shortest text that reads back as the same double, with at
// most 15 significant digits, no exponent for ordinary magnitudes (1E+16 style beyond),
// no leading blank, "-" for negatives, and the locale's decimal separator.
// 40 -> "40", 2.5 -> "2.5", 0.1 + 0.2 -> "0.3", 1.0 / 3 -> "0.333333333333333".
std::string FormatGeneral(double x);

// Fixed formats: "0", "0.0", "0.00", "0.000", "0.0000" (halves rounded away from zero)
// and "#" (an integer, with no digit at all for a value that rounds to zero).
std::string FormatNumber(double x, const std::string& format);

// Tolerant text-to-number conversion: the value when the (blank-trimmed) text reads as
// a number in the user's locale, otherwise 0. Never fails.
double ToNumber(const std::string& text);

// True when ToNumber would read the text as a number (not defaulting to 0).
bool IsNumeric(const std::string& text);

}  // namespace ox
