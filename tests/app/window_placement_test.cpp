// Where a dialog opens: stored place or centred on the main window, always on a screen.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/window_placement.h"

namespace {

using ox::PlacePoint;
using ox::PlaceRect;

// Rectangles read as x, y, width, height. The first case centres a 400 x 300 dialog on {100, 50,
// 800, 600} at 100 + (800 - 400) / 2 = 300 and 50 + (600 - 300) / 2 = 200.
const std::vector<PlaceRect> kOneScreen = {{0, 0, 1280, 800}};
// A second screen to the left of the first: negative coordinates are on it.
const std::vector<PlaceRect> kTwoScreens = {{0, 0, 1280, 800}, {-1920, 0, 1920, 1080}};

TEST(WindowPlacement, StoredCentredAndBroughtBackOnScreen) {
  struct Case {
    const char* what;
    std::optional<PlacePoint> stored;
    PlaceRect owner;
    int width, height;
    std::vector<PlaceRect> screens;
    PlacePoint expected;
  } cases[] = {
      {"first time: centred on the owner", std::nullopt, {100, 50, 800, 600}, 400, 300, kOneScreen, {300, 200}},
      {"stored place kept", PlacePoint{10, 20}, {100, 50, 800, 600}, 400, 300, kOneScreen, {10, 20}},
      {"owner near the right edge: pushed left", std::nullopt, {1000, 0, 800, 600}, 400, 300, kOneScreen, {880, 150}},
      {"stored beyond the right and lower edges", PlacePoint{5000, 3000}, {0, 0, 800, 600}, 400, 300, kOneScreen,
       {880, 500}},
      {"stored negative on one screen", PlacePoint{-300, -40}, {0, 0, 800, 600}, 400, 300, kOneScreen, {0, 0}},
      {"negative is on the left screen", PlacePoint{-1000, 100}, {0, 0, 800, 600}, 400, 300, kTwoScreens,
       {-1000, 100}},
      {"straddling two screens goes to the larger share", PlacePoint{-100, 100}, {0, 0, 800, 600}, 400, 300,
       kTwoScreens, {0, 100}},
      {"off every screen: the owner's screen", PlacePoint{-9000, 100}, {0, 0, 800, 600}, 400, 300, kTwoScreens,
       {0, 100}},
      {"larger than the screen: top-left on it", PlacePoint{200, 200}, {0, 0, 800, 600}, 1500, 900, kOneScreen,
       {0, 0}},
      {"no screens: as computed", PlacePoint{-50, -60}, {0, 0, 800, 600}, 400, 300, {}, {-50, -60}},
  };
  // Centred on an owner at 1000, the dialog would start at 1200 and end past 1280, so it moves to
  // 1280 - 400 = 880. A stored 5000, 3000 goes to 880, 800 - 300 = 500. At -100 on two screens,
  // 300 of its 400 pixels lie on the main screen, which takes it and clamps x to 0.
  for (const Case& c : cases)
    EXPECT_EQ(ox::PlaceWindow(c.stored, c.owner, c.width, c.height, c.screens), c.expected) << c.what;
}

// Stored values are twips, divided by the twips per pixel: 1500 / 15 = 100, 3000 / 15 = 200 and
// -150 / 15 = -10. An empty or non-numeric text, an out-of-range value in either coordinate, or a
// zero divisor each give no position. 1E+30 is refused even though single precision holds it.
TEST(WindowPlacement, StoredTwipsBecomePixelsAndDamagedValuesCountAsNone) {
  EXPECT_EQ(ox::StoredPosition("1500", "3000", 15, 15), (PlacePoint{100, 200}));
  EXPECT_EQ(ox::StoredPosition("-150", "0", 15, 15), (PlacePoint{-10, 0}));
  EXPECT_EQ(ox::StoredPosition("", "3000", 15, 15), std::nullopt);
  EXPECT_EQ(ox::StoredPosition("abc", "3000", 15, 15), std::nullopt);
  EXPECT_EQ(ox::StoredPosition("1E+30", "3000", 15, 15), std::nullopt);
  // Beyond what single precision holds: no conversion is tried.
  EXPECT_EQ(ox::StoredPosition("1e300", "3000", 15, 15), std::nullopt);
  // -1e39 also lies beyond single precision, here in the second coordinate.
  EXPECT_EQ(ox::StoredPosition("1500", "-1e39", 15, 15), std::nullopt);
  EXPECT_EQ(ox::StoredPosition("1500", "3000", 0, 15), std::nullopt);
}

}  // namespace
