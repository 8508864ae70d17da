/*
 * Implements the Table view as a QTableWidget with three borderless QTableViews laid over its
 * viewport. The views share the grid's model and show the fixed heading rows, the fixed columns
 * and the corner where they meet. Reset sizes the grid and hides, in each overlay, the rows or
 * columns that are not fixed. PlaceFrozen sizes the overlays to the fixed area and keeps them
 * scrolled with the grid; it runs again on every reset, resize and section resize. SetText must
 * follow Reset, since it reads the fixed counts to style headings, and SetMark and SetBeyondLimit
 * only restyle cells SetText has made.
 */
#include "ui/output_grid.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace oxui {
namespace {
// Every cell, headings included, shares one alignment: right, so that the fixed-format
// values line up on their decimal points.
constexpr Qt::Alignment kCellAlignment = Qt::AlignRight | Qt::AlignVCenter;
}  // namespace

// Rows get one height from the font plus six pixels; Reset copies each row's height into the
// overlays.
OutputGrid::OutputGrid(QWidget* parent) : QTableWidget(parent) {
  setObjectName("grdOutput");
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setWordWrap(false);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);

  // Each overlay takes the grid's model, so it shows the same items. The connections keep the
  // fixed rows in step sideways and the fixed column in step up and down; no code scrolls the
  // corner.
  frozenRows_ = MakeFrozenView();
  frozenCols_ = MakeFrozenView();
  frozenCorner_ = MakeFrozenView();
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, frozenRows_->horizontalScrollBar(),
          &QScrollBar::setValue);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, frozenCols_->verticalScrollBar(), &QScrollBar::setValue);
  // A row or column resized in the grid is resized the same in every overlay, and the overlays are
  // placed again because the fixed area may have changed size.
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int size) {
    for (QTableView* view : {frozenRows_, frozenCols_, frozenCorner_}) view->setColumnWidth(col, size);
    PlaceFrozen();
  });
  connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int row, int, int size) {
    for (QTableView* view : {frozenRows_, frozenCols_, frozenCorner_}) view->setRowHeight(row, size);
    PlaceFrozen();
  });
}

// Without focus, selection, frame or scroll bars the overlay cannot be scrolled or selected on its
// own. It starts hidden until PlaceFrozen finds a fixed area to show.
QTableView* OutputGrid::MakeFrozenView() {
  auto* view = new QTableView(this);
  view->setModel(model());
  view->setFocusPolicy(Qt::NoFocus);
  view->setSelectionMode(QAbstractItemView::NoSelection);
  view->horizontalHeader()->hide();
  view->verticalHeader()->hide();
  view->setFrameShape(QFrame::NoFrame);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  view->setWordWrap(false);
  view->setContextMenuPolicy(Qt::NoContextMenu);
  // Right clicks fall through to the grid, which shows the view menu.
  view->setAttribute(Qt::WA_TransparentForMouseEvents);
  view->hide();
  return view;
}

// Negative sizes count as zero and the fixed counts are clamped to the grid, e.g. Reset(5, 3, 9,
// 1) gives 5 rows, all of them fixed. Sizes are copied into the overlays before rows and columns
// are hidden, so the overlays' cells line up with the grid's.
void OutputGrid::Reset(int rows, int cols, int fixedRows, int fixedCols) {
  clear();
  setRowCount(std::max(0, rows));
  setColumnCount(std::max(0, cols));
  fixedRows_ = std::clamp(fixedRows, 0, rowCount());
  fixedCols_ = std::clamp(fixedCols, 0, columnCount());
  for (QTableView* view : {frozenRows_, frozenCols_, frozenCorner_}) {
    for (int r = 0; r < rowCount(); ++r) view->setRowHeight(r, rowHeight(r));
    for (int c = 0; c < columnCount(); ++c) view->setColumnWidth(c, columnWidth(c));
  }
  for (int r = 0; r < rowCount(); ++r) {
    // The fixed-rows overlay and the corner keep only the fixed rows; the fixed-columns overlay
    // keeps every row so it can scroll up and down with the grid.
    frozenRows_->setRowHidden(r, r >= fixedRows_);
    frozenCorner_->setRowHidden(r, r >= fixedRows_);
    frozenCols_->setRowHidden(r, false);
  }
  for (int c = 0; c < columnCount(); ++c) {
    frozenCols_->setColumnHidden(c, c >= fixedCols_);
    frozenCorner_->setColumnHidden(c, c >= fixedCols_);
    frozenRows_->setColumnHidden(c, false);
  }
  PlaceFrozen();
}

// Positions outside the grid are ignored. Heading cells are enabled but cannot be selected.
void OutputGrid::SetText(int row, int col, const QString& text) {
  if (row < 0 || col < 0 || row >= rowCount() || col >= columnCount()) return;
  auto* cell = new QTableWidgetItem(text);
  cell->setTextAlignment(kCellAlignment);
  if (row < fixedRows_ || col < fixedCols_) {
    cell->setFlags(Qt::ItemIsEnabled);
    // The colours of the active group: a grid filled while its window is disabled (as
    // behind the start-up splash) must not keep the greyed-out text afterwards.
    cell->setBackground(palette().color(QPalette::Active, QPalette::Button));
    cell->setForeground(palette().color(QPalette::Active, QPalette::ButtonText));
  } else {
    cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  }
  setItem(row, col, cell);
  // A heading wider than its column widens the column rather than being cut.
  const int needed = fontMetrics().horizontalAdvance(text) + 12;
  // Columns only widen here; a later SetColumnWidthTwips can still make one narrower.
  if (needed > columnWidth(col)) setColumnWidth(col, needed);
}

// A cell without an item is left alone. The font is taken from the cell, so the mark adds to any
// styling already on it.
void OutputGrid::SetMark(int row, int col, bool failed, const QString& reason) {
  QTableWidgetItem* cell = item(row, col);
  if (!cell) return;
  QFont font = cell->font();
  if (failed) {
    font.setStrikeOut(true);
    cell->setForeground(QColor(130, 130, 130));
    cell->setBackground(QColor(222, 222, 222));
  } else {
    font.setItalic(true);
    cell->setBackground(QColor(255, 236, 196));
  }
  cell->setFont(font);
  cell->setToolTip(reason);
}

// The light red background is skipped on a struck-through cell, so a cell that an earlier SetMark
// marked as failed keeps its grey. The tool tip replaces any reason SetMark gave.
void OutputGrid::SetBeyondLimit(int row, int col, const QString& reason) {
  QTableWidgetItem* cell = item(row, col);
  if (!cell) return;
  QFont font = cell->font();
  font.setBold(true);
  cell->setFont(font);
  cell->setForeground(QColor(150, 0, 0));
  if (!font.strikeOut()) cell->setBackground(QColor(255, 220, 220));
  cell->setToolTip(reason);
}

QString OutputGrid::Text(int row, int col) const {
  const QTableWidgetItem* cell = item(row, col);
  // A cell without an item reads as empty.
  return cell ? cell->text() : QString();
}

void OutputGrid::SetColumnWidthTwips(int col, double twips) {
  // At 96 logical dpi, 1440 twips make 96 pixels and 900 twips make 60.
  const double pixels = twips * logicalDpiX() / 1440.0;
  setColumnWidth(col, static_cast<int>(std::lround(pixels)));
}

// Every row, headings included, becomes one line. Each cell is trimmed of surrounding spaces, and
// a cell without an item gives an empty field, so every line has the same number of tabs.
QString OutputGrid::AsTabText() const {
  QString text;
  for (int r = 0; r < rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < columnCount(); ++c) cells << Text(r, c).trimmed();
    text += cells.join('\t') + '\n';
  }
  return text;
}

void OutputGrid::CopyToClipboard() const { QApplication::clipboard()->setText(AsTabText()); }

void OutputGrid::keyPressEvent(QKeyEvent* event) {
  // Copy always takes the whole table, whatever is selected; every other key goes to the table as
  // usual.
  if (event->matches(QKeySequence::Copy)) {
    CopyToClipboard();
    event->accept();
    return;
  }
  QTableWidget::keyPressEvent(event);
}

void OutputGrid::resizeEvent(QResizeEvent* event) {
  QTableWidget::resizeEvent(event);
  // A resize changes the viewport, so the overlays are sized again.
  PlaceFrozen();
}

void OutputGrid::scrollContentsBy(int dx, int dy) {
  QTableWidget::scrollContentsBy(dx, dy);
  // Scrolling by wheel, keys or bars moves the overlays to the grid's scroll values, in addition
  // to the connections made in the constructor.
  frozenRows_->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
  frozenCols_->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

// The overlays cover the top and left of the viewport and are never larger than it. For example,
// two fixed rows of 24 pixels and a 70-pixel column give a 48-pixel strip across, a 70-pixel strip
// down and a 70 by 48 corner. Raising the corner last keeps it over both strips.
void OutputGrid::PlaceFrozen() {
  const QRect area = viewport()->geometry();
  int height = 0, width = 0;
  for (int r = 0; r < fixedRows_; ++r) height += rowHeight(r);
  for (int c = 0; c < fixedCols_; ++c) width += columnWidth(c);
  height = std::min(height, area.height());
  width = std::min(width, area.width());
  frozenRows_->setGeometry(area.x(), area.y(), area.width(), height);
  frozenCols_->setGeometry(area.x(), area.y(), width, area.height());
  frozenCorner_->setGeometry(area.x(), area.y(), width, height);
  frozenRows_->setVisible(fixedRows_ > 0 && height > 0);
  frozenCols_->setVisible(fixedCols_ > 0 && width > 0);
  frozenCorner_->setVisible(fixedRows_ > 0 && fixedCols_ > 0 && height > 0 && width > 0);
  frozenRows_->raise();
  frozenCols_->raise();
  frozenCorner_->raise();
  frozenRows_->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
  frozenCols_->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

}  // namespace oxui
