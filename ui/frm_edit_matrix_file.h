#pragma once
// frmEditMatrixFile: the Matrix Data Editor. Creates, opens, edits and saves matrix
// data files (.vkq): a description, the heat transfer coefficients over primary flow
// (rows) by secondary flow (columns), and the pressure drop coefficients over primary
// flow. Works on its own copy of the tables; never touches the open cooling system.
// Beyond typing: paste from and copy to a spreadsheet, CSV import and export, a preview
// of the curves, and a question before unsaved changes would be lost.
#include <QDialog>
#include <string>

#include "app/matrix_editor.h"

class QAction;
class QLineEdit;
class QMenuBar;
class QSpinBox;
class QTabWidget;
class QToolBar;

namespace oxui {

class MatrixGrid;
class MatrixPreview;

class frmEditMatrixFile : public QDialog {
  Q_OBJECT

 public:
  explicit frmEditMatrixFile(QWidget* parent = nullptr);

  // Places the window, sets the sizes from the settings and builds the empty grids.
  void Load();

  // Applies the size boxes (Enter in or leaving either box).
  void ApplyGridSize();
  // The grids and description as they stand.
  ox::MatrixGrids Grids() const;
  std::string Description() const;
  // Shows grids (and sizes) in the window.
  void ShowGrids(const ox::MatrixGrids& grids);

  // Commands. Each returns whether it went through.
  bool mnuFNew_Click();
  bool mnuFOpen_Click();
  bool OpenFile(const std::string& fileName);
  bool mnuFSave_Click();
  bool mnuFSaveAs_Click();
  bool mnuFImportCsv_Click();
  bool ImportCsv(const std::string& fileName);
  bool mnuFExportCsv_Click();
  bool ExportCsv(const std::string& fileName);
  void mnuFClose_Click();
  void mnuHelpMatrixFiles_Click();
  // Pastes the clipboard's text into the current grid at (row, col).
  bool Paste(const QString& text, int row, int col);

  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  const std::string& FileName() const { return fileName_; }
  bool IsModified() const { return modified_; }
  MatrixGrid& HeatTransferGrid() { return *grdHeatTransfer_; }
  MatrixGrid& PressureDropGrid() { return *grdPressureDrop_; }
  MatrixPreview& Preview() { return *preview_; }
  QTabWidget& Tabs() { return *tabs_; }
  QSpinBox& RowsBox() { return *txtRows_; }
  QSpinBox& ColsBox() { return *txtCols_; }
  QLineEdit& DescriptionBox() { return *txtDescription_; }
  QAction* MenuItem(const QString& name) const;

 protected:
  // Escape, the title bar's close button and File > Close: asks about unsaved changes,
  // then keeps the window's place and sizes.
  void reject() override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildMenus(QMenuBar* bar);
  void BuildToolbar(QToolBar* bar);
  // Asks Save / Discard / Cancel when there are unsaved changes; false means stop.
  bool ConfirmDiscard();
  // Checks the grids (warning window on doubtful values) and writes the file.
  bool SaveTo(const std::string& fileName);
  void SetModified(bool modified);
  // The table belongs to no file (New, Import CSV): the caption says "Untitled".
  void Untitled();
  void UpdateCaption();
  void RedrawPreview();
  void SaveSettings();

  MatrixGrid* grdHeatTransfer_ = nullptr;
  MatrixGrid* grdPressureDrop_ = nullptr;
  MatrixPreview* preview_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QSpinBox* txtRows_ = nullptr;
  QSpinBox* txtCols_ = nullptr;
  QLineEdit* txtDescription_ = nullptr;
  int rows_ = 0, cols_ = 0;
  bool heatTransferLoaded_ = false, pressureDropLoaded_ = false;
  std::string fileName_;
  bool modified_ = false;
  bool untitled_ = false;
  bool applyingSize_ = false;
};

}  // namespace oxui
