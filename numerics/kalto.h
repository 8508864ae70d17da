#pragma once
// The small numerical toolkit under the heat exchanger solutions: air density,
// clamped interpolation in pairs tables and grid tables, density-corrected lookups and
// a secant root finder that its caller drives one step at a time.
//
// Pairs table: rows 1..n of a two-column Table2D, column 0 abscissa, column 1 ordinate.
// Grid table: row abscissae in column 0 (rows 1..R), column abscissae in row 0
// (cols 1..C), values from (1, 1) on; cell (0, 0) unused. Abscissae ascend.
// Arguments outside a table are clamped to its edge, reported only through status.
#include <cstdint>
#include <string>
#include <vector>

#include "numerics/checked.h"

namespace ox {

// Where a lookup met an argument outside its table, for callers that want to say so: the
// side of each axis that was clamped, the argument as given and the edge value it took
// (a pairs table's argument counts as the row axis). A lookup given a report rewrites the
// whole of it; without one (a null pointer) nothing is recorded. Unlike the status text
// it keeps both axes of a grid lookup and costs no text.
struct ClampReport {
  enum Side : uint8_t { kInside = 0, kBelow = 1, kAbove = 2 };
  Side row = kInside;
  Side col = kInside;
  double rowArg = 0, rowEdge = 0;
  double colArg = 0, colEdge = 0;
  bool Any() const { return row != kInside || col != kInside; }
};

inline constexpr const char* kBisectionNotStarted = "bisection_not_started";
inline constexpr const char* kBisectionStarted = "bisection_started";

// 352.8 / (T + 273) kg/m3, in 32-bit arithmetic. T = -273 raises division by zero.
float AirDensity(float tCelsius);

// Linear interpolation; xs and ys hold data in slots 1..n (slot 0 unused).
double Interpolate1D(double x, const std::vector<double>& xs, const std::vector<double>& ys, std::string& status,
                     ClampReport* clamp = nullptr);

// Face velocity at which a matrix loses dp at air density rho; the table holds
// (face velocity, pressure drop at 1.225 kg/m3). Result rounded to 32 bits. A clamp
// reports dp against the drop scaled to rho.
float VelocityFromPressureDrop(float dp, float rho, const Table2D& table, std::string& status,
                               ClampReport* clamp = nullptr);

// Column 1 against column 0 of a pairs table, no density correction.
double InterpolateTable(float x, const Table2D& table, std::string& status, ClampReport* clamp = nullptr);

// Bilinear interpolation in a grid table with the given upper bounds.
double Interpolate2D(const Table2D& table, double rowArg, double colArg, int nRows, int nCols, std::string& status,
                     ClampReport* clamp = nullptr);

// Heat transfer lookup: row argument v * rho / 1.225, column argument a. Never fails:
// a failing step is skipped, a failing table lookup gives 0. A clamp reports the row
// argument as the velocity referred to 1.225 kg/m3.
double HeatTransferLookup(double a, double v, const Table2D& table, std::string& status, double rho,
                          ClampReport* clamp = nullptr);

// One step of the root finder (see the implementation for the scheme). x is replaced by
// the next guess, always a 32-bit value. Raises error 10000 "Excessive iteration"
// (source "NextGuessInterpolate") on the 500th call of one solve.
void NextGuessInterpolate(double& x, float y, std::string& status);

// Number of calls in the root finder's current solve (1 after the first call).
int NextGuessInterpolateCount();

}  // namespace ox
