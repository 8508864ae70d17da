#pragma once
// File > Export: the system drawing and the Range chart as SVG, PNG or PDF pictures, the
// table as CSV, the whole report as one PDF, and all results as CSV or JSON. Each command asks for the file name and
// writes the current document's output for the selected channel.
#include <string>

class QMenu;

namespace oxui {

enum class ExportKind {
  SystemSvg,
  SystemPng,
  SystemPdf,
  RangeSvg,
  RangePng,
  RangePdf,
  TableCsv,
  ReportPdf,
  ResultsCsv,   // every channel of every element, one row per grid point and channel
  ResultsJson,  // the document of "oxtavel-cli solve --json"
};

inline constexpr const char* kExportFailed = "Could not export";

// Adds the submenu "&Export" (object name "mnuFExport") to the menu and returns it.
QMenu* AddExportMenu(QMenu& file);
// Asks for a file name and writes it; failures are reported in a message box.
void ExportCommand(ExportKind kind);
// Writes the current document's output to the file without asking; raises OxError.
void ExportTo(ExportKind kind, const std::string& path);

}  // namespace oxui
