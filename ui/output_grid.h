#pragma once
// grdOutput: the Table view. A grid whose first rows and first column are fixed
// headings that stay in place while the values scroll; Ctrl+C copies the whole table
// as tab-separated text for a spreadsheet.
#include <QString>
#include <QTableWidget>

namespace oxui {

class OutputGrid : public QTableWidget {
  Q_OBJECT

 public:
  explicit OutputGrid(QWidget* parent = nullptr);

  // Clears the grid and sizes it; the fixed rows and columns look like headings.
  void Reset(int rows, int cols, int fixedRows, int fixedCols);
  void SetText(int row, int col, const QString& text);
  QString Text(int row, int col) const;
  // A value resting on extrapolated matrix data (italics on a pale warning colour) or
  // one where the solution failed (greyed and struck through); the reason as tool tip.
  void SetMark(int row, int col, bool failed, const QString& reason);
  // A cell whose value passes the circuit's coolant limit: bold red on light red, the
  // reason as its tool tip.
  void SetBeyondLimit(int row, int col, const QString& reason);
  void SetColumnWidthTwips(int col, double twips);
  int FixedRows() const { return fixedRows_; }
  int FixedCols() const { return fixedCols_; }
  // The whole table, cells separated by tabs and rows by line breaks.
  QString AsTabText() const;
  void CopyToClipboard() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void PlaceFrozen();
  QTableView* MakeFrozenView();
  int fixedRows_ = 0, fixedCols_ = 0;
  QTableView* frozenRows_ = nullptr;    // the fixed rows, scrolled sideways with the grid
  QTableView* frozenCols_ = nullptr;    // the fixed column, scrolled up and down with it
  QTableView* frozenCorner_ = nullptr;  // where both meet
};

}  // namespace oxui
