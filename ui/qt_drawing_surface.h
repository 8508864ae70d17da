#pragma once
// The drawing surface on a QPainter. The drawing code works in twips (1/1440 inch),
// y growing downward; this maps them to the painter's units through the paint device's
// logical resolution, so a drawing keeps its physical size on any screen or printer.
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QSizeF>

#include "model/drawing_surface.h"

namespace oxui {

class QtDrawingSurface : public ox::DrawingSurface {
 public:
  // painter: active on its device. size: the drawable area in painter units.
  // dpiX, dpiY: painter units per inch. pixel: painter units of one DrawWidth step.
  // background: what Cls fills with (picture surfaces only).
  QtDrawingSurface(QPainter& painter, QSizeF size, double dpiX, double dpiY, double pixel, bool picture,
                   QColor background = Qt::white);
  // For a widget-sized picture: the device's logical DPI, and line widths that grow
  // with it above 96 dpi so lines keep their weight on dense screens.
  static QtDrawingSurface ForDevice(QPainter& painter, QSizeF size, bool picture, QColor background);

  double ScaleLeft() const override { return scaleLeft_; }
  double ScaleWidth() const override { return size_.width() * kTwipsPerInch / dpiX_; }
  double ScaleHeight() const override { return size_.height() * kTwipsPerInch / dpiY_; }
  int DrawWidth() const override { return drawWidth_; }
  void SetDrawWidth(int width) override;
  void SetForeColor(ox::Rgb colour) override;
  void SetFontName(const std::string& name) override;
  void SetFontSize(double points) override;
  void SetFontBold(bool bold) override;
  void SetCurrentX(double x) override { currentX_ = x; }
  void SetCurrentY(double y) override { currentY_ = y; }
  void Line(double x1, double y1, double x2, double y2) override;
  void Box(double x1, double y1, double x2, double y2) override;
  void LineTo(double x, double y) override;
  void Circle(double cx, double cy, double radius) override;
  void Print(const std::string& text) override;
  void SetTextStruck(bool struck) override { struck_ = struck; }
  bool TextStruck() const override { return struck_; }
  double TextWidth(const std::string& text) override;
  double TextHeight(const std::string& text) override;
  void Cls() override;
  bool IsPicture() const override { return picture_; }

  // Moves the coordinate origin: scale left and top as the printer page header sets them.
  void SetScaleLeft(double twips) { scaleLeft_ = twips; }
  void SetScaleTop(double twips) { scaleTop_ = twips; }
  double CurrentX() const { return currentX_; }
  double CurrentY() const { return currentY_; }
  const QFont& Font() const { return font_; }

  static constexpr double kTwipsPerInch = 1440.0;

 private:
  QPointF Map(double x, double y) const;
  void ApplyPen();
  QPainter& painter_;
  QSizeF size_;
  double dpiX_, dpiY_, pixel_;
  bool picture_;
  QColor background_;
  QColor colour_ = Qt::black;
  QFont font_;
  int drawWidth_ = 1;
  bool struck_ = false;
  double scaleLeft_ = 0, scaleTop_ = 0;
  double currentX_ = 0, currentY_ = 0;
  double lastX_ = 0, lastY_ = 0;
};

}  // namespace oxui
