#pragma once
// MReport: the printed report and the exported pictures. The report's items (system
// drawing, Range chart, table, input data) each start on a new page with the page
// header; what an item holds comes from the document and the selected channel, as the
// views show them. Every failure raises ox::OxError.
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/channel_tree.h"
#include "app/print_layout.h"
#include "model/cooling_system.h"

class QPainter;
class QPrinter;
class QWidget;

namespace oxui {

class RangeChart;

// One channel's part of a report: its heading, table and chart.
struct ChannelOutput {
  std::string heading;  // "Water Circuit · Left Radiator · Coolant out [deg C]"
  // text[row][col], as the Table view shows the cells (the corner naming the channel
  // alone, the heading standing above), and the same with a decimal point whatever the
  // user's locale and the speeds in m/s whatever the views show (for CSV files, the
  // corner with the whole heading).
  std::vector<std::vector<std::string>> table, tablePoint;
  std::vector<std::vector<ox::CellStyle>> tableStyles;  // the Table view's marks
  RangeChart* chart = nullptr;
};

// What a report prints: the document, its printed file name and description, the
// channels' tables and charts, the specific heats and the time of printing.
class ReportSources {
 public:
  // From a computed document and the channel selection. currentFileName is the full
  // path ("" while untitled).
  ReportSources(ox::CCoolingSystem& document, const std::string& currentFileName);
  // The same for the given channels, in their order (the selected one when none).
  ReportSources(ox::CCoolingSystem& document, const std::string& currentFileName,
                const std::vector<ox::ChannelRef>& channels);
  ~ReportSources();

  ox::CCoolingSystem& Document() { return document_; }
  const std::string& FileName() const { return fileName_; }
  std::string Description();
  // The channels' outputs in print order; the accessors below are the first channel's.
  std::vector<ChannelOutput>& Channels() { return channels_; }
  const std::vector<std::vector<std::string>>& Table() const { return channels_.front().table; }
  const std::vector<std::vector<std::string>>& TableWithPoint() const { return channels_.front().tablePoint; }
  const std::vector<std::vector<ox::CellStyle>>& TableStyles() const { return channels_.front().tableStyles; }
  RangeChart& Chart() { return *channels_.front().chart; }
  const std::string& Heading() const { return channels_.front().heading; }

  std::string date, time;  // "Printed on" date and time, the system's short formats
  double cpAir = 1, cpOil = 2.1, cpWater = 4.2;

 private:
  ox::CCoolingSystem& document_;
  std::string fileName_;
  std::vector<ChannelOutput> channels_;
  std::unique_ptr<QWidget> picture_;  // the hidden charts' parent
};

// A text as it went onto a page: for tests and for checks of the layout.
struct PrintedText {
  int page = 0;       // 0-based
  double x = 0, y = 0;  // twips from the left margin and from the top of the printable area
  std::string text;
  ox::CellStyle style = ox::CellStyle::Plain;
};

// Prints the chosen items onto the printer (begins and ends its painter): one document,
// each item from a new page. A PDF printer's file is written through WriteAtomically, so a
// failure (a full disk included) leaves any earlier file untouched.
// log (optional) receives every text printed.
void PrintReport(QPrinter& printer, const ox::PrintChoice& choice, ReportSources& sources,
                 std::vector<PrintedText>* log = nullptr);
// The same with a painter already begun on the printer (the print preview's).
void PaintReport(QPrinter& printer, QPainter& painter, const ox::PrintChoice& choice, ReportSources& sources,
                 std::vector<PrintedText>* log = nullptr);

// The whole report (all four items) as a PDF file of A4 pages.
void WriteReportPdf(const std::string& path, ReportSources& sources);

// Writes a file through one of Qt's writers: `write` fills the file of the name it is given
// (a file in memory), and the bytes then go to path through ox::WriteFileAtomically (a
// temporary file renamed over a regular file, a link followed, a pipe or device written
// directly, a folder refused). Any failure is passed on as OxError with the given source;
// an earlier file stays as it was.
void WriteAtomically(const std::string& path, const std::function<void(const QString& temporary)>& write,
                     const std::string& source);
// Bytes written to path the same way.
void WriteFileBytes(const std::string& path, const std::string& bytes, const std::string& source);

enum class PictureFormat { Svg, Png, Pdf };
// The format a file name's extension names (svg, png, pdf; any letter case); raises
// OxError for any other.
PictureFormat PictureFormatOf(const std::string& path);
// The system drawing's size in inches for a document (10 inches wide, as tall as its
// circuits need).
QSizeF SystemDrawingInches(ox::CCoolingSystem& document);
// The resolution of exported bitmaps, dots per inch.
inline constexpr int kExportDpi = 300;
// The chart's exported size in inches.
inline constexpr double kChartWidthInches = 8, kChartHeightInches = 6;
void ExportSystemDrawing(ox::CCoolingSystem& document, const std::string& path);
void ExportChart(RangeChart& chart, const std::string& path);
// The table as UTF-8 comma-separated values with a decimal point.
void ExportTableCsv(const std::vector<std::vector<std::string>>& text, const std::string& path);

}  // namespace oxui
