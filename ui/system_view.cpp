#include "ui/system_view.h"

#include <QPaintEvent>
#include <QPainter>

#include "ui/qt_drawing_surface.h"

namespace oxui {

SystemView::SystemView(QWidget* parent) : QWidget(parent) {
  setObjectName("picSystem");
  // The drawing packs up to nine labels round each element; a compact face keeps
  // neighbouring labels apart at the sizes the window usually has.
  QFont labels("Arial");
  labels.setPointSizeF(8);
  setFont(labels);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);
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
