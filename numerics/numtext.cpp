/*
 * Converts between doubles and the text the user sees: general and fixed formatting, and strict
 * parsing, all keyed to one shared decimal separator. FormatNumber hands non-finite values and
 * unrecognised formats to FormatGeneral. Both formatters build text with '.' and pass it through
 * Localise, while Parse maps the separator back to '.' before from_chars. DecimalSeparator is a
 * function-local static read at every call, so changing it affects only later calls, in every
 * function here.
 */
#include "numerics/numtext.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ox {

char& DecimalSeparator() {
  static char sep = '.';
  return sep;
}

namespace {

// Only '.' is replaced, so this must run on text that the formatters produced with '.'.
std::string Localise(std::string s) {
  if (DecimalSeparator() != '.')
    for (char& c : s)
      if (c == '.') c = DecimalSeparator();
  return s;
}

// Rounds the decimal digits of |x| to `decimals` places, halves away from zero, working
// on the exact decimal expansion of the double so that no intermediate product can
// push a value across a rounding boundary.
std::string FixedAwayFromZero(double x, int decimals) {
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.60f", std::fabs(x));
  std::string s(buf);
  const auto dot = s.find('.');
  std::string intPart = s.substr(0, dot);
  std::string frac = s.substr(dot + 1);
  std::string digits = intPart + frac.substr(0, static_cast<std::size_t>(decimals));
  // The deciding digit is the first dropped fractional digit; "%.60f" gives 60 fractional digits,
  // so this stays in range for decimals up to 59. For example, 2.5 at 0 places gives digits "2"
  // and frac[0] '5', which rounds to "3".
  const bool roundUp = frac[static_cast<std::size_t>(decimals)] >= '5';
  if (roundUp) {
    int i = static_cast<int>(digits.size()) - 1;
    while (i >= 0) {
      if (digits[static_cast<std::size_t>(i)] == '9') {
        digits[static_cast<std::size_t>(i)] = '0';
        --i;
      } else {
        ++digits[static_cast<std::size_t>(i)];
        break;
      }
    }
    // A carry out of every digit adds a leading 1. For example, 9.96 at one place gives digits
    // "99", the next digit '6' rounds them to "00", and the result is "100", read as "10.0".
    if (i < 0) digits.insert(digits.begin(), '1');
  }
  const std::size_t intLen = digits.size() - static_cast<std::size_t>(decimals);
  std::string out = digits.substr(0, intLen);
  const auto firstNonZero = out.find_first_not_of('0');
  out = firstNonZero == std::string::npos ? "0" : out.substr(firstNonZero);
  if (decimals > 0) out += "." + digits.substr(intLen);
  // The sign is dropped when the rounded digits are all zero, so -0.04 at "0.0" gives "0.0", not
  // "-0.0".
  const bool allZero = digits.find_first_not_of('0') == std::string::npos;
  if (x < 0 && !allZero) out = "-" + out;
  return out;
}

}  // namespace

std::string FormatGeneral(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "Infinity" : "-Infinity";
  // Negative zero also compares equal here, so "-0" is never produced.
  if (x == 0) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15G", x);
  std::string s(buf);
  std::string mantissa = s, exponent;
  if (auto e = s.find('E'); e != std::string::npos) {
    mantissa = s.substr(0, e);
    exponent = s.substr(e);  // E+16, E-05
  }
  if (mantissa.find('.') != std::string::npos) {
    while (!mantissa.empty() && mantissa.back() == '0') mantissa.pop_back();
    if (!mantissa.empty() && mantissa.back() == '.') mantissa.pop_back();
  }
  // Only trims or pads the exponent's digits to two, so E-05 stays E-05 and E+100 keeps three.
  if (!exponent.empty()) {
    // E+016 style exponents never occur with glibc, but keep at least two digits.
    const char sign = exponent[1];
    std::string digits = exponent.substr(2);
    while (digits.size() > 2 && digits.front() == '0') digits.erase(digits.begin());
    if (digits.size() < 2) digits = "0" + digits;
    exponent = std::string("E") + sign + digits;
  }
  return Localise(mantissa + exponent);
}

std::string FormatNumber(double x, const std::string& format) {
  if (!std::isfinite(x)) return FormatGeneral(x);
  if (format == "#") {
    std::string s = FixedAwayFromZero(x, 0);
    return (s == "0") ? std::string() : s;
  }
  // A format of "0." followed only by zeros takes one decimal per zero; "0." alone gives 0
  // decimals.
  int decimals = 0;
  if (format == "0") decimals = 0;
  else if (format.rfind("0.", 0) == 0 && format.find_first_not_of('0', 2) == std::string::npos)
    decimals = static_cast<int>(format.size()) - 2;
  else
    return FormatGeneral(x);
  return Localise(FixedAwayFromZero(x, decimals));
}

namespace {
bool Parse(const std::string& text, double& value) {
  // Empty or blank-only text is not a number.
  std::size_t b = text.find_first_not_of(" \t");
  if (b == std::string::npos) return false;
  std::size_t e = text.find_last_not_of(" \t");
  std::string s = text.substr(b, e - b + 1);
  // With a non-dot separator, text containing '.' is refused outright, so "1.5" is not numeric in
  // a comma locale.
  if (DecimalSeparator() != '.') {
    if (s.find('.') != std::string::npos) return false;
    for (char& c : s)
      if (c == DecimalSeparator()) c = '.';
  }
  const char* first = s.data();
  const char* last = s.data() + s.size();
  if (*first == '+') {
    ++first;
    // from_chars reads its own minus sign, so "+-5" would otherwise pass as -5.
    if (first != last && *first == '-') return false;
  }
  if (first == last) return false;
  // Only plain decimal numbers: digits, one decimal point, an optional exponent.
  for (const char* p = first; p != last; ++p) {
    const char c = *p;
    // The whitelist keeps out "inf", "nan" and hex forms that from_chars would otherwise accept.
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return false;
  }
  double v = 0;
  auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::general);
  // The whole text must be consumed, and out-of-range values fail through ec, so "1e999" and
  // "12abc" are both rejected.
  if (ec != std::errc() || ptr != last || !std::isfinite(v)) return false;
  value = v;
  return true;
}
}  // namespace

double ToNumber(const std::string& text) {
  double v = 0;
  return Parse(text, v) ? v : 0.0;
}

bool IsNumeric(const std::string& text) {
  double v = 0;
  return Parse(text, v);
}

}  // namespace ox
