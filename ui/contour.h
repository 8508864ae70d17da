#pragma once
// The geometry of the Range chart, kept free of any widget so it can be checked on
// its own: which contour levels a channel asks for, a smooth resampling of the result
// grid, and the contour lines through it.
#include <string>
#include <vector>

namespace oxui {

// More levels than this cannot be told apart on a chart (and a tiny step from a
// hand-edited file would otherwise take the program with it).
inline constexpr int kMaxContourLevels = 200;

// Contour levels of a channel: min + step, min + 2 step, ... up to and including the
// first one that is not below max; min itself is no level. min not below max gives no
// levels at all. A step of zero or less, a non-number, or more than kMaxContourLevels
// levels is refused: the result is empty and *refusal (when given) says why.
std::vector<double> ContourLevels(double min, double max, double step, std::string* refusal = nullptr);

// A grid of values over two regular axes: z[i][j] at (x[i], y[j]).
struct Grid {
  std::vector<double> x, y;
  std::vector<std::vector<double>> z;
};

// Grid points to leave out (no solution there), indexed like Grid::z; missing rows or
// columns leave nothing out.
using PointMask = std::vector<std::vector<bool>>;

// The grid resampled by bilinear interpolation with about `points` points per axis
// (an axis of one point stays one point). A resampled point that takes any part of its
// value from a point left out is NaN: the values of a failed solve never colour a band
// or place a line, and the cells around such a point stay empty.
Grid Resample(const Grid& grid, int points, const PointMask& leftOut = {});

struct Segment {
  double x1, y1, x2, y2;
};

// The straight pieces of the contour line z = level through the grid, cell by cell
// (marching squares with linear interpolation along the cell edges; a saddle is
// decided by the cell's mean value). A cell with a NaN corner has no line.
std::vector<Segment> ContourSegments(const Grid& grid, double level);
// The same for several levels at once (any order), in one pass over the cells: what the
// single-level calls give together, cell by cell instead of level by level.
std::vector<Segment> ContourSegments(const Grid& grid, std::vector<double> levels);

// Which band a value falls in, given the band edges e0 < e1 < ... < en: 0 for values
// below e1 (also below e0), n - 1 for values at or above e(n-1).
int BandOf(double value, const std::vector<double>& edges);

}  // namespace oxui
