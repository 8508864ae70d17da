#pragma once
// Tools > Study: the current document solved with one or two of its parameters varied,
// each from, to in steps intervals, every variant on every processor (progress dialog
// and Cancel; a cancelled study leaves the window and the document as they were). One
// parameter: a line chart of each chosen output over it; two: a contour chart of one of
// them over both. The coolant limit shows where an output has one. A table lists every
// variant; "Use this variant" makes the selected row's parameter values the document's
// (one step of the undo history). Copy puts the table on the clipboard tab-separated;
// CSV and JSON exports are the files "oxtavel-cli study" writes for the same study.
#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "cli/study_output.h"
#include "model/study.h"

class QCheckBox;
class QGridLayout;
class QComboBox;
class QCustomPlot;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;

namespace oxui {

class frmMain;
class NumericField;
class RangeChart;

// The name of the step "Use this variant" makes in the undo history.
inline constexpr const char* kStudyVariantStep = "Study Variant";

class frmStudy : public QDialog {
  Q_OBJECT

 public:
  explicit frmStudy(frmMain& main, QWidget* parent = nullptr);

  // Fills the lists from the current document, keeping the choices it still has, and
  // shows the window.
  void Load();
  // Solves the study the window describes. False (table and charts as they were) when
  // the entries are refused (said in the status line) or the user cancelled.
  bool Solve();
  // Applies the selected row's parameter values. False without a row or when the
  // document could not be calculated with them.
  bool UseVariant();
  void CopyTable() const;
  // Asks for a file and writes the study (CSV or JSON); ExportTo writes without asking
  // and raises OxError.
  void Export(ox::cli::StudyFormat format);
  void ExportTo(ox::cli::StudyFormat format, const std::string& path) const;

  // Entries, by a test or a caller. axis 0 or 1.
  bool ChooseParameter(int axis, const std::string& parameter);
  void SetAxis(int axis, double from, double to, int steps);
  void SetSecondParameter(bool on);
  // Checks exactly these design-point outputs (false when one is not listed).
  bool ChooseOutputs(const std::vector<std::string>& outputs, std::size_t point = 0);
  // The output the contour chart shows (one of the chosen).
  bool ChooseChartOutput(const std::string& output);

  const std::optional<ox::StudyTable>& Table() const { return table_; }
  QTableWidget& Grid() { return *tblVariants_; }
  QCustomPlot& LineChart() { return *chtLines_; }
  RangeChart& ContourChart() { return *chtContour_; }
  bool ShowsContour() const;
  QLabel& StatusLabel() { return *lblStatus_; }
  QPushButton& SolveButton() { return *cmdSolve_; }
  QPushButton& UseButton() { return *cmdUse_; }
  // The limit lines drawn on the line chart (one per limit the chosen outputs have).
  int LimitGraphCount() const { return limitGraphs_; }

 private:
  struct AxisRow {
    QCheckBox* on = nullptr;  // the second row only
    QComboBox* parameter = nullptr;
    NumericField* from = nullptr;
    NumericField* to = nullptr;
    QSpinBox* steps = nullptr;
    QLabel* unit = nullptr;
  };
  void BuildAxisRow(int axis, QGridLayout& grid, int row);
  void ParameterChanged(int axis);
  std::vector<std::string> ChosenOutputs() const;
  void FillTable();
  void DrawCharts();
  void DrawLines();
  void DrawContour();
  void EnableCommands();

  frmMain& main_;
  AxisRow rows_[2];
  QListWidget* lstOutputs_ = nullptr;
  QComboBox* cboPoint_ = nullptr;
  QComboBox* cboChartOutput_ = nullptr;
  QStackedWidget* charts_ = nullptr;
  QCustomPlot* chtLines_ = nullptr;
  RangeChart* chtContour_ = nullptr;
  QTableWidget* tblVariants_ = nullptr;
  QLabel* lblStatus_ = nullptr;
  QPushButton* cmdSolve_ = nullptr;
  QPushButton* cmdUse_ = nullptr;
  QPushButton* cmdCopy_ = nullptr;
  QPushButton* cmdCsv_ = nullptr;
  QPushButton* cmdJson_ = nullptr;
  std::optional<ox::StudyTable> table_;
  std::vector<ox::StudyAxis> axes_;  // of the table shown
  // Per output of the table: the limit in each variant (NaN where none) and its label.
  struct LimitLine {
    bool any = false;
    bool aboveIsBeyond = true;
    std::string label;
    std::vector<double> values;
  };
  std::vector<LimitLine> limits_;
  int limitGraphs_ = 0;
  bool filling_ = false;
};

}  // namespace oxui
