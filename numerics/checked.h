#pragma once
// Checked arithmetic. IEEE doubles quietly produce inf and NaN where the engineering
// calculation has failed; these helpers raise OxError instead, so a failed solve is
// noticed at the step that failed and never flows on as a silent non-number.
#include <cmath>
#include <cstdint>
#include <vector>

#include "numerics/error.h"

namespace ox {

// The helpers below sit in the innermost loops of every solve, so they are inline; their
// failure paths are out of line.

// Raises overflow when x is not a finite number; returns x otherwise.
inline double Finite(double x) {
  if (!std::isfinite(x)) [[unlikely]]
    RaiseOverflow();
  return x;
}

// a / b in 64-bit arithmetic. b == 0 raises division by zero (0 / 0 raises overflow);
// a quotient too large for a double raises overflow.
inline double Div(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) [[unlikely]]
    RaiseOverflow();
  if (b == 0.0) [[unlikely]] {
    if (a == 0.0) RaiseOverflow();
    RaiseDivisionByZero();
  }
  return Finite(a / b);
}

// The error number Div(a, b) raises for its operands alone (err::Overflow or
// err::DivisionByZero), 0 when it divides. A solution that expects such operands (a zero
// flow) checks them first and fails without an exception; Div still checks the quotient.
inline int DivFault(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return err::Overflow;
  if (b == 0.0) return a == 0.0 ? err::Overflow : err::DivisionByZero;
  return 0;
}

// Rounds to a 32-bit float (nearest). Raises overflow when x does not fit.
inline float Sng(double x) {
  if (!std::isfinite(x)) [[unlikely]]
    RaiseOverflow();
  const float f = static_cast<float>(x);
  if (!std::isfinite(f)) [[unlikely]]
    RaiseOverflow();
  return f;
}

// Division carried out on 32-bit values and rounded to 32 bits.
inline float DivF(double a, double b) { return Sng(Div(a, b)); }

// Round half to even into a 16- or 32-bit integer; raises overflow when out of range.
int16_t ToInt16(double x);
int32_t ToInt32(double x);

// A two-dimensional table of doubles with inclusive upper bounds on both indices,
// indices starting at 0. An empty table has no bounds at all: asking for them, or
// for any cell, raises a subscript error, as does any index outside the bounds.
class Table2D {
 public:
  Table2D() = default;
  Table2D(int rowUpper, int colUpper);  // zero-filled, rows 0..rowUpper, cols 0..colUpper

  bool Empty() const noexcept { return rows_ == 0; }
  int UBound1() const;  // upper bound of the first (row) index
  int UBound2() const;  // upper bound of the second (column) index
  int Rows() const noexcept { return rows_; }  // number of rows (0 when empty)
  int Cols() const noexcept { return cols_; }

  double& At(int i, int j) {
    if (i < 0 || j < 0 || i >= rows_ || j >= cols_) [[unlikely]]
      RaiseSubscript();
    return cells_[static_cast<std::size_t>(i) * static_cast<std::size_t>(cols_) + static_cast<std::size_t>(j)];
  }
  double At(int i, int j) const {
    if (i < 0 || j < 0 || i >= rows_ || j >= cols_) [[unlikely]]
      RaiseSubscript();
    return cells_[static_cast<std::size_t>(i) * static_cast<std::size_t>(cols_) + static_cast<std::size_t>(j)];
  }

  bool operator==(const Table2D& other) const = default;

 private:
  int rows_ = 0;
  int cols_ = 0;
  std::vector<double> cells_;
};

// Checked element access of a 0-based vector.
template <typename T>
T& At(std::vector<T>& v, long i) {
  if (i < 0 || static_cast<unsigned long>(i) >= v.size()) [[unlikely]]
    RaiseSubscript();
  return v[static_cast<std::size_t>(i)];
}
template <typename T>
const T& At(const std::vector<T>& v, long i) {
  if (i < 0 || static_cast<unsigned long>(i) >= v.size()) [[unlikely]]
    RaiseSubscript();
  return v[static_cast<std::size_t>(i)];
}

}  // namespace ox
