/*
 * Implements the Print dialog, the printer setup dialog and the print preview. The dialog owns one
 * high-resolution QPrinter for its whole life. Show loads the stored item choice and rebuilds a
 * channel tree from the current document, then runs modally. OK checks that results exist, asks
 * for a file when printing to PDF, and prints ReportSources built from the document and the ticked
 * channels. Only a print that succeeds stores the choice and the window's place and closes the
 * dialog; failures go to a message box through ReportFailure. ShowPrintPreview paints the stored
 * choice from sources built without a channel list.
 */
#include "ui/frm_print.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <exception>

#include "app/app_state.h"
#include "app/channel_selection.h"
#include "app/channel_tree.h"
#include "model/channel.h"
#include "model/cooling_system.h"
#include "model/engine_circuit.h"
#include "app/failure_report.h"
#include "numerics/error.h"
#include "numerics/platform.h"
#include "ui/frm_main.h"
#include "ui/report.h"
#include "ui/window_placement.h"

namespace oxui {
namespace {

// A description and a pattern joined by a bar, in the form passed to Platform().FileDialog.
constexpr const char* kPdfFilter = "PDF files (*.PDF)|*.pdf";
// Where the dialog was left, kept with the other windows' places.
constexpr const char* kPlaceSection = "Position";
constexpr const char* kPlaceLeft = "PrintLeft";
constexpr const char* kPlaceTop = "PrintTop";

// file: the PDF printed to, or "" for a printer.
void ReportFailure(const std::exception& e, const std::string& file = "") {
  // A printer failure gets the general message, while a PDF failure names its file.
  const std::string what = file.empty() ? std::string(kPrintFailed) : ox::CouldNot("print to", file);
  ox::Platform().MessageBox(ox::FailureReport(what, e, "frmPrint.cmdOK_Click", file), ox::MsgIcon::Exclamation);
}

}  // namespace

// The printer is made in the initializer list, so it exists before the body sets its format and
// document name.
frmPrint::frmPrint(QWidget* parent) : QDialog(parent), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  setObjectName("frmPrint");
  setWindowTitle("Print");
  fraItems_ = new QGroupBox("Items to print", this);
  fraItems_->setObjectName("fraItems");
  auto* items = new QVBoxLayout(fraItems_);
  // Box i, for i in 1..4, is System, Range, Table or Data. This is the order Choice() reads back
  // into ox::PrintChoice.
  static const char* captions[4] = {"&System", "&Range", "&Table", "&Data"};
  for (int i = 1; i <= 4; ++i) {
    auto* box = new QCheckBox(captions[i - 1], fraItems_);
    box->setObjectName(QString("chkPrint%1").arg(i));
    // The 1-based index is captured by value, so each box reports itself to chkPrint_Click.
    connect(box, &QCheckBox::clicked, this, [this, i] { chkPrint_Click(i); });
    items->addWidget(box);
    chkPrint_[static_cast<std::size_t>(i - 1)] = box;
  }
  tvwChannels_ = new QTreeWidget(fraItems_);
  tvwChannels_->setObjectName("tvwChannels");
  tvwChannels_->setHeaderHidden(true);
  tvwChannels_->setToolTip("The channels whose Range chart and table are printed, each from a new page");
  tvwChannels_->setMinimumSize(320, 220);
  items->addWidget(tvwChannels_);
  cmdSetup_ = new QPushButton("S&etup...", this);  // Alt+S is System
  cmdSetup_->setObjectName("cmdSetup");
  cmdOK_ = new QPushButton("OK", this);
  cmdOK_->setObjectName("cmdOK");
  cmdOK_->setDefault(true);
  cmdCancel_ = new QPushButton("Cancel", this);
  cmdCancel_->setObjectName("cmdCancel");
  connect(cmdSetup_, &QPushButton::clicked, this, &frmPrint::cmdSetup_Click);
  connect(cmdOK_, &QPushButton::clicked, this, &frmPrint::cmdOK_Click);
  connect(cmdCancel_, &QPushButton::clicked, this, &frmPrint::cmdCancel_Click);

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(cmdOK_);
  buttons->addWidget(cmdCancel_);
  buttons->addSpacing(12);
  buttons->addWidget(cmdSetup_);
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(fraItems_);
  layout->addLayout(buttons);
  setModal(true);

  // Without any printer installed the report goes to a PDF file.
  if (QPrinterInfo::availablePrinterNames().isEmpty()) printer_->setOutputFormat(QPrinter::PdfFormat);
  printer_->setDocName(QString::fromStdString(ox::ProductLine()));
  // Captures this so the setup dialog is parented to the print dialog.
  setupDialog = [this](QPrinter& printer) { return PrinterSetupDialog(printer, this); };
}

frmPrint::~frmPrint() = default;

// at() throws std::out_of_range for any index outside 1..4, including 0, whose index - 1 wraps to
// a huge value.
QCheckBox& frmPrint::chkPrint(int index) { return *chkPrint_.at(static_cast<std::size_t>(index - 1)); }

// Runs at every Show, so the boxes follow the stored choice and the tree follows the document as
// it is now.
void frmPrint::Load() {
  const ox::PrintChoice choice = ox::ReadPrintChoice();
  chkPrint(1).setChecked(choice.system);
  chkPrint(2).setChecked(choice.range);
  chkPrint(3).setChecked(choice.table);
  chkPrint(4).setChecked(choice.data);
  FillChannels();
}

// The tree and channelOf_ are cleared together because each channel item stores a position in
// channelOf_.
void frmPrint::FillChannels() {
  tvwChannels_->clear();
  channelOf_.clear();
  ox::CCoolingSystem* doc = ox::App().CurrentSystem.get();
  if (!doc) return;
  ox::ChannelRef current;
  // If the current selection cannot be resolved in this document, current falls back to a default
  // ChannelRef.
  try {
    current = {ox::Selection().CircuitIndex(*doc), ox::Selection().ElementIndex(*doc), ox::Selection().ChannelKey(*doc)};
  } catch (const std::exception&) {
    current = {};
  }
  QTreeWidgetItem* circuit = nullptr;
  QTreeWidgetItem* element = nullptr;
  // Each element node is hung under the most recent circuit item, so the loop relies on every
  // element node following its circuit.
  for (const ox::ChannelTreeNode& node : ox::ChannelTree(*doc)) {
    if (!node.IsElement()) {
      circuit = new QTreeWidgetItem(tvwChannels_, QStringList(QString::fromStdString(node.text)));
      circuit->setExpanded(true);
      continue;
    }
    element = new QTreeWidgetItem(circuit, QStringList(QString::fromStdString(node.text)));
    element->setExpanded(true);
    try {
      ox::CElement& item = doc->Circuit(node.circuitKey).Item(node.element);
      // An element without a channel collection still appears, but with no children.
      if (!item.Channels()) continue;
      for (const auto& channel : *item.Channels()) {
        const std::string name = ox::ChannelDisplayName(*channel, item.ClassName());
        auto* entry = new QTreeWidgetItem(element, QStringList(QString::fromStdString(ox::ChannelEntryText(name, *channel))));
        entry->setToolTip(0, QString::fromStdString(ox::ChannelEntryTip(name, *channel)));
        // Uses the circuit's index with the channel's key; this is the value ChosenChannels hands
        // out.
        const ox::ChannelRef ref{node.circuit, node.element, channel->Key};
        // Only channel items get this number. Circuit and element items carry no UserRole data,
        // and that absence is how ChosenChannels skips them.
        entry->setData(0, Qt::UserRole, static_cast<int>(channelOf_.size()));
        // Setting a check state makes the item checkable. Only the channel equal to the current
        // selection starts ticked.
        entry->setCheckState(0, ref == current ? Qt::Checked : Qt::Unchecked);
        channelOf_.push_back(ref);
      }
    } catch (const std::exception&) {
      continue;  // an element without its channels lists none
    }
  }
}

std::vector<ox::ChannelRef> frmPrint::ChosenChannels() const {
  std::vector<ox::ChannelRef> chosen;
  // The iterator walks depth-first in tree order, so the result follows document order. Items
  // without a number and numbers beyond channelOf_ are skipped.
  for (QTreeWidgetItemIterator it(tvwChannels_); *it; ++it) {
    const QVariant number = (*it)->data(0, Qt::UserRole);
    if (!number.isValid() || (*it)->checkState(0) != Qt::Checked) continue;
    const auto n = static_cast<std::size_t>(number.toInt());
    if (n < channelOf_.size()) chosen.push_back(channelOf_[n]);
  }
  return chosen;
}

// Loads before placing the window and answers exec()'s result code.
int frmPrint::Show() {
  Load();
  RestorePlacement(*this, parentWidget(), kPlaceSection, kPlaceLeft, kPlaceTop);
  return exec();
}

// Positions 0..3 are System, Range, Table and Data, in the order ox::PrintChoice is built.
ox::PrintChoice frmPrint::Choice() const {
  return {chkPrint_[0]->isChecked(), chkPrint_[1]->isChecked(), chkPrint_[2]->isChecked(),
          chkPrint_[3]->isChecked()};
}

// Unticking the only ticked box ticks that same box again.
void frmPrint::chkPrint_Click(int index) {
  // At least one item is always chosen.
  if (!Choice().Any()) chkPrint(index).setChecked(true);
}

// The setup answer is not used here. A failure is reported with the general print message, since
// no file is involved.
void frmPrint::cmdSetup_Click() {
  try {
    if (setupDialog) setupDialog(*printer_);
  } catch (const std::exception& e) {
    ReportFailure(e);
  }
}

// A real printer needs no file, so this answers true at once.
bool frmPrint::ChooseOutputFile() {
  if (printer_->outputFormat() != QPrinter::PdfFormat) return true;
  // Asked at every print: a second document must not write over the first one's report.
  // Offered: the document's name in the folder last printed to (at first the document's).
  std::string name = "report";
  // "." is used when nothing has been printed yet and the document has no file name.
  std::string folder = lastPdfFolder_.empty() ? std::string(".") : lastPdfFolder_;
  const std::string& current = ox::App().CurrentFileName;
  if (!current.empty()) {
    const QFileInfo info(QString::fromStdString(current));
    name = info.completeBaseName().toStdString();
    if (lastPdfFolder_.empty()) folder = info.absolutePath().toStdString();
  }
  const auto chosen =
      ox::Platform().FileDialog(ox::FileDialogMode::Save, "Print to File", kPdfFilter, folder, name + ".pdf");
  // A cancel or empty answer leaves the printer's previous file name untouched and prints nothing.
  if (!chosen || chosen->empty()) return false;
  printer_->setOutputFileName(QString::fromStdString(*chosen));
  // The folder is remembered only once a file has actually been chosen.
  lastPdfFolder_ = QFileInfo(QString::fromStdString(*chosen)).absolutePath().toStdString();
  return true;
}

void frmPrint::cmdOK_Click() {
  try {
    ox::AppState& app = ox::App();
    // Raise throws, so the missing results reach the catch below and show as a message box.
    if (!app.CurrentSystem || !ox::ResultsAvailable())
      ox::Raise(ox::err::InvalidArgument, "frmPrint.cmdOK_Click", "There are no results to print");
    // Cancelling the file dialog returns quietly: the dialog stays open and the choice is not
    // stored.
    if (!ChooseOutputFile()) return;
    // No channel ticked: the current one, as the views show it.
    ReportSources sources(*app.CurrentSystem, app.CurrentFileName, ChosenChannels());
    PrintReport(*printer_, Choice(), sources);
  } catch (const std::exception& e) {
    // Nothing more is printed, the choice is not stored and the dialog stays open.
    ReportFailure(e, printer_->outputFormat() == QPrinter::PdfFormat ? printer_->outputFileName().toStdString() : "");
    return;
  }
  // Reached only after PrintReport returned without throwing.
  ox::SavePrintChoice(Choice());
  SavePlacement(*this, kPlaceSection, kPlaceLeft, kPlaceTop);
  accept();
}

void frmPrint::cmdCancel_Click() { reject(); }

// The default setupDialog. Answers true only when the user accepts.
bool PrinterSetupDialog(QPrinter& printer, QWidget* parent) {
  QPrintDialog dialog(&printer, parent);
  dialog.setWindowTitle("Print Setup");
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  // Printing to a file stays allowed, so PDF output can be chosen here as well.
  dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
  // The choice is made here; the printing starts with the Print dialog's OK.
  for (QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>())
    if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) ok->setText("OK");
  return dialog.exec() == QDialog::Accepted;
}

void ShowPrintPreview(QPrinter& printer, QWidget* parent) {
  ox::AppState& app = ox::App();
  // With no document or no results, a beep is the only answer.
  if (!app.CurrentSystem || !ox::ResultsAvailable()) {
    ox::Platform().Beep();
    return;
  }
  // The sources are built once, before the preview opens. The paint lambda, which captures by
  // reference, reuses them at every repaint; all the captured locals outlive preview.exec().
  std::unique_ptr<ReportSources> sources;
  try {
    sources = std::make_unique<ReportSources>(*app.CurrentSystem, app.CurrentFileName);
  } catch (const std::exception& e) {
    ReportFailure(e);
    return;
  }
  QPrintPreviewDialog preview(&printer, parent);
  preview.setWindowTitle("Print Preview");
  // The preview shows the stored choice, not what is ticked in an open Print dialog.
  const ox::PrintChoice choice = ox::ReadPrintChoice();
  // paintRequested comes whenever the preview needs its pages again. Each failed paint shows a
  // message, and the preview stays open.
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter* target) {
    QPainter painter(target);
    try {
      PaintReport(*target, painter, choice, *sources);
    } catch (const std::exception& e) {
      ReportFailure(e);
    }
  });
  preview.resize(900, 800);
  preview.exec();
}

}  // namespace oxui
