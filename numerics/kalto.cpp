#include "numerics/kalto.h"

#include <cmath>
#include <cstdint>

#include "numerics/error.h"
#include "numerics/platform.h"

namespace ox {

namespace {

// Matrix pressure-drop data are measured at this air density (kg/m3).
constexpr double kReferenceDensity = 1.225;

// The root finder's memory between calls: the two kept points and the call count of the
// current solve. One solve at a time per thread (the range sweep solves rows on several
// threads); the first call of a solve resets it.
struct RootFinderState {
  float x1 = 0, y1 = 0;
  float x2 = 0, y2 = 0;
  int16_t count = 0;
};

RootFinderState& Finder() {
  thread_local RootFinderState state;
  return state;
}

// A solve that has not converged after this many calls is abandoned.
constexpr int kIterationLimit = 500;

// Position of arg among the ascending abscissae read by `abscissa` for indices 1..n:
// the cell index below it and the fraction of the way to the next one. An argument on
// or below the first abscissa (or beyond the last) sits on a cell with fraction 0.
template <typename Abscissa>
void Locate(double arg, int n, Abscissa abscissa, int& cell, double& frac) {
  cell = 1;
  frac = 0;
  if (n < 2) return;
  for (int i = 1; i <= n; ++i) {
    if (arg <= abscissa(i)) {
      if (i > 1) {
        cell = i - 1;
        const double lower = abscissa(i - 1);
        frac = Div(arg - lower, abscissa(i) - lower);
      }
      return;
    }
  }
  cell = n;
}

// The abscissae and ordinates a pairs-table lookup interpolates in, reused from call to
// call on each thread: the solver loops look tables up millions of times in a sweep.
struct PairsScratch {
  std::vector<double> xs, ys;
  void Reset(int n) {
    xs.assign(static_cast<std::size_t>(n) + 1, 0.0);
    ys.assign(static_cast<std::size_t>(n) + 1, 0.0);
  }
};

PairsScratch& Scratch() {
  thread_local PairsScratch scratch;
  return scratch;
}

}  // namespace

float AirDensity(float tCelsius) {
  const float absolute = Sng(static_cast<double>(tCelsius) + 273.0);
  return DivF(352.8, absolute);
}

double Interpolate1D(double x, const std::vector<double>& xs, const std::vector<double>& ys, std::string& status,
                     ClampReport* clamp) {
  if (clamp) *clamp = ClampReport{};
  const long n = static_cast<long>(xs.size()) - 1;
  // A single pair (or none: then slot 1 is missing and the read fails) is a constant.
  if (n < 2) return At(ys, 1);

  // A NaN argument would slip past every comparison below and read beyond the data.
  Finite(x);
  long i = 0;
  if (x < At(xs, 1)) {
    status = "Argument below data range";
    if (clamp) *clamp = ClampReport{ClampReport::kBelow, ClampReport::kInside, x, At(xs, 1), 0, 0};
    x = At(xs, 1);
    i = 2;
  } else if (x > At(xs, n)) {
    status = "Argument above data range";
    if (clamp) *clamp = ClampReport{ClampReport::kAbove, ClampReport::kInside, x, At(xs, n), 0, 0};
    x = At(xs, n);
    i = n;
  } else {
    i = 2;
    while (i <= n && !(x <= At(xs, i))) ++i;
    // i == n + 1 only with NaN data; the read below then fails as a subscript error.
  }

  const float dx = Sng(At(xs, i) - At(xs, i - 1));
  const float dy = Sng(At(ys, i) - At(ys, i - 1));
  const float slope = DivF(dy, dx);
  return Finite(At(ys, i - 1) + (x - At(xs, i - 1)) * static_cast<double>(slope));
}

float VelocityFromPressureDrop(float dp, float rho, const Table2D& table, std::string& status, ClampReport* clamp) {
  if (clamp) *clamp = ClampReport{};
  const int n = table.UBound1();
  PairsScratch& scratch = Scratch();
  scratch.Reset(n);
  std::vector<double>& xs = scratch.xs;
  std::vector<double>& ys = scratch.ys;
  for (int i = 1; i <= n; ++i) {
    // The tabulated drop scaled from the reference density to rho.
    At(xs, i) = Finite(table.At(i, 1) * static_cast<double>(rho) / kReferenceDensity);
    At(ys, i) = table.At(i, 0);
  }
  return Sng(Interpolate1D(dp, xs, ys, status, clamp));
}

double InterpolateTable(float x, const Table2D& table, std::string& status, ClampReport* clamp) {
  if (clamp) *clamp = ClampReport{};
  const int n = table.UBound1();
  PairsScratch& scratch = Scratch();
  scratch.Reset(n);
  std::vector<double>& xs = scratch.xs;
  std::vector<double>& ys = scratch.ys;
  for (int i = 1; i <= n; ++i) {
    At(xs, i) = table.At(i, 0);
    At(ys, i) = table.At(i, 1);
  }
  return Interpolate1D(x, xs, ys, status, clamp);
}

double Interpolate2D(const Table2D& table, double rowArg, double colArg, int nRows, int nCols, std::string& status,
                     ClampReport* clamp) {
  status.clear();
  if (clamp) *clamp = ClampReport{};
  // NaN arguments would pass every clamp and silently land on the last row or column.
  Finite(rowArg);
  Finite(colArg);

  // Gathered here and handed over once all four edges have been read: a table too small
  // for its bounds fails above and leaves the caller's report saying nothing. The sides
  // are kept apart from the report until then (a whole-report test of two fields just
  // stored costs a stalled load on every lookup).
  auto rowSide = ClampReport::kInside, colSide = ClampReport::kInside;
  const double rowGiven = rowArg, colGiven = colArg;
  if (rowArg < table.At(1, 0)) {
    rowSide = ClampReport::kBelow;
    rowArg = table.At(1, 0);
    status = "Row argument below data range";
  } else if (rowArg > table.At(nRows, 0)) {
    rowSide = ClampReport::kAbove;
    rowArg = table.At(nRows, 0);
    status = "Row argument above data range";
  }
  if (colArg < table.At(0, 1)) {
    colSide = ClampReport::kBelow;
    colArg = table.At(0, 1);
    status = "Col argument below data range";
  } else if (colArg > table.At(0, nCols)) {
    colSide = ClampReport::kAbove;
    colArg = table.At(0, nCols);
    status = "Col argument above data range";
  }
  if (clamp && (rowSide != ClampReport::kInside || colSide != ClampReport::kInside)) {
    ClampReport report;
    report.row = rowSide;
    report.col = colSide;
    if (rowSide != ClampReport::kInside) {
      report.rowArg = rowGiven;
      report.rowEdge = rowArg;
    }
    if (colSide != ClampReport::kInside) {
      report.colArg = colGiven;
      report.colEdge = colArg;
    }
    *clamp = report;
  }

  int r = 1, c = 1;
  double fr = 0, fc = 0;
  Locate(rowArg, nRows, [&](int i) { return table.At(i, 0); }, r, fr);
  Locate(colArg, nCols, [&](int j) { return table.At(0, j); }, c, fc);

  // A zero fraction never reads the next row or column, so an argument on the last
  // grid line stays inside the table.
  auto alongRows = [&](int col) {
    const double low = table.At(r, col);
    return fr != 0 ? Finite(low + (table.At(r + 1, col) - low) * fr) : low;
  };
  const double vLow = alongRows(c);
  if (fc == 0) return vLow;
  const double vHigh = alongRows(c + 1);
  return Finite((vHigh - vLow) * fc + vLow);
}

double HeatTransferLookup(double a, double v, const Table2D& table, std::string& status, double rho,
                          ClampReport* clamp) {
  if (clamp) *clamp = ClampReport{};
  // The heat exchanger solutions treat this lookup as total: a failed step leaves its
  // value at 0 and the routine carries on.
  double vRef = 0;
  try {
    vRef = Finite(v * rho / kReferenceDensity);
  } catch (const OxError&) {
  }
  // Without data (a matrix file that could not be read) the value is 0, as the failed
  // lookup below would leave it, without the cost of an exception.
  if (table.Empty()) return 0;
  double result = 0;
  try {
    result = Interpolate2D(table, vRef, a, table.UBound1(), table.UBound2(), status, clamp);
  } catch (const OxError&) {
  }
  return result;
}

void NextGuessInterpolate(double& x, float y, std::string& status) {
  RootFinderState& s = Finder();
  if (status == kBisectionNotStarted) {
    // The first call only records the start and steps 10 % upwards.
    const float start = Sng(x);
    const float next = Sng(x * 1.1);
    s = RootFinderState{start, y, 0, 0, 1};
    x = next;
  } else if (status == kBisectionStarted) {
    // Leave the count where it was so that every further call of a runaway solve fails too.
    if (s.count + 1 >= kIterationLimit) Raise(err::ExcessiveIteration, "NextGuessInterpolate", "Excessive iteration");
    ++s.count;

    // Secant through the two points nearest the current guess.
    if (std::fabs(static_cast<double>(s.x1) - x) > std::fabs(static_cast<double>(s.x2) - x)) {
      s.x1 = s.x2;
      s.y1 = s.y2;
    }
    s.x2 = Sng(x);
    s.y2 = y;
    if (s.x1 == s.x2)
      Platform().MessageBox("NextGuessInterpolate routine has failed with infinite gradient", MsgIcon::Critical,
                            MsgButtons::OK, "");
    // With equal abscissae this division fails and the error goes to the caller.
    float g = DivF(Sng(static_cast<double>(s.y2) - s.y1), Sng(static_cast<double>(s.x2) - s.x1));
    if (g == 0) g = DivF(s.y2, s.x2);
    float next = Sng(s.x2 - Div(s.y2, g));
    // A proposal that collapses towards zero is replaced by a step outwards.
    if (next < x / 10) next = Sng(x * 2);
    x = next;
  } else {
    Platform().MessageBox("Status flag not passed to NextGuessInterpolate", MsgIcon::Critical, MsgButtons::OK, "");
  }
  status = kBisectionStarted;
}

int NextGuessInterpolateCount() { return Finder().count; }

}  // namespace ox
