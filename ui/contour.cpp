#include "ui/contour.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace oxui {

std::vector<double> ContourLevels(double min, double max, double step, std::string* refusal) {
  auto refuse = [refusal](const char* why) {
    if (refusal) *refusal = why;
    return std::vector<double>{};
  };
  if (refusal) refusal->clear();
  if (!std::isfinite(min) || !std::isfinite(max) || !std::isfinite(step))
    return refuse("the channel's minimum, maximum or contour step is not a number");
  if (!(min < max)) return {};
  if (step <= 0) return refuse("the contour step must be greater than 0");
  std::vector<double> levels;
  double level = min;
  while (level < max) {
    // A step too small to move the level (against a large minimum) ends here too.
    if (static_cast<int>(levels.size()) >= kMaxContourLevels)
      return refuse("more than 200 contour levels: choose a larger contour step");
    level += step;
    levels.push_back(level);
  }
  return levels;
}

namespace {

// Positions of `count` points evenly over [a, b].
std::vector<double> Spread(double a, double b, int count) {
  std::vector<double> out(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) out[static_cast<std::size_t>(k)] = count == 1 ? a : a + (b - a) * k / (count - 1);
  return out;
}

// Index of the interval of `axis` holding t and the fraction within it.
void Locate(const std::vector<double>& axis, double t, std::size_t& i, double& f) {
  if (axis.size() < 2) {
    i = 0;
    f = 0;
    return;
  }
  // The interval [axis[k], axis[k + 1]] holding t; the axis rises.
  const auto it = std::lower_bound(axis.begin() + 1, axis.end() - 1, t);
  const std::size_t k = static_cast<std::size_t>(it - axis.begin()) - 1;
  const double span = axis[k + 1] - axis[k];
  i = k;
  f = span != 0 ? std::clamp((t - axis[k]) / span, 0.0, 1.0) : 0.0;
}

bool Left(const PointMask& mask, std::size_t i, std::size_t j) {
  return i < mask.size() && j < mask[i].size() && mask[i][j];
}

}  // namespace

Grid Resample(const Grid& grid, int points, const PointMask& leftOut) {
  const std::size_t nx = grid.x.size(), ny = grid.y.size();
  if (nx == 0 || ny == 0) return grid;
  auto count = [points](std::size_t n) {
    if (n < 2) return 1;
    const int per = std::max(1, (points - 1) / static_cast<int>(n - 1));
    return static_cast<int>(n - 1) * per + 1;
  };
  Grid out;
  out.x = nx < 2 ? grid.x : Spread(grid.x.front(), grid.x.back(), count(nx));
  out.y = ny < 2 ? grid.y : Spread(grid.y.front(), grid.y.back(), count(ny));
  out.z.assign(out.x.size(), std::vector<double>(out.y.size()));
  std::vector<std::size_t> js(out.y.size());
  std::vector<double> fys(out.y.size());
  for (std::size_t b = 0; b < out.y.size(); ++b) Locate(grid.y, out.y[b], js[b], fys[b]);
  for (std::size_t a = 0; a < out.x.size(); ++a) {
    std::size_t i;
    double fx;
    Locate(grid.x, out.x[a], i, fx);
    const std::size_t i2 = std::min(i + 1, nx - 1);
    for (std::size_t b = 0; b < out.y.size(); ++b) {
      const std::size_t j = js[b], j2 = std::min(j + 1, ny - 1);
      const double fy = fys[b];
      const double low = grid.z[i][j] * (1 - fx) + grid.z[i2][j] * fx;
      const double high = grid.z[i][j2] * (1 - fx) + grid.z[i2][j2] * fx;
      out.z[a][b] = low * (1 - fy) + high * fy;
      if (leftOut.empty()) continue;
      // Any corner with a weight in the value: (i, j) unless fx or fy is 1, and so on.
      const bool blank = (fx < 1 && fy < 1 && Left(leftOut, i, j)) || (fx > 0 && fy < 1 && Left(leftOut, i2, j)) ||
                         (fx < 1 && fy > 0 && Left(leftOut, i, j2)) || (fx > 0 && fy > 0 && Left(leftOut, i2, j2));
      if (blank) out.z[a][b] = std::numeric_limits<double>::quiet_NaN();
    }
  }
  return out;
}

namespace {

// The pieces of the line z = level through the cell with lower-left corner (i, j).
void CellSegments(const Grid& grid, std::size_t i, std::size_t j, double level, std::vector<Segment>& segments) {
  // Corners counter-clockwise from (i, j).
  const double xs[4] = {grid.x[i], grid.x[i + 1], grid.x[i + 1], grid.x[i]};
  const double ys[4] = {grid.y[j], grid.y[j], grid.y[j + 1], grid.y[j + 1]};
  const double zs[4] = {grid.z[i][j], grid.z[i + 1][j], grid.z[i + 1][j + 1], grid.z[i][j + 1]};
  bool above[4];
  int mask = 0;
  for (int c = 0; c < 4; ++c) {
    above[c] = zs[c] >= level;
    if (above[c]) mask |= 1 << c;
  }
  if (mask == 0 || mask == 15) return;
  // Crossing points on the edges whose ends lie on different sides.
  double px[4], py[4];
  int edges[4], cuts = 0;
  for (int e = 0; e < 4; ++e) {
    const int a = e, b = (e + 1) % 4;
    if (above[a] == above[b]) continue;
    const double t = (level - zs[a]) / (zs[b] - zs[a]);
    px[e] = xs[a] + t * (xs[b] - xs[a]);
    py[e] = ys[a] + t * (ys[b] - ys[a]);
    edges[cuts++] = e;
  }
  if (cuts == 2) {
    segments.push_back({px[edges[0]], py[edges[0]], px[edges[1]], py[edges[1]]});
  } else if (cuts == 4) {
    // A saddle: opposite corners agree. Join the crossings so that the centre (at the
    // mean of the corners) stays on its own side.
    const bool centreAbove = (zs[0] + zs[1] + zs[2] + zs[3]) / 4 >= level;
    if (centreAbove == above[0]) {
      segments.push_back({px[0], py[0], px[1], py[1]});
      segments.push_back({px[2], py[2], px[3], py[3]});
    } else {
      segments.push_back({px[3], py[3], px[0], py[0]});
      segments.push_back({px[1], py[1], px[2], py[2]});
    }
  }
}

}  // namespace

std::vector<Segment> ContourSegments(const Grid& grid, double level) {
  return ContourSegments(grid, std::vector<double>{level});
}

std::vector<Segment> ContourSegments(const Grid& grid, std::vector<double> levels) {
  std::vector<Segment> segments;
  const std::size_t nx = grid.x.size(), ny = grid.y.size();
  if (nx < 2 || ny < 2 || levels.empty()) return segments;
  std::sort(levels.begin(), levels.end());
  for (std::size_t i = 0; i + 1 < nx; ++i) {
    for (std::size_t j = 0; j + 1 < ny; ++j) {
      // A level crosses the cell when some corner lies below it and some at or above:
      // zmin < level <= zmax. Each cell is visited once for all the levels.
      const double a = grid.z[i][j], b = grid.z[i + 1][j], c = grid.z[i + 1][j + 1], d = grid.z[i][j + 1];
      if (std::isnan(a) || std::isnan(b) || std::isnan(c) || std::isnan(d)) continue;
      const double zmin = std::min(std::min(a, b), std::min(c, d));
      const double zmax = std::max(std::max(a, b), std::max(c, d));
      for (auto it = std::upper_bound(levels.begin(), levels.end(), zmin); it != levels.end() && *it <= zmax; ++it)
        CellSegments(grid, i, j, *it, segments);
    }
  }
  return segments;
}

int BandOf(double value, const std::vector<double>& edges) {
  const int bands = static_cast<int>(edges.size()) - 1;
  if (bands <= 0) return 0;
  const auto it = std::upper_bound(edges.begin() + 1, edges.end() - 1, value);
  return static_cast<int>(it - (edges.begin() + 1));
}

}  // namespace oxui
