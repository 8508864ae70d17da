/*
 * Converts doubles to 16- and 32-bit integers, raising overflow for non-finite or out-of-range
 * values, and sets up Table2D, whose bound queries raise a subscript error on an empty table.
 */
#include "numerics/checked.h"

#include <cmath>
#include <limits>

namespace ox {

namespace {
template <typename I>
I RoundEven(double x) {
  if (!std::isfinite(x)) RaiseOverflow();
  // The range test runs after rounding, so 2.5 gives 2, 3.5 gives 4, and 32767.6 rounds to 32768
  // and overflows int16.
  const double r = std::nearbyint(x);  // default rounding mode: half to even
  if (r < static_cast<double>(std::numeric_limits<I>::min()) ||
      r > static_cast<double>(std::numeric_limits<I>::max()))
    RaiseOverflow();
  return static_cast<I>(r);
}
}  // namespace

int16_t ToInt16(double x) { return RoundEven<int16_t>(x); }
int32_t ToInt32(double x) { return RoundEven<int32_t>(x); }

Table2D::Table2D(int rowUpper, int colUpper) {
  if (rowUpper < 0 || colUpper < 0) RaiseSubscript();
  // An upper bound of 0 gives one row, so only a default-constructed table is empty.
  rows_ = rowUpper + 1;
  cols_ = colUpper + 1;
  cells_.assign(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(cols_), 0.0);
}

int Table2D::UBound1() const {
  if (Empty()) RaiseSubscript();
  return rows_ - 1;
}

int Table2D::UBound2() const {
  if (Empty()) RaiseSubscript();
  return cols_ - 1;
}

}  // namespace ox
