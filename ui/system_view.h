#pragma once
// picSystem: the System view. The document draws into a pixmap of the widget's size
// (at the screen's pixel density), which the widget shows until the next drawing.
#include <QPixmap>
#include <QWidget>
#include <functional>

#include "model/drawing_surface.h"

namespace oxui {

class SystemView : public QWidget {
  Q_OBJECT

 public:
  explicit SystemView(QWidget* parent = nullptr);

  // Draws onto a fresh picture of the current size; what `draw` throws passes on, with
  // whatever it drew before kept.
  void Render(const std::function<void(ox::DrawingSurface&)>& draw);
  // A blank picture.
  void Clear();
  // Chooses the labels' font for element cells of `cellPixels` side: 8 point, smaller
  // (down to 6.5) where the cells are too narrow for neighbouring labels to stay apart;
  // `bracketed` labels carry a reference value beside their own.
  void FitLabels(double cellPixels, bool bracketed = false);
  static constexpr double kLabelPoints = 8;
  static constexpr double kMinLabelPoints = 6.5;
  // How many drawings were made (a resize must not cause one by itself).
  int RenderCount() const { return renders_; }
  const QPixmap& Picture() const { return picture_; }

 signals:
  // The picture no longer suits the screen (moved to one of another pixel density).
  void RedrawWanted();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap NewPicture() const;
  QPixmap picture_;
  int renders_ = 0;
};

}  // namespace oxui
