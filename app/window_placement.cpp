/*
 * Turns a stored position in twips into pixels and chooses a dialog's top-left corner, then keeps
 * that corner on one screen. PlaceWindow picks the screen the window overlaps most, else the one
 * under the owner's centre, else the first, and clamps each axis to it. StoredPosition passes each
 * text through PixelsOf, which refuses anything that is not a usable number.
 */
#include "app/window_placement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "numerics/numtext.h"

namespace ox {
namespace {

int64_t Overlap(const PlaceRect& a, const PlaceRect& b) {
  // Right and bottom edges are summed in 64 bits so that rectangles near the int range cannot
  // overflow; a width or height of zero or less means no overlap.
  const int64_t w = std::min<int64_t>(int64_t{a.x} + a.width, int64_t{b.x} + b.width) - std::max(a.x, b.x);
  const int64_t h = std::min<int64_t>(int64_t{a.y} + a.height, int64_t{b.y} + b.height) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0;
}

bool Contains(const PlaceRect& r, int64_t x, int64_t y) {
  return x >= r.x && y >= r.y && x < int64_t{r.x} + r.width && y < int64_t{r.y} + r.height;
}

int Clamp(int64_t value, int64_t low, int64_t high) {
  // A window wider than the screen keeps its left edge (where the title bar starts) on it.
  return static_cast<int>(std::max(low, std::min(value, std::max(low, high))));
}

std::optional<int> PixelsOf(const std::string& text, double twipsPerPixel) {
  if (!IsNumeric(text) || !(twipsPerPixel > 0)) return std::nullopt;
  // Single precision, as the settings were written; a value beyond what single precision
  // holds cannot be converted and is no position of any screen.
  const double twips = ToNumber(text);
  if (!std::isfinite(twips) || std::fabs(twips) > 1e30) return std::nullopt;
  // Example: 1500 twips at 15 twips per pixel gives 100 pixels.
  const double pixels = static_cast<double>(static_cast<float>(twips)) / twipsPerPixel;
  if (!std::isfinite(pixels) || std::fabs(pixels) > 1e6) return std::nullopt;
  return static_cast<int>(std::lround(pixels));
}

}  // namespace

PlacePoint PlaceWindow(std::optional<PlacePoint> stored, const PlaceRect& owner, int width, int height,
                       const std::vector<PlaceRect>& screens) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  const int64_t ownerCentreX = int64_t{owner.x} + owner.width / 2;
  const int64_t ownerCentreY = int64_t{owner.y} + owner.height / 2;
  PlacePoint at = stored ? *stored
                         : PlacePoint{static_cast<int>(ownerCentreX - width / 2), static_cast<int>(ownerCentreY - height / 2)};
  if (screens.empty()) return at;
  // A window of zero size counts as one pixel so that its overlap with a screen can still be
  // positive.
  const PlaceRect window{at.x, at.y, std::max(width, 1), std::max(height, 1)};
  const PlaceRect* target = nullptr;
  int64_t best = 0;
  for (const PlaceRect& s : screens) {
    const int64_t o = Overlap(window, s);
    // Only a strictly larger overlap replaces the choice, so of equal overlaps the earlier screen
    // wins.
    if (o > best) best = o, target = &s;
  }
  if (!target)
    for (const PlaceRect& s : screens)
      if (Contains(s, ownerCentreX, ownerCentreY)) {
        target = &s;
        break;
      }
  if (!target) target = &screens.front();
  // Example: a 400-wide window at x 1700 on a screen from 0 to 1920 moves to x 1520; at x -50 it
  // moves to 0.
  at.x = Clamp(at.x, target->x, int64_t{target->x} + target->width - width);
  at.y = Clamp(at.y, target->y, int64_t{target->y} + target->height - height);
  return at;
}

std::optional<PlacePoint> StoredPosition(const std::string& leftText, const std::string& topText,
                                         double twipsPerPixelX, double twipsPerPixelY) {
  const std::optional<int> x = PixelsOf(leftText, twipsPerPixelX), y = PixelsOf(topText, twipsPerPixelY);
  if (!x || !y) return std::nullopt;
  return PlacePoint{*x, *y};
}

}  // namespace ox
