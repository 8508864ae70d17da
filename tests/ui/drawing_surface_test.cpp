// The QPainter drawing surface: twips mapped through the device's resolution, line
// widths, text metrics, clearing; and the System view drawn to the document's scale.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <algorithm>
#include <cstdlib>

#include "model/drawing_surface.h"
#include "ui/qt_drawing_surface.h"
#include "ui/system_view.h"
#include "ui_fixtures.h"

namespace {

// An image of the given size in pixels at the given resolution, white.
QImage Canvas(int w, int h, double dpi) {
  QImage image(w, h, QImage::Format_ARGB32);
  const int dotsPerMetre = static_cast<int>(std::lround(dpi / 0.0254));
  image.setDotsPerMeterX(dotsPerMetre);
  image.setDotsPerMeterY(dotsPerMetre);
  image.fill(Qt::white);
  return image;
}

bool IsRed(QRgb p) { return qRed(p) > 200 && qGreen(p) < 90 && qBlue(p) < 90; }

// The extent of the red pixels: the coolant lines of a drawing.
QRect RedExtent(const QImage& image) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (IsRed(image.pixel(x, y))) box |= QRect(x, y, 1, 1);
  return box;
}

TEST(QtDrawingSurface, TwipsMapToPixelsThroughTheDevicesResolution) {
  for (double dpi : {96.0, 144.0}) {
    QImage image = Canvas(300, 200, dpi);
    QPainter painter(&image);
    oxui::QtDrawingSurface surface = oxui::QtDrawingSurface::ForDevice(painter, QSizeF(300, 200), true, Qt::white);
    const double twipsPerPixel = 1440.0 / dpi;
    EXPECT_NEAR(surface.ScaleWidth(), 300 * twipsPerPixel, 1e-9);
    EXPECT_NEAR(surface.ScaleHeight(), 200 * twipsPerPixel, 1e-9);
    EXPECT_EQ(surface.ScaleLeft(), 0);
    surface.SetForeColor(ox::kRed);
    surface.Line(100.5 * twipsPerPixel, 0, 100.5 * twipsPerPixel, surface.ScaleHeight());  // x = pixel 100
    surface.Circle(200.5 * twipsPerPixel, 100.5 * twipsPerPixel, 40 * twipsPerPixel);  // y grows downward
    painter.end();
    EXPECT_TRUE(IsRed(image.pixel(100, 50))) << dpi;
    EXPECT_FALSE(IsRed(image.pixel(90, 50))) << dpi;
    EXPECT_TRUE(IsRed(image.pixel(200, 60))) << dpi;   // top of the circle
    EXPECT_TRUE(IsRed(image.pixel(240, 100))) << dpi;  // its right side
    EXPECT_FALSE(IsRed(image.pixel(200, 100))) << dpi; // unfilled
  }
}

TEST(QtDrawingSurface, LineWidthsGrowWithTheResolutionSoLinesKeepTheirWeight) {
  for (double dpi : {96.0, 192.0}) {
    QImage image = Canvas(100, 100, dpi);
    QPainter painter(&image);
    oxui::QtDrawingSurface surface = oxui::QtDrawingSurface::ForDevice(painter, QSizeF(100, 100), true, Qt::white);
    surface.SetDrawWidth(2);
    EXPECT_EQ(surface.DrawWidth(), 2);
    EXPECT_DOUBLE_EQ(painter.pen().widthF(), 2 * dpi / 96);
  }
}

TEST(QtDrawingSurface, TextIsMeasuredInTwipsWithTheCurrentFontAndPrintEndsTheLine) {
  QImage image = Canvas(400, 200, 96);
  QPainter painter(&image);
  oxui::QtDrawingSurface surface = oxui::QtDrawingSurface::ForDevice(painter, QSizeF(400, 200), true, Qt::white);
  surface.SetFontName("Arial");
  surface.SetFontSize(8);
  QFont font("Arial");
  font.setPointSizeF(8);
  const QFontMetricsF metrics(font, &image);
  EXPECT_NEAR(surface.TextWidth("103.3 C"), metrics.horizontalAdvance("103.3 C") * 15, 1e-6);
  EXPECT_NEAR(surface.TextHeight("103.3 C"), metrics.height() * 15, 1e-6);
  const double plain = surface.TextWidth("Radiator");
  surface.SetFontBold(true);
  EXPECT_GT(surface.TextWidth("Radiator"), plain);
  surface.SetCurrentX(300);
  surface.SetCurrentY(450);
  surface.Print("Radiator");
  EXPECT_EQ(surface.CurrentX(), 0);
  EXPECT_NEAR(surface.CurrentY(), 450 + surface.TextHeight("Radiator"), 1e-6);
}

// Struck text (values without a solution) is grey whatever the colour set, with a line
// through it; names printed after the mode is switched off take their colour again.
TEST(QtDrawingSurface, StruckTextIsGreyAndStruckThroughWhateverTheColour) {
  auto draw = [](bool struck) {
    QImage image = Canvas(200, 60, 96);
    QPainter painter(&image);
    oxui::QtDrawingSurface surface = oxui::QtDrawingSurface::ForDevice(painter, QSizeF(200, 60), true, Qt::white);
    surface.SetFontName("Arial");
    surface.SetFontSize(12);
    surface.SetForeColor(ox::kRed);
    surface.SetTextStruck(struck);
    EXPECT_EQ(surface.TextStruck(), struck);
    surface.SetCurrentX(100);
    surface.SetCurrentY(100);
    surface.Print("88.8 C");
    painter.end();
    return image;
  };
  const QImage plain = draw(false), struck = draw(true);
  int red = 0, grey = 0, coloured = 0;
  for (int y = 0; y < struck.height(); ++y)
    for (int x = 0; x < struck.width(); ++x) {
      red += IsRed(plain.pixel(x, y));
      const QRgb p = struck.pixel(x, y);
      if (p == qRgb(255, 255, 255)) continue;
      const bool neutral = std::abs(qRed(p) - qGreen(p)) < 8 && std::abs(qGreen(p) - qBlue(p)) < 8;
      (neutral ? grey : coloured) += 1;
    }
  EXPECT_GT(red, 0);
  EXPECT_GT(grey, 0);
  EXPECT_EQ(coloured, 0);
  // The strike: a row of the struck text's box with many more ink pixels than the plain
  // text has in any row.
  auto widestRun = [](const QImage& image) {
    int most = 0;
    for (int y = 0; y < image.height(); ++y) {
      int ink = 0;
      for (int x = 0; x < image.width(); ++x) ink += image.pixel(x, y) != qRgb(255, 255, 255);
      most = std::max(most, ink);
    }
    return most;
  };
  EXPECT_GT(widestRun(struck), widestRun(plain) + 10);

  // The strike is a line of its own, so an exported SVG keeps it (a font's strike-out
  // is lost there).
  QBuffer svg;
  svg.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&svg);
  generator.setSize(QSize(200, 60));
  {
    QPainter painter(&generator);
    oxui::QtDrawingSurface surface = oxui::QtDrawingSurface::ForDevice(painter, QSizeF(200, 60), false, Qt::white);
    surface.SetTextStruck(true);
    surface.Print("88.8 C");
  }
  const QString written = QString::fromUtf8(svg.data());
  EXPECT_TRUE(written.contains("88.8 C"));
  EXPECT_TRUE(written.contains("stroke=\"#808080\"")) << written.toStdString();
}

TEST(QtDrawingSurface, ClsClearsAPictureButNotThePrinterPage) {
  for (bool picture : {true, false}) {
    QImage image = Canvas(50, 50, 96);
    image.fill(Qt::black);
    QPainter painter(&image);
    oxui::QtDrawingSurface surface(painter, QSizeF(50, 50), 96, 96, 1, picture, QColor(240, 240, 240));
    EXPECT_EQ(surface.IsPicture(), picture);
    surface.Cls();
    painter.end();
    EXPECT_EQ(image.pixel(25, 25), picture ? qRgb(240, 240, 240) : qRgb(0, 0, 0));
  }
}

using SystemViewScale = oxtest::DataFolderTest;

// Engine and radiator in one circuit: M = 2 elements, N = 1 circuit drawn. The scale is
// the smaller of width / (2 x 0.25 + 2 + 0.5) and height / (2 x 0.1 + 2.25); the return
// pipe's right leg stands at 2.75 x scale and its bottom at 1.725 x scale.
TEST_F(SystemViewScale, TheDrawingScalesToTheNarrowerDirectionOfTheView) {
  auto doc = oxtest::SmallSystem();
  doc->Refresh();
  struct Case {
    int w, h;
    bool heightLimited;
  } cases[] = {{900, 300, true}, {300, 600, false}};
  for (const Case& c : cases) {
    oxui::SystemView view;
    view.resize(c.w, c.h);
    view.Render([&doc](ox::DrawingSurface& s) { doc->Draw(s); });
    QImage image = view.Picture().toImage();
    const double widthTwips = c.w * 1440.0 / view.logicalDpiX(), heightTwips = c.h * 1440.0 / view.logicalDpiY();
    const double scale = std::round(std::min(widthTwips / 3.0, heightTwips / 2.45));
    EXPECT_EQ(scale == std::round(heightTwips / 2.45), c.heightLimited);
    const QRect red = RedExtent(image);
    const double ratio = view.Picture().devicePixelRatio();
    EXPECT_NEAR(red.right() / ratio, 2.75 * scale * view.logicalDpiX() / 1440.0, 2.0) << c.w << "x" << c.h;
    EXPECT_NEAR(red.bottom() / ratio, 1.725 * scale * view.logicalDpiY() / 1440.0, 2.0) << c.w << "x" << c.h;
    EXPECT_LT(red.right(), image.width());
  }
}

// Neighbouring exchangers' air labels share 0.8 of a cell; narrow cells get a smaller
// font, down to a floor that stays readable, and roomy ones keep 8 point.
TEST(SystemViewLabels, TheFontShrinksOnlyWhereNeighbouringLabelsWouldMeet) {
  oxui::SystemView view;
  auto room = [&view](double points) {
    QFont font = view.font();
    font.setPointSizeF(points);
    const QFontMetricsF m(font, &view);
    return m.horizontalAdvance("000.0 C") + m.horizontalAdvance("0.00 kg/m3");
  };
  view.FitLabels(400);
  EXPECT_DOUBLE_EQ(view.font().pointSizeF(), 8);
  view.FitLabels(0);  // nothing drawn
  EXPECT_DOUBLE_EQ(view.font().pointSizeF(), 8);
  const double tight = room(8) / 0.8;  // just too narrow at 8 point
  view.FitLabels(tight);
  EXPECT_LT(view.font().pointSizeF(), 8);
  EXPECT_GE(view.font().pointSizeF(), 6.5);
  EXPECT_LE(room(view.font().pointSizeF()), 0.8 * tight + 0.5);
  view.FitLabels(10);
  EXPECT_DOUBLE_EQ(view.font().pointSizeF(), 6.5);
}

}  // namespace
