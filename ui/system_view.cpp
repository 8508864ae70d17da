#include "ui/system_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QFontMetricsF>
#include <algorithm>

#include "ui/qt_drawing_surface.h"

namespace oxui {

SystemView::SystemView(QWidget* parent) : QWidget(parent) {
  setObjectName("picSystem");
  // The drawing packs up to nine labels round each element; a compact face keeps
  // neighbouring labels apart at the sizes the window usually has.
  QFont labels("Arial");
  labels.setPointSizeF(kLabelPoints);
  setFont(labels);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);
}

void SystemView::FitLabels(double cellPixels, bool bracketed) {
  QFont labels = font();
  labels.setPointSizeF(kLabelPoints);
  // The tightest place: a ducted exchanger's air outlet temperature, left-aligned at 0.6
  // of its cell, and the next exchanger's air density, right-aligned at 0.4 of its own,
  // share 0.8 of a cell.
  const QFontMetricsF metrics(labels, this);
  // Where a reference's values stand in brackets beside them, the labels are longer.
  const double needed = metrics.horizontalAdvance(bracketed ? "000.0 C (000.0)" : "000.0 C") +
                        metrics.horizontalAdvance(bracketed ? "0.00 kg/m3 (=)" : "0.00 kg/m3") +
                        metrics.averageCharWidth();
  const double room = 0.8 * cellPixels;
  if (cellPixels > 0 && room < needed)
    labels.setPointSizeF(std::max(kMinLabelPoints, kLabelPoints * room / needed));
  setFont(labels);
}

QPixmap SystemView::NewPicture() const {
  const qreal ratio = devicePixelRatioF();
  QPixmap pixmap(QSize(std::max(1, width()), std::max(1, height())) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(palette().color(QPalette::Window));
  return pixmap;
}

void SystemView::Render(const std::function<void(ox::DrawingSurface&)>& draw) {
  QPixmap pixmap = NewPicture();
  ++renders_;
  {
    QPainter painter(&pixmap);
    painter.setFont(font());
    QtDrawingSurface surface =
        QtDrawingSurface::ForDevice(painter, QSizeF(width(), height()), true, palette().color(QPalette::Window));
    try {
      draw(surface);
    } catch (...) {
      painter.end();
      picture_ = pixmap;
      update();
      throw;
    }
  }
  picture_ = pixmap;
  update();
}

void SystemView::Clear() {
  picture_ = NewPicture();
  update();
}

void SystemView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), palette().color(QPalette::Window));
  if (picture_.isNull()) return;
  painter.drawPixmap(0, 0, picture_);
  if (picture_.devicePixelRatio() != devicePixelRatioF()) emit RedrawWanted();
}

}  // namespace oxui
