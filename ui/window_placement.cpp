/*
 * Saves and restores a dialog's screen position in twips. RestorePlacement reads the two stored
 * keys and converts them to pixels using the owner's screen density. It then passes the stored
 * point, the owner's rectangle, the window's size and the usable screen areas to ox::PlaceWindow,
 * and moves the window. SavePlacement converts the frame's top-left corner back to twips using the
 * window's own screen.
 */
#include "ui/window_placement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <vector>

#include "app/settings.h"
#include "app/window_placement.h"
#include "numerics/numtext.h"

namespace oxui {
namespace {

const QScreen* ScreenOf(const QWidget* widget) {
  const QScreen* s = widget ? widget->screen() : nullptr;
  return s ? s : QGuiApplication::primaryScreen();
}

// A zero, negative or non-finite dpi counts as 96. For example, 96 dpi gives 15 twips per pixel
// and 144 dpi gives 10.
double TwipsPerPixel(double dpi) { return 1440.0 / (dpi > 0 && std::isfinite(dpi) ? dpi : 96.0); }

const QWidget* MainWindow() {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->objectName() == "frmMain") return top;
  return nullptr;
}

ox::PlaceRect RectOf(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

}  // namespace

double TwipsPerPixelX(const QWidget* widget) {
  const QScreen* s = ScreenOf(widget);
  return TwipsPerPixel(s ? s->logicalDotsPerInchX() : 96.0);
}

double TwipsPerPixelY(const QWidget* widget) {
  const QScreen* s = ScreenOf(widget);
  return TwipsPerPixel(s ? s->logicalDotsPerInchY() : 96.0);
}

void RestorePlacement(QWidget& window, const QWidget* owner, const std::string& section, const std::string& leftKey,
                      const std::string& topKey) {
  // With no owner given, the main window is looked up by its object name. Failing that, the window
  // centres on the primary screen's available area.
  if (!owner) owner = MainWindow();
  // Qt sizes an unsized window from its layout only as it shows; the size is wanted now.
  if (!window.isVisible() && !window.testAttribute(Qt::WA_Resized)) window.adjustSize();
  // A shown window is measured with its frame, matching the frame corner that SavePlacement
  // stores.
  const QSize size = window.isVisible() ? window.frameGeometry().size() : window.size();
  ox::PlaceRect ownerRect;
  if (owner) {
    ownerRect = RectOf(owner->frameGeometry());
  } else if (const QScreen* s = QGuiApplication::primaryScreen()) {
    ownerRect = RectOf(s->availableGeometry());
  }
  const std::optional<ox::PlacePoint> stored =
      ox::StoredPosition(ox::GetSetting(section, leftKey, ""), ox::GetSetting(section, topKey, ""),
                         TwipsPerPixelX(owner ? owner : &window), TwipsPerPixelY(owner ? owner : &window));
  std::vector<ox::PlaceRect> screens;
  for (const QScreen* s : QGuiApplication::screens())
    if (!s->availableGeometry().isEmpty()) screens.push_back(RectOf(s->availableGeometry()));
  const ox::PlacePoint at = ox::PlaceWindow(stored, ownerRect, size.width(), size.height(), screens);
  window.move(at.x, at.y);
}

void SavePlacement(const QWidget& window, const std::string& section, const std::string& leftKey,
                   const std::string& topKey) {
  const QPoint at = window.frameGeometry().topLeft();
  auto text = [](double v) { return ox::FormatGeneral(static_cast<float>(v)); };
  // For example, a left edge at pixel 100 on a 96 dpi screen is stored as 1500.
  ox::SaveSetting(section, leftKey, text(at.x() * TwipsPerPixelX(&window)));
  ox::SaveSetting(section, topKey, text(at.y() * TwipsPerPixelY(&window)));
}

}  // namespace oxui
