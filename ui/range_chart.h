#pragma once
// chtRange: one output channel over car speed (x) and heat rejection (y) as coloured
// bands between the channel's contour levels, with the contour lines drawn over them
// and a colour scale beside the plot.
#include <QString>
#include <cstdint>
#include <qcustomplot.h>
#include <vector>

#include "ui/contour.h"

namespace oxui {

class ContourLines;
class PointMarks;

class RangeChart : public QCustomPlot {
  Q_OBJECT

 public:
  explicit RangeChart(QWidget* parent = nullptr);

  // The grid: values[i][j] at speed x0 + i dx, heat y0 + j dy (a step of 0 with one
  // point per axis).
  void SetGrid(const std::vector<std::vector<double>>& values, double x0, double dx, double y0, double dy);
  // The contour levels; empty gives a continuous colour scale. A note (for example why
  // a step was refused) is shown under the plot.
  void SetLevels(const std::vector<double>& levels, double bandFloor, const QString& note);
  void SetHeader(const QString& text);
  void SetAxisTitles(const QString& x, const QString& y);
  // Colours for a difference: blue below 0, white at 0, red above, the scale's limits
  // symmetric (else the cold-to-hot scale of a quantity).
  void SetDiverging(bool diverging) { diverging_ = diverging; }
  bool Diverging() const { return diverging_; }
  // The colour the map gives a value (the band's colour with levels).
  QColor ColourAt(double speed, double heat) const;
  // The unit of the speed axis, as the tool tip names it ("m/s" until set).
  void SetSpeedUnit(const QString& unit) { xUnits_ = unit; }
  // Builds the picture from the grid and the levels.
  void Rebuild();

  QString Header() const;
  QString Note() const;
  QString XTitle() const { return xAxis->label(); }
  QString YTitle() const { return yAxis->label(); }
  const std::vector<double>& Levels() const { return levels_; }
  const Grid& Data() const { return grid_; }
  // Number of contour line pieces drawn (all levels together).
  int SegmentCount() const;
  // The value the colour map holds at a point of the plot (a band's middle value with
  // levels); NaN where the cells around a failed point are left grey.
  double BandValueAt(double speed, double heat) const;
  // The tool tip at a widget position: the nearest grid point's speed, heat and value;
  // empty outside the plot.
  QString ToolTipAt(const QPoint& pos) const;
  void SetValueLabel(const QString& name, const QString& units);
  // What the tool tip calls the two axes and their units (car speed in m/s and heat
  // rejection in kW unless told otherwise; SetSpeedUnit sets the first unit alone).
  void SetPointNames(const QString& x, const QString& xUnits, const QString& y, const QString& yUnits);
  // Grid points to mark (same shape as the grid, speed index first): hatched where the
  // values rest on extrapolated matrix data, blanked in grey where the solution failed,
  // each kind with its legend entry when it occurs. Nothing is drawn without marks.
  void SetMarks(const std::vector<std::vector<bool>>& hatched, const std::vector<std::vector<bool>>& blanked,
                const QString& hatchedName, const QString& blankedName);
  // Why each marked point is marked, for its tool tip: texts[k - 1] for a point whose
  // number is k (speed index first); 0 or a point beyond the numbers gives the mark's name.
  void SetMarkReasons(std::vector<QString> texts, std::vector<std::vector<uint16_t>> numbers);
  int HatchedCount() const;
  int BlankedCount() const;
  // A coolant limit over the chart: margin (limit - hottest coolant temperature, same
  // shape as the grid; NaN where there is none) draws the line where it is 0, bold and
  // labelled (label, e.g. "limit 110 °C"), the region beyond the limit lightly tinted,
  // with a legend entry. An empty margin draws nothing.
  void SetLimit(const std::vector<std::vector<double>>& margin, const QString& label);
  // Pieces of the limit line drawn, and its label ("" without a line).
  int LimitSegmentCount() const;
  QString LimitLabel() const;

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void DrawLimit(const Grid& shown, const PointMask& failed, std::size_t nx, std::size_t ny);
  Grid grid_;
  bool diverging_ = false;
  std::vector<double> levels_;
  double bandFloor_ = 0;
  QCPColorMap* map_ = nullptr;
  QCPColorScale* scale_ = nullptr;
  ContourLines* lines_ = nullptr;
  PointMarks* hatched_ = nullptr;
  PointMarks* blanked_ = nullptr;
  std::vector<std::vector<bool>> hatchedPoints_, blankedPoints_;
  std::vector<QString> reasonTexts_;
  std::vector<std::vector<uint16_t>> reasonOf_;
  std::vector<std::vector<double>> margin_;
  ContourLines* limitLine_ = nullptr;
  QCPColorMap* beyondLimit_ = nullptr;
  QCPItemText* limitText_ = nullptr;
  QCPTextElement* header_ = nullptr;
  QCPTextElement* footer_ = nullptr;
  QString valueName_, valueUnits_;
  QString xName_ = "Car speed", xUnits_ = "m/s", yName_ = "Heat rejection", yUnits_ = "kW";
};

}  // namespace oxui
