/*
 * Draws on a QPainter in coordinates given in twips from a scale origin, mapping them to device
 * pixels by the device's dots per inch. The pen colour and width, font, last point and print
 * position live in the surface and are pushed into the painter as they change. Calls therefore
 * depend on those before them: LineTo continues from the last point, and Print starts at the print
 * position. Print and the text measures work line by line, so multi-line text is drawn and sized
 * as it is printed.
 */
#include "ui/qt_drawing_surface.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QString>
#include <algorithm>
#include <cmath>

namespace oxui {
namespace {

// Text is measured by lines, as it is printed: the widest line and the sum of heights.
QStringList Lines(const std::string& text) {
  // Windows line breaks become single ones first, so "a\r\nb" gives two lines without a trailing
  // carriage return. An empty text gives one empty line.
  return QString::fromStdString(text).replace("\r\n", "\n").split('\n');
}

}  // namespace

// A dpi of zero or less falls back to 96, and a pixel size of zero or less falls back to 1. With
// no brush, Box and Circle draw outlines only.
QtDrawingSurface::QtDrawingSurface(QPainter& painter, QSizeF size, double dpiX, double dpiY, double pixel,
                                   bool picture, QColor background)
    : painter_(painter),
      size_(size),
      dpiX_(dpiX > 0 ? dpiX : 96),
      dpiY_(dpiY > 0 ? dpiY : 96),
      pixel_(pixel > 0 ? pixel : 1),
      picture_(picture),
      background_(background),
      font_(painter.font()) {
  painter_.setRenderHint(QPainter::Antialiasing, true);
  painter_.setRenderHint(QPainter::TextAntialiasing, true);
  painter_.setBrush(Qt::NoBrush);
  ApplyPen();
}

// The pixel factor scales pen widths with the device: 1 up to 96 dpi, 1.5 at 144 dpi and 2 at 192
// dpi. Without a device, 96 dpi is assumed.
QtDrawingSurface QtDrawingSurface::ForDevice(QPainter& painter, QSizeF size, bool picture, QColor background) {
  QPaintDevice* device = painter.device();
  const double dpiX = device ? device->logicalDpiX() : 96;
  const double dpiY = device ? device->logicalDpiY() : 96;
  return QtDrawingSurface(painter, size, dpiX, dpiY, std::max(1.0, dpiX / 96.0), picture, background);
}

QPointF QtDrawingSurface::Map(double x, double y) const {
  // Positions are measured from the scale's left and top: a point one inch of twips right of
  // scaleLeft_ maps to x = dpiX_ pixels, 96 at 96 dpi.
  return {(x - scaleLeft_) * dpiX_ / kTwipsPerInch, (y - scaleTop_) * dpiY_ / kTwipsPerInch};
}

void QtDrawingSurface::ApplyPen() {
  QPen pen(colour_);
  // A width below 1 draws as 1, times the pixel factor, so width 2 on a 192-dpi device gives a
  // 4-pixel pen.
  pen.setWidthF(std::max(1, drawWidth_) * pixel_);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  painter_.setPen(pen);
}

void QtDrawingSurface::SetDrawWidth(int width) {
  drawWidth_ = std::max(1, width);
  ApplyPen();
}

void QtDrawingSurface::SetForeColor(ox::Rgb colour) {
  colour_ = QColor(colour.r, colour.g, colour.b);
  ApplyPen();
}

void QtDrawingSurface::SetFontName(const std::string& name) {
  font_.setFamily(QString::fromStdString(name));
  painter_.setFont(font_);
}

void QtDrawingSurface::SetFontSize(double points) {
  // A size that is not positive and finite is ignored, but the font is still set on the painter.
  if (points > 0 && std::isfinite(points)) font_.setPointSizeF(points);
  painter_.setFont(font_);
}

void QtDrawingSurface::SetFontBold(bool bold) {
  font_.setBold(bold);
  painter_.setFont(font_);
}

// Line and Box leave the last point at their second corner, so a following LineTo continues from
// there.
void QtDrawingSurface::Line(double x1, double y1, double x2, double y2) {
  painter_.drawLine(Map(x1, y1), Map(x2, y2));
  lastX_ = x2;
  lastY_ = y2;
}

void QtDrawingSurface::Box(double x1, double y1, double x2, double y2) {
  painter_.drawRect(QRectF(Map(x1, y1), Map(x2, y2)).normalized());
  lastX_ = x2;
  lastY_ = y2;
}

void QtDrawingSurface::LineTo(double x, double y) { Line(lastX_, lastY_, x, y); }

void QtDrawingSurface::Circle(double cx, double cy, double radius) {
  const double r = std::abs(radius);
  // Both radii use dpiX_, so a circle stays round where the horizontal and vertical dpi differ;
  // the last point becomes the centre.
  painter_.drawEllipse(Map(cx, cy), r * dpiX_ / kTwipsPerInch, r * dpiX_ / kTwipsPerInch);
  lastX_ = cx;
  lastY_ = cy;
}

void QtDrawingSurface::Print(const std::string& text) {
  const QFontMetricsF metrics(font_, painter_.device());
  // Each line is placed by its ascent below the print position, and the next line goes one font
  // height lower. Struck text is drawn grey, and ApplyPen afterwards restores the pen.
  QPointF at = Map(currentX_, currentY_);
  if (struck_) painter_.setPen(QColor(ox::kGrey.r, ox::kGrey.g, ox::kGrey.b));
  for (const QString& line : Lines(text)) {
    const QPointF baseline(at.x(), at.y() + metrics.ascent());
    painter_.drawText(baseline, line);
    if (struck_) {
      // The strike is drawn as a line of the font's own position and weight, not as a
      // font property, which an SVG file would not keep.
      QPen strike(QColor(ox::kGrey.r, ox::kGrey.g, ox::kGrey.b));
      strike.setWidthF(std::max(metrics.lineWidth(), 1.0));
      painter_.setPen(strike);
      const double y = baseline.y() - metrics.strikeOutPos();
      painter_.drawLine(QPointF(baseline.x(), y), QPointF(baseline.x() + metrics.horizontalAdvance(line), y));
      painter_.setPen(QColor(ox::kGrey.r, ox::kGrey.g, ox::kGrey.b));
    }
    at.ry() += metrics.height();
  }
  if (struck_) ApplyPen();
  // Printing ends the line: the next text goes below it at the left edge.
  currentX_ = scaleLeft_;
  currentY_ += TextHeight(text);
}

double QtDrawingSurface::TextWidth(const std::string& text) {
  const QFontMetricsF metrics(font_, painter_.device());
  double widest = 0;
  for (const QString& line : Lines(text)) widest = std::max(widest, metrics.horizontalAdvance(line));
  // Gives the widest line's width, converted back to twips with dpiX_.
  return widest * kTwipsPerInch / dpiX_;
}

double QtDrawingSurface::TextHeight(const std::string& text) {
  const QFontMetricsF metrics(font_, painter_.device());
  return Lines(text).size() * metrics.height() * kTwipsPerInch / dpiY_;
}

void QtDrawingSurface::Cls() {
  // Only a picture surface is cleared. Source mode replaces the pixels outright, and the reset
  // transform lets the fill cover the whole size; the print position then goes back to the top
  // left of the scale.
  if (!picture_) return;
  painter_.save();
  painter_.resetTransform();
  painter_.setCompositionMode(QPainter::CompositionMode_Source);
  painter_.fillRect(QRectF(QPointF(0, 0), size_), background_);
  painter_.restore();
  currentX_ = scaleLeft_;
  currentY_ = scaleTop_;
}

}  // namespace oxui
