#pragma once
// MatrixPreview: the matrix data as curves, so a typo shows at a glance: the heat
// transfer coefficient over primary flow (one curve per secondary flow) and the pressure
// drop coefficient over face velocity, with doubtful points ringed in red.
#include <QWidget>

#include "app/matrix_editor.h"

class QCustomPlot;
class QLabel;

namespace oxui {

class MatrixPreview : public QWidget {
  Q_OBJECT

 public:
  explicit MatrixPreview(QWidget* parent = nullptr);
  void Show(const ox::MatrixPreview& preview);

  QCustomPlot& HeatTransferPlot() { return *plotHt_; }
  QCustomPlot& PressureDropPlot() { return *plotPd_; }
  // The summary under the plots ("All points look plausible." or the number to check).
  QString Summary() const;

 private:
  QCustomPlot* plotHt_ = nullptr;
  QCustomPlot* plotPd_ = nullptr;
  QLabel* lblSummary_ = nullptr;
};

}  // namespace oxui
