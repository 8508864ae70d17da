/*
 * Builds the File > Export submenu from a single table of entries and carries out each export. A
 * triggered action calls ExportCommand, which looks up the entry and asks for a file name in the
 * document's folder, proposing a name. It forces the entry's extension onto the chosen name and
 * hands the result to ExportTo. ExportTo writes from the app's current system, and ExportCommand
 * turns any std::exception into a message box that names the target file.
 */
#include "ui/export_menu.h"

#include <QFileInfo>
#include <QMenu>
#include <exception>

#include "app/app_state.h"
#include "app/failure_report.h"
#include "cli/report.h"
#include "cli/results_export.h"
#include "numerics/error.h"
#include "numerics/platform.h"
#include "ui/frm_main.h"
#include "ui/report.h"

namespace oxui {
namespace {

// One menu command: its kind, the action's object name, the menu caption with its & accelerator,
// the file dialog filter in description|pattern form, and the extension forced onto the chosen
// file name.
struct ExportEntry {
  ExportKind kind;
  const char* name;
  const char* caption;
  const char* filter;
  const char* extension;
};

// The order of this table is the order of the menu; AddExportMenu inserts separators by kind, not
// by position.
const ExportEntry kEntries[] = {
    {ExportKind::SystemSvg, "mnuFExportSystemSvg", "&System Drawing as SVG...", "SVG pictures (*.SVG)|*.svg", "svg"},
    {ExportKind::SystemPng, "mnuFExportSystemPng", "System Drawing as &PNG...", "PNG pictures (*.PNG)|*.png", "png"},
    {ExportKind::SystemPdf, "mnuFExportSystemPdf", "System Drawing as P&DF...", "PDF files (*.PDF)|*.pdf", "pdf"},
    {ExportKind::RangeSvg, "mnuFExportRangeSvg", "&Range Chart as SVG...", "SVG pictures (*.SVG)|*.svg", "svg"},
    {ExportKind::RangePng, "mnuFExportRangePng", "Range Chart as P&NG...", "PNG pictures (*.PNG)|*.png", "png"},
    {ExportKind::RangePdf, "mnuFExportRangePdf", "Range Chart as PD&F...", "PDF files (*.PDF)|*.pdf", "pdf"},
    {ExportKind::TableCsv, "mnuFExportTableCsv", "&Table as CSV...", "CSV files (*.CSV)|*.csv", "csv"},
    {ExportKind::ReportPdf, "mnuFExportReportPdf", "R&eport as PDF...", "PDF files (*.PDF)|*.pdf", "pdf"},
    {ExportKind::ResultsCsv, "mnuFExportResultsCsv", "Res&ults as CSV...", "CSV files (*.CSV)|*.csv", "csv"},
    {ExportKind::ResultsJson, "mnuFExportResultsJson", "Results as &JSON...", "JSON files (*.JSON)|*.json", "json"},
};

// Linear search of kEntries. A kind missing from the table falls back to the first entry, the
// system SVG, instead of failing.
const ExportEntry& EntryOf(ExportKind kind) {
  for (const ExportEntry& e : kEntries)
    if (e.kind == kind) return e;
  return kEntries[0];
}

// The proposed file: the document's name (or "Untitled") with a word for the view.
std::string ProposedName(const ExportEntry& entry) {
  std::string base = ox::PrintedFileName(ox::App().CurrentFileName);
  if (base.empty()) base = "Untitled";
  std::string what;
  switch (entry.kind) {
    case ExportKind::SystemSvg:
    case ExportKind::SystemPng:
    case ExportKind::SystemPdf: what = "-system"; break;
    case ExportKind::RangeSvg:
    case ExportKind::RangePng:
    case ExportKind::RangePdf: what = "-range"; break;
    case ExportKind::TableCsv: what = "-table"; break;
    case ExportKind::ReportPdf: what = "-report"; break;
    case ExportKind::ResultsCsv:
    case ExportKind::ResultsJson: what = "-results"; break;
  }
  // With no document name and RangePdf, base is "Untitled" and what is "-range", giving
  // "Untitled-range.pdf".
  return base + what + "." + entry.extension;
}

}  // namespace

QMenu* AddExportMenu(QMenu& file) {
  QMenu* menu = file.addMenu("&Export");
  menu->setObjectName("mnuFExport");
  menu->menuAction()->setObjectName("mnuFExport");
  for (const ExportEntry& entry : kEntries) {
    // A separator goes before the first range chart entry, before the table and before the
    // results. This groups the menu into drawings, range chart, table with report, and results.
    if (entry.kind == ExportKind::RangeSvg || entry.kind == ExportKind::TableCsv || entry.kind == ExportKind::ResultsCsv)
      menu->addSeparator();
    QAction* action = menu->addAction(entry.caption);
    action->setObjectName(entry.name);
    const ExportKind kind = entry.kind;
    // Each action's lambda captures its own copy of the kind, and the connection is owned by the
    // menu.
    QObject::connect(action, &QAction::triggered, menu, [kind] { ExportCommand(kind); });
  }
  return menu;
}

void ExportTo(ExportKind kind, const std::string& path) {
  ox::AppState& app = ox::App();
  // Without a current system or without available results, nothing is written, and Raise reports
  // an invalid argument under the source MReport.Export.
  if (!app.CurrentSystem || !ox::ResultsAvailable())
    ox::Raise(ox::err::InvalidArgument, "MReport.Export", "There are no results to export");
  // The system drawing and both whole-results kinds work directly from the system and return. Only
  // the chart, table and report kinds fall through to the ReportSources built below.
  switch (kind) {
    case ExportKind::SystemSvg:
    case ExportKind::SystemPng:
    case ExportKind::SystemPdf:
      ExportSystemDrawing(*app.CurrentSystem, path);
      return;
    case ExportKind::ResultsCsv:
      WriteFileBytes(path, ox::cli::ResultsCsv(*app.CurrentSystem), "MReport.ExportResults");
      return;
    case ExportKind::ResultsJson: {
      // The document "oxtavel-cli solve --json" writes for the file; the session's
      // messages are the user's, not the run's, and stay out of it.
      ox::cli::RunRecord run;
      run.file = app.CurrentFileName;
      // IsValid fills run.validation, and its result becomes run.valid, so the JSON carries the
      // document's own validation.
      run.valid = app.CurrentSystem->IsValid(run.validation);
      WriteFileBytes(path, ox::cli::JsonReport(run, *app.CurrentSystem), "MReport.ExportResults");
      return;
    }
    default:
      break;
  }
  // Built only for the kinds still left at this point, from the current system and its file name.
  ReportSources sources(*app.CurrentSystem, app.CurrentFileName);
  switch (kind) {
    case ExportKind::RangeSvg:
    case ExportKind::RangePng:
    case ExportKind::RangePdf:
      ExportChart(sources.Chart(), path);
      break;
    case ExportKind::TableCsv:
      ExportTableCsv(sources.TableWithPoint(), path);
      break;
    case ExportKind::ReportPdf:
      WriteReportPdf(path, sources);
      break;
    default:
      break;
  }
}

void ExportCommand(ExportKind kind) {
  const ExportEntry& entry = EntryOf(kind);
  std::string target;  // the file written, once chosen
  try {
    // Without results the command only beeps: no dialog opens and no message box follows.
    if (!ox::ResultsAvailable()) {
      ox::Platform().Beep();
      return;
    }
    // The dialog starts in the folder of the open document, or in the options' data folder when
    // the document has no file name yet.
    std::string folder = ox::Options().DataPath;
    const std::string& current = ox::App().CurrentFileName;
    if (!current.empty()) folder = QFileInfo(QString::fromStdString(current)).absolutePath().toStdString();
    const auto chosen = ox::Platform().FileDialog(ox::FileDialogMode::Save, "Export", entry.filter, folder,
                                                  ProposedName(entry));
    // A cancelled dialog (no value) or an empty name ends the command silently.
    if (!chosen || chosen->empty()) return;
    // Examples for a PDF entry: "report" gets ".pdf" from the first check and then passes the
    // second. "report.PDF" stays as it is, because the suffix is lowered before the comparison.
    // "report.txt" becomes "report.txt.pdf".
    std::string path = *chosen;
    target = path;
    // A name typed without the format's extension gets it.
    if (QFileInfo(QString::fromStdString(path)).suffix().isEmpty()) path += std::string(".") + entry.extension;
    // The chosen filter decides the format, not a different extension typed by hand.
    if (QFileInfo(QString::fromStdString(path)).suffix().toLower() != entry.extension)
      path += std::string(".") + entry.extension;
    // From here on a failure message names the file actually written, not the name typed in the
    // dialog.
    target = path;
    ExportTo(kind, path);
  } catch (const std::exception& e) {
    // Failures from the dialog, the name handling or ExportTo all end here. An empty target means
    // no file had been chosen yet, so the plain kExportFailed text is shown.
    ox::Platform().MessageBox(
        ox::FailureReport(target.empty() ? std::string(kExportFailed) : ox::CouldNot("export", target), e,
                          "MReport.Export", target),
        ox::MsgIcon::Exclamation);
  }
}

}  // namespace oxui
