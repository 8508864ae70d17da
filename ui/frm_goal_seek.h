#pragma once
// Tools > Goal Seek: "Set <output> to <target> by changing <parameter> within <from> ..
// <to>". Solve searches by real solutions of copies of the current document (with the
// progress dialog and Cancel when it takes a while) and shows the value found and the
// output reached, or why there is none with the output at both ends of the range.
// Apply sets the value found in the document as one step of the undo history.
#include <QDialog>
#include <optional>
#include <string>

#include "model/study.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace oxui {

class frmMain;
class NumericField;

// The name of the step Apply makes in the undo history.
inline constexpr const char* kGoalSeekStep = "Goal Seek";

class frmGoalSeek : public QDialog {
  Q_OBJECT

 public:
  explicit frmGoalSeek(frmMain& main, QWidget* parent = nullptr);

  // Fills the lists from the current document, keeping the choices that it still has,
  // and shows the window.
  void Load();
  // Runs the search with the window's entries. True when a value was found.
  bool Solve();
  // Makes the value found the parameter's value in the document (one step of the undo
  // history, recalculated and redrawn). False when there is nothing to apply or the
  // document could not be calculated with it.
  bool Apply();

  // The names as the command line takes them.
  std::string OutputName() const;
  std::string ParameterName() const;
  // Chooses by name (a test's or a caller's); false when the list has no such entry.
  bool ChooseOutput(const std::string& output, std::size_t point = 0);
  bool ChooseParameter(const std::string& parameter);

  QComboBox& OutputList() { return *cboOutput_; }
  QComboBox& PointList() { return *cboPoint_; }
  QComboBox& ParameterList() { return *cboParameter_; }
  NumericField& TargetBox() { return *txtTarget_; }
  NumericField& FromBox() { return *txtFrom_; }
  NumericField& ToBox() { return *txtTo_; }
  QLabel& AnswerLabel() { return *lblAnswer_; }
  QPushButton& SolveButton() { return *cmdSolve_; }
  QPushButton& ApplyButton() { return *cmdApply_; }
  const std::optional<ox::SeekResult>& LastResult() const { return result_; }

 private:
  void ParameterChanged();
  void OutputChanged();
  void Forget();  // an entry changed: the answer no longer belongs to it
  void ShowUnits();

  frmMain& main_;
  QComboBox* cboOutput_ = nullptr;
  QComboBox* cboPoint_ = nullptr;
  QComboBox* cboParameter_ = nullptr;
  NumericField* txtTarget_ = nullptr;
  NumericField* txtFrom_ = nullptr;
  NumericField* txtTo_ = nullptr;
  QLabel* lblOutputUnit_ = nullptr;
  QLabel* lblParameterUnit_ = nullptr;
  QLabel* lblCurrent_ = nullptr;
  QLabel* lblAnswer_ = nullptr;
  QPushButton* cmdSolve_ = nullptr;
  QPushButton* cmdApply_ = nullptr;
  std::optional<ox::SeekResult> result_;
  std::string solvedParameter_;
  bool filling_ = false;
};

}  // namespace oxui
