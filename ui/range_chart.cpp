#include "ui/range_chart.h"

#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <limits>

#include "numerics/numtext.h"

namespace oxui {

// The contour lines of all levels as one plottable, drawn over the colour bands.
class ContourLines : public QCPAbstractPlottable {
 public:
  ContourLines(QCPAxis* key, QCPAxis* value) : QCPAbstractPlottable(key, value) {
    setPen(QPen(QColor(20, 20, 20), 1.0));
    setSelectable(QCP::stNone);
    setAntialiased(true);
  }
  std::vector<Segment> segments;

  double selectTest(const QPointF&, bool, QVariant*) const override { return -1; }
  QCPRange getKeyRange(bool& found, QCP::SignDomain) const override { return Range(true, found); }
  QCPRange getValueRange(bool& found, QCP::SignDomain, const QCPRange&) const override {
    return Range(false, found);
  }

 protected:
  void draw(QCPPainter* painter) override {
    if (segments.empty()) return;
    applyDefaultAntialiasingHint(painter);
    painter->setPen(mPen);
    painter->setBrush(Qt::NoBrush);
    QVector<QLineF> pieces;
    pieces.reserve(static_cast<int>(segments.size()));
    for (const Segment& s : segments)
      pieces.push_back(QLineF(coordsToPixels(s.x1, s.y1), coordsToPixels(s.x2, s.y2)));
    painter->drawLines(pieces);
  }
  void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override {
    painter->setPen(mPen);
    painter->drawLine(QLineF(rect.left(), rect.center().y(), rect.right(), rect.center().y()));
  }

 private:
  QCPRange Range(bool key, bool& found) const {
    found = !segments.empty();
    if (!found) return {};
    QCPRange range(key ? segments[0].x1 : segments[0].y1, key ? segments[0].x1 : segments[0].y1);
    for (const Segment& s : segments) {
      range.expand(key ? s.x1 : s.y1);
      range.expand(key ? s.x2 : s.y2);
    }
    return range;
  }
};

// Rectangles around marked grid points, drawn over the bands and the contour lines.
class PointMarks : public QCPAbstractPlottable {
 public:
  PointMarks(QCPAxis* key, QCPAxis* value, const QBrush& brush) : QCPAbstractPlottable(key, value) {
    setPen(Qt::NoPen);
    setBrush(brush);
    setSelectable(QCP::stNone);
    setAntialiased(false);
  }
  std::vector<QRectF> cells;  // in plot coordinates

  double selectTest(const QPointF&, bool, QVariant*) const override { return -1; }
  QCPRange getKeyRange(bool& found, QCP::SignDomain) const override {
    found = false;
    return {};
  }
  QCPRange getValueRange(bool& found, QCP::SignDomain, const QCPRange&) const override {
    found = false;
    return {};
  }

 protected:
  void draw(QCPPainter* painter) override {
    if (cells.empty()) return;
    painter->setPen(Qt::NoPen);
    for (const QBrush& brush : Brushes()) {
      painter->setBrush(brush);
      for (const QRectF& c : cells)
        painter->drawRect(QRectF(coordsToPixels(c.left(), c.top()), coordsToPixels(c.right(), c.bottom())).normalized());
    }
  }
  void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override {
    painter->setPen(QPen(QColor(90, 90, 90), 0));
    for (const QBrush& brush : Brushes()) {
      painter->setBrush(brush);
      painter->drawRect(rect);
    }
  }

 private:
  // A line pattern is drawn twice, a light copy a pixel beside the dark one, so that it
  // shows on the darkest bands as well as on the palest.
  std::vector<QBrush> Brushes() const {
    if (mBrush.style() == Qt::SolidPattern || mBrush.style() == Qt::NoBrush) return {mBrush};
    QBrush light(QColor(255, 255, 255, 200), mBrush.style());
    light.setTransform(QTransform::fromTranslate(1, 0));
    return {light, mBrush};
  }
};

namespace {

// The colour at a position (0 to 1) along evenly spaced stops.
template <std::size_t N>
QColor Interpolated(const QColor (&stops)[N], double position) {
  constexpr int last = static_cast<int>(N) - 1;
  const double p = std::clamp(position, 0.0, 1.0) * last;
  const int k = std::min(static_cast<int>(p), last - 1);
  const double f = p - k;
  const QColor& a = stops[k];
  const QColor& b = stops[k + 1];
  return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * f),
                          static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * f),
                          static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * f));
}

// Colours of the bands, cold to hot: the values the chart shows are mostly
// temperatures and heat, where blue reads as low and red as high.
QColor BandColour(double position) {
  static const QColor stops[] = {QColor(40, 60, 170), QColor(30, 120, 230), QColor(40, 190, 230),
                                 QColor(90, 200, 120), QColor(230, 225, 70), QColor(245, 150, 40),
                                 QColor(210, 40, 30)};
  return Interpolated(stops, position);
}

// The "no solution" grey: the blanked points' patches and the empty cells around them.
const QColor kNoSolutionGrey(205, 205, 205);

// Points without a value (around a failed solve) take the grey of a blanked point.
QCPColorGradient WithNoSolution(QCPColorGradient gradient) {
  gradient.setNanHandling(QCPColorGradient::nhNanColor);
  gradient.setNanColor(kNoSolutionGrey);
  return gradient;
}

QCPColorGradient SmoothGradient(QColor (*colour)(double) = BandColour) {
  QCPColorGradient gradient;
  gradient.clearColorStops();
  for (int k = 0; k <= 12; ++k) gradient.setColorStopAt(k / 12.0, colour(k / 12.0));
  gradient.setLevelCount(350);
  return gradient;
}

// One flat colour per band, so the colour scale shows the same bands as the plot. The
// first and the last band hold what lies below the channel's minimum and at or above
// its top level: darker shades that do not pass for a band of the range.
QCPColorGradient BandGradient(int bands) {
  QCPColorGradient gradient;
  gradient.clearColorStops();
  const double tiny = 1e-9;
  const int inner = bands - 2;
  for (int b = 0; b < bands; ++b) {
    QColor colour;
    if (b == 0)
      colour = QColor(60, 30, 110);
    else if (b == bands - 1)
      colour = QColor(110, 15, 20);
    else
      colour = BandColour(inner <= 1 ? 0.5 : static_cast<double>(b - 1) / (inner - 1));
    gradient.setColorStopAt(static_cast<double>(b) / bands + (b ? tiny : 0), colour);
    gradient.setColorStopAt(static_cast<double>(b + 1) / bands - (b + 1 < bands ? tiny : 0), colour);
  }
  gradient.setLevelCount(std::max(350, bands * 16));
  return gradient;
}

// A difference's colours: deep blue at 0, white at the middle, deep red at 1.
QColor DivergingColour(double position) {
  static const QColor stops[] = {QColor(33, 72, 150), QColor(110, 160, 215), QColor(255, 255, 255),
                                 QColor(230, 120, 100), QColor(165, 20, 30)};
  return Interpolated(stops, position);
}

// One flat colour per band of a difference, by where the band's middle lies on a scale
// symmetric about 0: the band around 0 white.
QCPColorGradient DivergingBandGradient(int bands) {
  QCPColorGradient gradient;
  gradient.clearColorStops();
  const double tiny = 1e-9;
  for (int b = 0; b < bands; ++b) {
    const QColor colour = DivergingColour((b + 0.5) / bands);
    gradient.setColorStopAt(static_cast<double>(b) / bands + (b ? tiny : 0), colour);
    gradient.setColorStopAt(static_cast<double>(b + 1) / bands - (b + 1 < bands ? tiny : 0), colour);
  }
  gradient.setLevelCount(std::max(350, bands * 16));
  return gradient;
}

// The span an axis shows: the grid's own, or a unit around a single point.
QCPRange AxisSpan(const std::vector<double>& axis) {
  if (axis.empty()) return QCPRange(0, 1);
  if (axis.size() == 1 || axis.front() == axis.back()) return QCPRange(axis.front() - 0.5, axis.front() + 0.5);
  return QCPRange(axis.front(), axis.back());
}

QString Fixed(double value) { return QString::fromStdString(ox::FormatNumber(value, "0.0")); }

}  // namespace

RangeChart::RangeChart(QWidget* parent) : QCustomPlot(parent) {
  setObjectName("chtRange");
  setMouseTracking(true);
  setBackground(palette().window());
  header_ = new QCPTextElement(this, "", QFont("Arial", 10));
  plotLayout()->insertRow(0);
  plotLayout()->addElement(0, 0, header_);

  scale_ = new QCPColorScale(this);
  plotLayout()->addElement(1, 1, scale_);
  scale_->setType(QCPAxis::atRight);
  scale_->setBarWidth(16);
  auto* group = new QCPMarginGroup(this);
  axisRect()->setMarginGroup(QCP::msTop | QCP::msBottom, group);
  scale_->setMarginGroup(QCP::msTop | QCP::msBottom, group);

  map_ = new QCPColorMap(xAxis, yAxis);
  map_->setColorScale(scale_);
  map_->setInterpolate(false);
  map_->setTightBoundary(true);
  lines_ = new ContourLines(xAxis, yAxis);
  hatched_ = new PointMarks(xAxis, yAxis, QBrush(QColor(40, 40, 40), Qt::BDiagPattern));
  blanked_ = new PointMarks(xAxis, yAxis, QBrush(kNoSolutionGrey));
  // Beyond the coolant limit: a light red tint under the marks, the line over the bands.
  beyondLimit_ = new QCPColorMap(xAxis, yAxis);
  beyondLimit_->setInterpolate(false);
  beyondLimit_->setTightBoundary(true);
  {
    QCPColorGradient tint;
    tint.clearColorStops();
    tint.setColorStopAt(0, QColor(0, 0, 0, 0));
    tint.setColorStopAt(0.49, QColor(0, 0, 0, 0));
    tint.setColorStopAt(0.51, QColor(255, 0, 0, 55));
    tint.setColorStopAt(1, QColor(255, 0, 0, 55));
    tint.setNanHandling(QCPColorGradient::nhTransparent);
    beyondLimit_->setGradient(tint);
    beyondLimit_->setDataRange(QCPRange(0, 1));
  }
  beyondLimit_->setVisible(false);
  beyondLimit_->removeFromLegend();
  limitLine_ = new ContourLines(xAxis, yAxis);
  limitLine_->setPen(QPen(QColor(150, 0, 0), 3.0));
  limitLine_->removeFromLegend();
  limitText_ = new QCPItemText(this);
  limitText_->setFont(QFont("Arial", 9, QFont::Bold));
  limitText_->setColor(QColor(150, 0, 0));
  limitText_->setBrush(QColor(255, 255, 255, 200));
  limitText_->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
  limitText_->setVisible(false);
  hatched_->removeFromLegend();
  blanked_->removeFromLegend();
  lines_->removeFromLegend();
  map_->removeFromLegend();
  legend->setVisible(false);
  legend->setFont(QFont("Arial", 8));
  legend->setBrush(QColor(255, 255, 255, 225));
  axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignBottom | Qt::AlignRight);

  xAxis->setLabel("Car speed [m/s]");
  yAxis->setLabel("Heat rejection [kW]");
  // Ticks point outward so they do not hide the bands along the plot's edges.
  for (QCPAxis* axis : {xAxis, yAxis}) {
    axis->setTickLength(0, 4);
    axis->setSubTickLength(0, 2);
  }
  xAxis2->setVisible(true);
  yAxis2->setVisible(true);
  xAxis2->setTickLabels(false);
  yAxis2->setTickLabels(false);
  xAxis2->setTicks(false);
  yAxis2->setTicks(false);
}

void RangeChart::SetGrid(const std::vector<std::vector<double>>& values, double x0, double dx, double y0,
                         double dy) {
  grid_ = Grid{};
  const std::size_t nx = values.size();
  const std::size_t ny = nx ? values.front().size() : 0;
  for (std::size_t i = 0; i < nx; ++i) grid_.x.push_back(x0 + static_cast<double>(i) * dx);
  for (std::size_t j = 0; j < ny; ++j) grid_.y.push_back(y0 + static_cast<double>(j) * dy);
  grid_.z.assign(nx, std::vector<double>(ny, 0.0));
  for (std::size_t i = 0; i < nx; ++i)
    for (std::size_t j = 0; j < ny && j < values[i].size(); ++j) grid_.z[i][j] = values[i][j];
}

void RangeChart::SetLevels(const std::vector<double>& levels, double bandFloor, const QString& note) {
  levels_ = levels;
  bandFloor_ = bandFloor;
  if (note.isEmpty()) {
    if (footer_) {
      plotLayout()->remove(footer_);
      plotLayout()->simplify();
      footer_ = nullptr;
    }
  } else {
    if (!footer_) {
      footer_ = new QCPTextElement(this, "", QFont("Arial", 8));
      plotLayout()->addElement(plotLayout()->rowCount(), 0, footer_);
    }
    footer_->setText(note);
  }
}

void RangeChart::SetHeader(const QString& text) { header_->setText(text); }

void RangeChart::SetAxisTitles(const QString& x, const QString& y) {
  xAxis->setLabel(x);
  yAxis->setLabel(y);
}

void RangeChart::SetValueLabel(const QString& name, const QString& units) {
  valueName_ = name;
  valueUnits_ = units;
}

void RangeChart::SetPointNames(const QString& x, const QString& xUnits, const QString& y, const QString& yUnits) {
  xName_ = x;
  xUnits_ = xUnits;
  yName_ = y;
  yUnits_ = yUnits;
}

void RangeChart::SetMarks(const std::vector<std::vector<bool>>& hatched, const std::vector<std::vector<bool>>& blanked,
                          const QString& hatchedName, const QString& blankedName) {
  hatchedPoints_ = hatched;
  blankedPoints_ = blanked;
  reasonTexts_.clear();  // reasons belong to the marks they were given with
  reasonOf_.clear();
  hatched_->setName(hatchedName);
  blanked_->setName(blankedName);
}

void RangeChart::SetLimit(const std::vector<std::vector<double>>& margin, const QString& label) {
  margin_ = margin;
  limitLine_->setName(label);
}

int RangeChart::LimitSegmentCount() const { return static_cast<int>(limitLine_->segments.size()); }
QString RangeChart::LimitLabel() const { return limitText_->visible() ? limitText_->text() : QString(); }

int RangeChart::HatchedCount() const { return static_cast<int>(hatched_->cells.size()); }
int RangeChart::BlankedCount() const { return static_cast<int>(blanked_->cells.size()); }

QString RangeChart::Header() const { return header_->text(); }
QString RangeChart::Note() const { return footer_ ? footer_->text() : QString(); }
int RangeChart::SegmentCount() const { return static_cast<int>(lines_->segments.size()); }
double RangeChart::BandValueAt(double speed, double heat) const { return map_->data()->data(speed, heat); }

QColor RangeChart::ColourAt(double speed, double heat) const {
  const double value = BandValueAt(speed, heat);
  if (std::isnan(value)) return kNoSolutionGrey;
  const QCPRange range = map_->dataRange();
  const double position = range.size() > 0 ? (value - range.lower) / range.size() : 0.5;
  return QColor::fromRgb(map_->gradient().color(position, QCPRange(0, 1)));
}

void RangeChart::Rebuild() {
  lines_->segments.clear();
  const std::size_t nx = grid_.x.size(), ny = grid_.y.size();
  if (nx == 0 || ny == 0) {
    map_->data()->clear();
    replot();
    return;
  }
  // A single speed or heat is shown as a strip of one unit's width.
  Grid shown = grid_;
  PointMask failed(nx, std::vector<bool>(ny, false));
  for (std::size_t i = 0; i < nx && i < blankedPoints_.size(); ++i)
    for (std::size_t j = 0; j < ny && j < blankedPoints_[i].size(); ++j) failed[i][j] = blankedPoints_[i][j];
  auto widen = [](std::vector<double>& axis) {
    const double v = axis.front();
    axis = {v - 0.5, v + 0.5};
  };
  if (nx == 1) {
    widen(shown.x);
    shown.z.push_back(shown.z.front());
    failed.push_back(failed.front());
  }
  if (ny == 1) {
    widen(shown.y);
    for (auto& column : shown.z) column.push_back(column.front());
    for (auto& column : failed) column.push_back(column.front());
  }
  // Fine enough that band edges without a contour line do not show steps. The values of
  // failed points are no results: the cells around them are left grey, without bands
  // or lines.
  const Grid fine = Resample(shown, 481, failed);

  const bool banded = !levels_.empty();
  // Band edges: one step below the minimum, the minimum, the levels, one step above the
  // top level; the outer two bands take everything beyond.
  std::vector<double> edges;
  if (banded) {
    const double floor = std::min(bandFloor_, levels_.front());
    const double step = levels_.size() > 1 ? levels_[1] - levels_[0] : levels_.front() - floor;
    edges.push_back(floor - step);
    edges.push_back(floor);
    edges.insert(edges.end(), levels_.begin(), levels_.end());
    edges.push_back(levels_.back() + step);
  }
  auto* data = new QCPColorMapData(static_cast<int>(fine.x.size()), static_cast<int>(fine.y.size()),
                                   QCPRange(fine.x.front(), fine.x.back()), QCPRange(fine.y.front(), fine.y.back()));
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (std::size_t a = 0; a < fine.x.size(); ++a) {
    for (std::size_t b = 0; b < fine.y.size(); ++b) {
      double z = fine.z[a][b];
      if (std::isnan(z)) {
        data->setCell(static_cast<int>(a), static_cast<int>(b), z);
        continue;
      }
      lo = std::min(lo, z);
      hi = std::max(hi, z);
      if (banded) {
        // Every point of a band takes the band's middle value: flat colour fields
        // whose borders are the contour lines.
        const int band = BandOf(z, edges);
        z = (edges[static_cast<std::size_t>(band)] + edges[static_cast<std::size_t>(band) + 1]) / 2;
      }
      data->setCell(static_cast<int>(a), static_cast<int>(b), z);
    }
  }
  map_->setData(data);
  if (banded) {
    const int bands = static_cast<int>(edges.size()) - 1;
    map_->setGradient(WithNoSolution(diverging_ ? DivergingBandGradient(bands) : BandGradient(bands)));
    map_->setDataRange(QCPRange(edges.front(), edges.back()));
    // Label the scale at the levels, thinned to a readable number of labels.
    auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    const std::size_t labelled = edges.size() - 2;  // the minimum and the levels
    const std::size_t every = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(labelled / 12.0)));
    for (std::size_t k = 1; k + 1 < edges.size(); k += every)
      ticker->addTick(edges[k], QString::fromStdString(ox::FormatGeneral(edges[k])));
    scale_->axis()->setTicker(ticker);
    // A line along every edge between two bands: the minimum and the levels.
    lines_->segments = ContourSegments(fine, std::vector<double>(edges.begin() + 1, edges.end() - 1));
  } else {
    map_->setGradient(WithNoSolution(SmoothGradient(diverging_ ? DivergingColour : BandColour)));
    if (lo > hi) lo = hi = 0;  // no point with a value
    if (diverging_) {
      const double most = std::max(std::fabs(lo), std::fabs(hi));
      lo = -most;
      hi = most;
    }
    map_->setDataRange(lo < hi ? QCPRange(lo, hi) : QCPRange(lo - 0.5, hi + 0.5));
    scale_->axis()->setTicker(QSharedPointer<QCPAxisTicker>::create());
  }
  xAxis->setRange(AxisSpan(grid_.x));
  yAxis->setRange(AxisSpan(grid_.y));

  // Each marked point covers half the way to its neighbours, within the plotted span.
  auto cellSpan = [](const std::vector<double>& axis, std::size_t k) {
    const QCPRange span = AxisSpan(axis);
    const double lo = k > 0 ? (axis[k - 1] + axis[k]) / 2 : span.lower;
    const double hi = k + 1 < axis.size() ? (axis[k] + axis[k + 1]) / 2 : span.upper;
    return std::pair<double, double>(lo, hi);
  };
  auto markCells = [&](const std::vector<std::vector<bool>>& points, PointMarks& marks) {
    marks.cells.clear();
    for (std::size_t i = 0; i < points.size() && i < nx; ++i)
      for (std::size_t j = 0; j < points[i].size() && j < ny; ++j)
        if (points[i][j]) {
          const auto [x0, x1] = cellSpan(grid_.x, i);
          const auto [y0, y1] = cellSpan(grid_.y, j);
          marks.cells.emplace_back(QPointF(x0, y0), QPointF(x1, y1));
        }
    if (marks.cells.empty())
      marks.removeFromLegend();
    else
      marks.addToLegend();
  };
  markCells(hatchedPoints_, *hatched_);
  markCells(blankedPoints_, *blanked_);
  DrawLimit(shown, failed, nx, ny);
  legend->setVisible(!hatched_->cells.empty() || !blanked_->cells.empty() || !limitLine_->segments.empty());
  xAxis2->setRange(xAxis->range());
  yAxis2->setRange(yAxis->range());
  replot();
}

void RangeChart::DrawLimit(const Grid& shown, const PointMask& failed, std::size_t nx, std::size_t ny) {
  limitLine_->segments.clear();
  limitText_->setVisible(false);
  beyondLimit_->setVisible(false);
  limitLine_->removeFromLegend();
  if (margin_.size() != nx || nx == 0 || margin_[0].size() != ny) return;
  // The margin on the same (widened) axes as the values, resampled alike.
  Grid margin = shown;
  for (std::size_t i = 0; i < margin.z.size(); ++i)
    for (std::size_t j = 0; j < margin.z[i].size(); ++j)
      margin.z[i][j] = margin_[std::min(i, nx - 1)][std::min(j, ny - 1)];
  const Grid fine = Resample(margin, 241, failed);
  bool beyond = false;
  auto* data = new QCPColorMapData(static_cast<int>(fine.x.size()), static_cast<int>(fine.y.size()),
                                   QCPRange(fine.x.front(), fine.x.back()), QCPRange(fine.y.front(), fine.y.back()));
  for (std::size_t a = 0; a < fine.x.size(); ++a)
    for (std::size_t b = 0; b < fine.y.size(); ++b) {
      const double m = fine.z[a][b];
      const double cell = std::isnan(m) ? m : m < 0 ? 1.0 : 0.0;
      beyond = beyond || cell == 1.0;
      data->setCell(static_cast<int>(a), static_cast<int>(b), cell);
    }
  beyondLimit_->setData(data);
  beyondLimit_->setVisible(beyond);
  limitLine_->segments = ContourSegments(fine, 0.0);
  if (limitLine_->segments.empty()) return;
  limitLine_->addToLegend();
  // The label stands on the middle piece of the line.
  const Segment& middle = limitLine_->segments[limitLine_->segments.size() / 2];
  limitText_->position->setCoords((middle.x1 + middle.x2) / 2, (middle.y1 + middle.y2) / 2);
  limitText_->setText(limitLine_->name());
  limitText_->setVisible(true);
}

QString RangeChart::ToolTipAt(const QPoint& pos) const {
  if (grid_.x.empty() || grid_.y.empty() || !axisRect()->rect().contains(pos)) return {};
  const double x = xAxis->pixelToCoord(pos.x());
  const double y = yAxis->pixelToCoord(pos.y());
  auto nearest = [](const std::vector<double>& axis, double t) {
    std::size_t best = 0;
    for (std::size_t k = 1; k < axis.size(); ++k)
      if (std::abs(axis[k] - t) < std::abs(axis[best] - t)) best = k;
    return best;
  };
  const std::size_t i = nearest(grid_.x, x), j = nearest(grid_.y, y);
  QString value = Fixed(grid_.z[i][j]);
  if (!valueUnits_.isEmpty()) value += " " + valueUnits_;
  auto withUnits = [](const QString& number, const QString& units) {
    return units.isEmpty() ? number : number + " " + units;
  };
  QString tip = QString("%1: %2\n%3: %4\n%5: %6")
                    .arg(xName_, withUnits(Fixed(grid_.x[i]), xUnits_), yName_, withUnits(Fixed(grid_.y[j]), yUnits_),
                         valueName_.isEmpty() ? QString("Value") : valueName_, value);
  auto marked = [i, j](const std::vector<std::vector<bool>>& points) {
    return i < points.size() && j < points[i].size() && points[i][j];
  };
  const uint16_t reason = i < reasonOf_.size() && j < reasonOf_[i].size() ? reasonOf_[i][j] : 0;
  if (reason > 0 && reason <= reasonTexts_.size() && (marked(blankedPoints_) || marked(hatchedPoints_)))
    return tip + "\n" + reasonTexts_[reason - 1u];
  if (marked(blankedPoints_)) tip += "\n(" + blanked_->name() + ")";
  if (marked(hatchedPoints_)) tip += "\n(" + hatched_->name() + ")";
  return tip;
}

void RangeChart::SetMarkReasons(std::vector<QString> texts, std::vector<std::vector<uint16_t>> numbers) {
  reasonTexts_ = std::move(texts);
  reasonOf_ = std::move(numbers);
}

void RangeChart::mouseMoveEvent(QMouseEvent* event) {
  QCustomPlot::mouseMoveEvent(event);
  const QString tip = ToolTipAt(event->pos());
  if (tip.isEmpty())
    QToolTip::hideText();
  else
    QToolTip::showText(event->globalPosition().toPoint(), tip, this);
}

}  // namespace oxui
