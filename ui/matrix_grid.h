#pragma once
// MatrixGrid: a grid of a matrix data table, typed into cell by cell as the editor's
// rules say (digits and , - . / : ; append, Backspace clears, Enter moves down, Escape
// takes back what was typed into the cell), with
// header cells shaded, Ctrl+C copying the selection as tab-separated text and Ctrl+V
// handing a paste to the window that owns the grid.
#include <QTableWidget>

#include "app/matrix_editor.h"

namespace oxui {

class MatrixGrid : public QTableWidget {
  Q_OBJECT

 public:
  // heatTransfer: row 0 and column 0 are axes (light grey), (0, 0) dark grey and locked;
  // otherwise column 0 is the axis.
  MatrixGrid(bool heatTransfer, QWidget* parent = nullptr);

  // Rebuilds the grid at the size of `texts` and fills it.
  void Show(const ox::TextGrid& texts);
  ox::TextGrid Texts() const;
  // The text of the selected cells (the first selected range) as tab-separated lines.
  QString SelectionText() const;
  bool IsLocked(int row, int col) const { return heatTransfer_ && row == 0 && col == 0; }

 signals:
  void Edited();
  void PasteWanted(int row, int col);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Shade(int row, int col);
  bool heatTransfer_;
  // The cell typed into since it became current, and its text before: Escape gives it back.
  int editRow_ = -1, editCol_ = -1;
  QString editOriginal_;
};

}  // namespace oxui
