#pragma once
// Where a dialog opens: where the user left it, else centred on the main window, and in
// either case wholly on a screen (a screen since unplugged, a lower resolution or a
// damaged setting must not put it out of reach). Pixels, screen coordinates.
#include <optional>
#include <string>
#include <vector>

namespace ox {

struct PlaceRect {
  int x = 0, y = 0, width = 0, height = 0;
};

struct PlacePoint {
  int x = 0, y = 0;
  bool operator==(const PlacePoint&) const = default;
};

// The top-left corner for a window of `width` x `height` (its outer size, frame
// included): `stored` when given, else centred on `owner`; then moved onto the screen
// (an available area, without task bars) it overlaps most, or, overlapping none, the
// screen under the owner's centre (else the first). A window larger than its screen
// keeps its top-left corner on it. Without screens the position stands as it is.
PlacePoint PlaceWindow(std::optional<PlacePoint> stored, const PlaceRect& owner, int width, int height,
                       const std::vector<PlaceRect>& screens);

// A stored position in twips, as the settings keep it, back in pixels; nothing when a
// value is missing or not a number.
std::optional<PlacePoint> StoredPosition(const std::string& leftText, const std::string& topText,
                                         double twipsPerPixelX, double twipsPerPixelY);

}  // namespace ox
