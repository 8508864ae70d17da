#pragma once
// View > Operating Points: each operating point's figures per circuit with pass or fail,
// as the last calculation solved them; Copy puts the table on the clipboard as
// tab-separated text.
#include <QDialog>

class QTableWidget;

namespace ox {
class CCoolingSystem;
}

namespace oxui {

class frmOperatingPoints : public QDialog {
 public:
  explicit frmOperatingPoints(QWidget* parent = nullptr);
  // Fills the table from the document's operating point results.
  void Show(const ox::CCoolingSystem& document);
  // The table as the clipboard gets it.
  QString TableText() const { return text_; }
  void CopyTable() const;

 private:
  QTableWidget* table_ = nullptr;
  QString text_;
};

}  // namespace oxui
