/*
 * Shows a read-only table of the document's operating point results, built by
 * ox::MakeOperatingPointsTable, with the rows of failed points painted in a warning colour. Show
 * rebuilds the whole table each time and keeps its text form in text_. CopyTable and TableText
 * hand out that text, so both are empty until Show has run.
 */
#include "ui/frm_operating_points.h"

#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/limit_summary.h"
#include "model/cooling_system.h"

namespace oxui {

frmOperatingPoints::frmOperatingPoints(QWidget* parent) : QDialog(parent) {
  setObjectName("frmOperatingPoints");
  setWindowTitle("Operating Points");
  table_ = new QTableWidget(this);
  table_->setObjectName("tblOperatingPointResults");
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->setVisible(false);
  auto* copy = new QPushButton("&Copy", this);
  copy->setObjectName("cmdCopy");
  auto* close = new QPushButton("Close", this);
  close->setObjectName("cmdClose");
  connect(copy, &QPushButton::clicked, this, [this] { CopyTable(); });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(copy);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_);
  layout->addLayout(buttons);
  resize(900, 300);
}

void frmOperatingPoints::Show(const ox::CCoolingSystem& document) {
  const ox::OperatingPointsTable table = ox::MakeOperatingPointsTable(document.OperatingResults(), "\u00b0C");
  // clear() removes the old items and header labels before the new column count and rows are set.
  table_->clear();
  table_->setColumnCount(static_cast<int>(table.header.size()));
  QStringList header;
  for (const std::string& cell : table.header) header << QString::fromStdString(cell);
  table_->setHorizontalHeaderLabels(header);
  table_->setRowCount(static_cast<int>(table.rows.size()));
  // Failing rows in the warning colour of the System view.
  const QColor warning(215, 110, 0);
  for (int r = 0; r < table_->rowCount(); ++r) {
    const auto& row = table.rows[static_cast<std::size_t>(r)];
    for (int c = 0; c < table_->columnCount(); ++c) {
      // Each row is read with the header's column count, and table.pass is read with one flag per
      // row. The table must keep those sizes consistent.
      auto* item = new QTableWidgetItem(QString::fromStdString(row[static_cast<std::size_t>(c)]));
      if (!table.pass[static_cast<std::size_t>(r)]) item->setForeground(warning);
      table_->setItem(r, c, item);
    }
  }
  table_->resizeColumnsToContents();
  // text_ is taken before the hint row below is added, so copying an empty table never copies the
  // hint.
  text_ = QString::fromStdString(table.Text());
  // With no points, one row spans every header column and holds the hint. The hint goes in column
  // 0 before the span is set.
  if (table.rows.empty()) {
    table_->setRowCount(1);
    table_->setItem(0, 0, new QTableWidgetItem("No operating points: add them on the Environment page of System Properties"));
    table_->setSpan(0, 0, 1, table_->columnCount());
  }
}

void frmOperatingPoints::CopyTable() const { QApplication::clipboard()->setText(text_); }

}  // namespace oxui
