/*
 * Shows an ox::TextGrid in a QTableWidget and routes each keystroke. Navigation keys go to the
 * table, Copy puts the selection on the clipboard, Paste becomes a PasteWanted signal, and typed
 * keys pass through ox::TypeInCell, which returns the new cell text and whether to move down. Show
 * rebuilds and shades every item, Texts reads them back, and SelectionText turns a block into text
 * through ox::CopyBlock. editRow_, editCol_ and editOriginal_ record the one cell typed into since
 * it became current, so Escape can restore its text. Show and every change of current cell clear
 * that record.
 */
#include "ui/matrix_grid.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>

namespace oxui {
namespace {

const QColor kAxisShade(220, 220, 220);
const QColor kCornerShade(150, 150, 150);
constexpr double kColumnTwips = 800;

}  // namespace

MatrixGrid::MatrixGrid(bool heatTransfer, QWidget* parent) : QTableWidget(parent), heatTransfer_(heatTransfer) {
  setObjectName(heatTransfer ? "grdHeatTransfer" : "grdPressureDrop");
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  // Falls back to the primary screen when the widget has none, and to 96 dpi when neither gives a
  // positive value.
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  const double dpi = s && s->logicalDotsPerInchX() > 0 ? s->logicalDotsPerInchX() : 96.0;
  horizontalHeader()->setDefaultSectionSize(static_cast<int>(kColumnTwips * dpi / 1440.0 + 0.5));
  // Row height is the font's line height plus 6 pixels of padding.
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  // Moving to another cell ends the edit of the one left.
  connect(this, &QTableWidget::currentCellChanged, this, [this] { editRow_ = editCol_ = -1; });
}

// The locked corner takes the dark shade and axis cells the light one; other cells keep their
// default background. A missing item is skipped.
void MatrixGrid::Shade(int row, int col) {
  QTableWidgetItem* cell = item(row, col);
  if (!cell) return;
  if (IsLocked(row, col)) {
    cell->setBackground(kCornerShade);
  } else if (col == 0 || (heatTransfer_ && row == 0)) {
    cell->setBackground(kAxisShade);
  }
  // Every cell is right-aligned, so figures line up by their last digit.
  cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void MatrixGrid::Show(const ox::TextGrid& texts) {
  // With signals blocked, rebuilding and setCurrentCell fire no currentCellChanged, so the edit
  // record is cleared by hand on the next line.
  QSignalBlocker quiet(this);
  editRow_ = editCol_ = -1;
  clearContents();
  setRowCount(texts.Rows());
  setColumnCount(texts.Cols());
  for (int i = 0; i < texts.Rows(); ++i)
    for (int j = 0; j < texts.Cols(); ++j) {
      setItem(i, j, new QTableWidgetItem(QString::fromStdString(texts.At(i, j))));
      Shade(i, j);
    }
  // Starts on the first cell past the axes: (1, 1) in a heat transfer grid of at least two rows
  // and columns, (0, 1) in a pressure drop grid, or 0 wherever a dimension has a single entry.
  setCurrentCell(texts.Rows() > 1 && heatTransfer_ ? 1 : 0, texts.Cols() > 1 ? 1 : 0);
}

// A position without an item keeps whatever the TextGrid constructor put there.
ox::TextGrid MatrixGrid::Texts() const {
  ox::TextGrid texts(rowCount(), columnCount());
  for (int i = 0; i < rowCount(); ++i)
    for (int j = 0; j < columnCount(); ++j)
      if (const QTableWidgetItem* cell = item(i, j)) texts.At(i, j) = cell->text().toStdString();
  return texts;
}

// With no selection, only the current cell is copied; with several ranges, only the first.
QString MatrixGrid::SelectionText() const {
  const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
  if (ranges.isEmpty()) {
    if (currentRow() < 0 || currentColumn() < 0) return {};
    return QString::fromStdString(
        ox::CopyBlock(Texts(), currentRow(), currentColumn(), currentRow(), currentColumn()));
  }
  const QTableWidgetSelectionRange& r = ranges.front();
  return QString::fromStdString(ox::CopyBlock(Texts(), r.topRow(), r.leftColumn(), r.bottomRow(), r.rightColumn()));
}

void MatrixGrid::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    QApplication::clipboard()->setText(SelectionText());
    return;
  }
  if (event->matches(QKeySequence::Paste)) {
    // The grid pastes nothing itself; the receiver gets the current cell. With no current cell the
    // key is swallowed.
    if (currentRow() >= 0 && currentColumn() >= 0) emit PasteWanted(currentRow(), currentColumn());
    return;
  }
  switch (event->key()) {
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
    case Qt::Key_Tab: case Qt::Key_Backtab: case Qt::Key_Home: case Qt::Key_End:
    case Qt::Key_PageUp: case Qt::Key_PageDown:
      // A move fires currentCellChanged, which ends the edit record of the cell left.
      QTableWidget::keyPressEvent(event);  // moving about the grid
      return;
    default:
      break;
  }
  const int row = currentRow(), col = currentColumn();
  if (event->key() == Qt::Key_Escape) {
    // Escape takes back what was typed into this cell; with nothing typed it is the
    // window's.
    if (row < 0 || row != editRow_ || col != editCol_) {
      // Ignored, so the event goes on to the parent widget.
      event->ignore();
      return;
    }
    if (QTableWidgetItem* cell = item(row, col)) cell->setText(editOriginal_);
    editRow_ = editCol_ = -1;
    // Restoring the text is an edit too, so listeners refresh.
    emit Edited();
    return;
  }
  // Without a current cell, any other key is dropped here.
  if (row < 0 || col < 0) return;
  ox::GridKey key = ox::GridKey::Other;
  char ch = 0;
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    key = ox::GridKey::Enter;
  } else if (event->key() == Qt::Key_Backspace) {
    key = ox::GridKey::Backspace;
  } else if (event->text().size() == 1 && event->text().at(0).unicode() < 128 &&
             !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    key = ox::GridKey::Character;
    ch = event->text().at(0).toLatin1();
  }
  QTableWidgetItem* cell = item(row, col);
  const std::string text = cell ? cell->text().toStdString() : std::string();
  // Keys that carry text but are not a plain ASCII character still reach TypeInCell as Other; a
  // key without text, other than Space, goes to the window.
  if (key == ox::GridKey::Other && event->key() != Qt::Key_Space && event->text().isEmpty()) {
    event->ignore();  // F1 and the like are the window's
    return;
  }
  // Gets the row and row count so it can give nextRow, and the lock so it can treat the corner
  // cell differently.
  const ox::TypingStep step = ox::TypeInCell(text, key, ch, row, rowCount(), IsLocked(row, col));
  if (step.changed && cell) {
    // Only the first change in a cell records its text, so Escape goes back to the text before any
    // typing there.
    if (row != editRow_ || col != editCol_) {
      editRow_ = row;
      editCol_ = col;
      editOriginal_ = cell->text();
    }
    cell->setText(QString::fromStdString(step.text));
    emit Edited();
  }
  // This move is not signal-blocked, so it also clears the edit record.
  if (step.moveDown) setCurrentCell(step.nextRow, col);
}

}  // namespace oxui
