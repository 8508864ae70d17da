#pragma once
// frmPrint: the "Print" dialog. The user ticks which of the report's items to print
// (system drawing, Range chart, table, input data; at least one stays ticked); OK
// prints them as one document, each item from a new page with the page header, and
// remembers the choice. "Setup..." chooses the printer or a PDF file.
#include <QDialog>
#include <QPrinter>
#include <vector>

#include "app/channel_tree.h"
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "app/print_layout.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class QTreeWidget;

namespace oxui {

class frmPrint : public QDialog {
  Q_OBJECT

 public:
  explicit frmPrint(QWidget* parent = nullptr);
  ~frmPrint() override;

  // Loads the stored choice into the check boxes (every time the dialog opens).
  void Load();
  // Opens the dialog modally after Load.
  int Show();

  void chkPrint_Click(int index);  // 1..4
  void cmdSetup_Click();
  void cmdOK_Click();
  void cmdCancel_Click();

  QCheckBox& chkPrint(int index);  // 1..4
  QPushButton& cmdSetup() { return *cmdSetup_; }
  QPushButton& cmdOK() { return *cmdOK_; }
  QPushButton& cmdCancel() { return *cmdCancel_; }
  ox::PrintChoice Choice() const;
  // The channels list the Range and Table items print: circuits, their elements and
  // each element's channels as in Select Channel, filled at Load with the current channel
  // ticked. ChosenChannels gives the ticked ones in document order.
  QTreeWidget& ChannelTree() { return *tvwChannels_; }
  std::vector<ox::ChannelRef> ChosenChannels() const;
  // The printer the report goes to; kept for the session, so a setup choice stays.
  QPrinter& Printer() { return *printer_; }

  // The printer setup; answers false when the user cancels. Replaceable for tests.
  std::function<bool(QPrinter&)> setupDialog;

 private:
  // A PDF printer needs a file: asks for one at every print. False when cancelled.
  bool ChooseOutputFile();
  std::string lastPdfFolder_;  // where the last report was printed to, for this session
  QGroupBox* fraItems_ = nullptr;
  std::array<QCheckBox*, 4> chkPrint_{};
  QTreeWidget* tvwChannels_ = nullptr;
  std::vector<ox::ChannelRef> channelOf_;  // by the number kept in each channel's item
  void FillChannels();
  QPushButton* cmdSetup_ = nullptr;
  QPushButton* cmdOK_ = nullptr;
  QPushButton* cmdCancel_ = nullptr;
  std::unique_ptr<QPrinter> printer_;
};

// The printer's platform dialog, with page ranges and selection switched off.
bool PrinterSetupDialog(QPrinter& printer, QWidget* parent);
// The report of the stored choice as the printer would print it, before printing.
void ShowPrintPreview(QPrinter& printer, QWidget* parent);

}  // namespace oxui
