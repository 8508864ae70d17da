/*
 * Draws an ox::MatrixPreview on two QCustomPlot charts stacked above a summary label. The upper
 * chart holds the heat transfer curves, one per secondary flow, with a titled legend beside them;
 * the lower one holds a single pressure drop curve. AddCurve turns a curve into a line graph, and
 * where points are marked bad, adds a second, unconnected graph of red rings left out of the
 * legend. Show clears both plots before each redraw, pads the axis ranges, pulls the y axis down
 * to zero, and writes a summary that either states the points look plausible or counts what to
 * check.
 */
#include "ui/matrix_preview.h"

#include <QLabel>
#include <QVBoxLayout>
#include <qcustomplot.h>

namespace oxui {
namespace {

const QColor kWarning(220, 0, 0);

// Distinct line colours for the secondary flow curves; red is kept for warnings.
QColor CurveColour(int k) {
  static const QColor colours[] = {{31, 119, 180}, {44, 160, 44},  {255, 127, 14}, {148, 103, 189},
                                   {140, 86, 75},  {23, 190, 207}, {127, 127, 127}, {188, 189, 34}};
  // Cycles through eight colours: the ninth curve reuses the first.
  return colours[k % 8];
}

void Prepare(QCustomPlot* plot, const QString& x, const QString& y, bool legend) {
  plot->xAxis->setLabel(x);
  plot->yAxis->setLabel(y);
  plot->setMinimumHeight(150);
  // The pressure drop plot stops here with labels only.
  if (!legend) return;
  // Beside the plot, not over it: the points to look at must stay in view.
  plot->legend->setVisible(true);
  plot->legend->setFont(QFont("Arial", 8));
  // The legend leaves its default place inside the axis rectangle and moves into a new grid in
  // column 1 of the plot layout.
  plot->axisRect()->insetLayout()->take(plot->legend);
  auto* side = new QCPLayoutGrid;
  plot->plotLayout()->addElement(0, 1, side);
  auto* title = new QCPTextElement(plot, "Secondary flow", QFont("Arial", 8, QFont::Bold));
  side->addElement(0, 0, title);
  side->addElement(1, 0, plot->legend);
  // The tiny stretch keeps the title row at its own height, and the legend takes the rest.
  side->setRowStretchFactor(0, 0.01);
  side->setRowStretchFactor(1, 1);
  side->setMargins(QMargins(0, 10, 6, 10));
  plot->legend->setBorderPen(Qt::NoPen);
  // Keeps the side column narrow, so the axis rectangle gets most of the width.
  plot->plotLayout()->setColumnStretchFactor(1, 0.01);
}

// One curve with its doubtful points ringed; returns whether anything was drawn.
bool AddCurve(QCustomPlot* plot, const ox::PreviewCurve& curve, const QString& name, QColor colour, bool& flagged) {
  QVector<double> x, y, bx, by;
  for (const ox::PreviewPoint& p : curve.points) {
    x << p.x;
    y << p.y;
    // The comma operator appends to both ring vectors.
    if (p.bad) bx << p.x, by << p.y;
  }
  // An empty curve adds no graph at all.
  if (x.isEmpty()) return false;
  QCPGraph* graph = plot->addGraph();
  graph->setName(name);
  // An out-of-order curve gets a thicker red dashed line, while its point discs keep the curve's
  // colour.
  graph->setPen(QPen(curve.badLabel ? kWarning : colour, curve.badLabel ? 2 : 1.5,
                     curve.badLabel ? Qt::DashLine : Qt::SolidLine));
  graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, colour, 5));
  graph->setData(x, y, true);
  if (!bx.isEmpty()) {
    QCPGraph* marks = plot->addGraph();
    marks->setLineStyle(QCPGraph::lsNone);
    // Large open circles drawn over the discs, so a bad point shows as a ringed dot.
    marks->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(kWarning, 2), Qt::NoBrush, 13));
    marks->setData(bx, by, true);
    // Rings get no legend entry, so each curve appears once in the legend.
    marks->removeFromLegend();
    flagged = true;
  }
  return true;
}

}  // namespace

MatrixPreview::MatrixPreview(QWidget* parent) : QWidget(parent) {
  setObjectName("picPreview");
  plotHt_ = new QCustomPlot(this);
  plotHt_->setObjectName("chtHeatTransfer");
  plotPd_ = new QCustomPlot(this);
  plotPd_->setObjectName("chtPressureDrop");
  Prepare(plotHt_, "Primary flow", "HTC (kW/C.m2)", true);
  Prepare(plotPd_, "Face velocity (m/s)", "Loss coefficient", false);
  lblSummary_ = new QLabel(this);
  lblSummary_->setWordWrap(true);
  lblSummary_->setObjectName("lblPreviewSummary");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The stretch factors 3 and 2 give the heat transfer plot three fifths of the height left beside
  // the label.
  layout->addWidget(plotHt_, 3);
  layout->addWidget(plotPd_, 2);
  layout->addWidget(lblSummary_);
}

void MatrixPreview::Show(const ox::MatrixPreview& preview) {
  plotHt_->clearGraphs();
  plotPd_->clearGraphs();
  bool flaggedHt = false, flaggedPd = false;
  int k = 0;
  for (const ox::PreviewCurve& curve : preview.heatTransfer) {
    QString name = QString::fromStdString(curve.label);
    if (curve.badLabel) name += " (out of order)";
    // k advances for every curve, empty or not, so a curve's colour follows its position in the
    // list.
    AddCurve(plotHt_, curve, name, CurveColour(k++), flaggedHt);
  }
  // The single pressure drop curve always takes the first colour.
  AddCurve(plotPd_, preview.pressureDrop, "pressure drop coefficient", CurveColour(0), flaggedPd);
  for (QCustomPlot* plot : {plotHt_, plotPd_}) {
    plot->rescaleAxes();
    // A little room around the points, and the zero line in view: a value at or below
    // zero is the thing to see.
    for (QCPAxis* axis : {plot->xAxis, plot->yAxis}) {
      QCPRange r = axis->range();
      // A y range of 2 to 10 becomes 0 to 10; a pad of 6% of 10 then gives -0.6 to 10.6.
      if (axis == plot->yAxis && r.lower > 0) r.lower = 0;
      // A single point, or a range of zero size, gets a pad of 1 on each side.
      const double pad = r.size() > 0 ? r.size() * 0.06 : 1;
      axis->setRange(r.lower - pad, r.upper + pad);
    }
    plot->replot();
  }
  int badAxes = 0;
  // Counts the curves drawn dashed red.
  for (const ox::PreviewCurve& curve : preview.heatTransfer) badAxes += curve.badLabel ? 1 : 0;
  const QString mismatch = QString::fromStdString(preview.rangeMismatch);
  if (preview.badPoints == 0 && badAxes == 0 && mismatch.isEmpty()) {
    lblSummary_->setText("All points look plausible: positive values over rising flows.");
    // Clears the red left by an earlier, doubtful preview.
    lblSummary_->setStyleSheet("");
  } else {
    QString text;
    if (preview.badPoints > 0 || badAxes > 0)
      text = QString("%1 point(s) ringed in red: a value or flow that is not positive, or a flow that does not "
                     "rise.")
                 .arg(preview.badPoints);
    // The out-of-order count follows the ringed-point sentence.
    if (badAxes > 0) text += QString(" %1 secondary flow value(s) do not rise (dashed red curves).").arg(badAxes);
    // A range mismatch is appended, separated by a space only when text precedes it.
    if (!mismatch.isEmpty()) text += (text.isEmpty() ? "" : " ") + mismatch;
    lblSummary_->setText(text);
    lblSummary_->setStyleSheet("color: rgb(200, 0, 0);");
  }
}

QString MatrixPreview::Summary() const { return lblSummary_->text(); }

}  // namespace oxui
