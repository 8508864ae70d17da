#include "ui/report.h"

#include "app/limit_summary.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QPrinter>
#include <QSvgGenerator>
#include <QTime>
#include <QWidget>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <cmath>
#include <exception>

#include "model/engine_circuit.h"
#include "numerics/error.h"
#include "numerics/numtext.h"
#include "numerics/platform.h"
#include "store/atomic_write.h"
#include "ui/output.h"
#include "ui/qt_drawing_surface.h"
#include "ui/range_chart.h"

namespace oxui {
namespace {

constexpr const char* kSource = "MReport.PrintReport";
constexpr const char* kFontName = "Arial";
// Line widths are counted in the pixels of a 300 dpi printer: width 3 is a quarter
// millimetre on any device.
constexpr double kLinePixelsPerInch = 300;
// The chart's picture is laid out in screen pixels of 96 per inch, then scaled.
constexpr double kChartDpi = 96;
// The document's printer layout: rows of 2.25 cells, the first 0.7 of a row down.
constexpr double kPrinterRowGap = 0.7, kRowCells = 2.25;

// The decimal separator for the length of a scope.
class DecimalPoint {
 public:
  explicit DecimalPoint(char separator) : saved_(ox::DecimalSeparator()) { ox::DecimalSeparator() = separator; }
  ~DecimalPoint() { ox::DecimalSeparator() = saved_; }
  DecimalPoint(const DecimalPoint&) = delete;
  DecimalPoint& operator=(const DecimalPoint&) = delete;

 private:
  char saved_;
};

std::pair<int, int> CircuitShape(ox::CCoolingSystem& document);

double PrinterCell(ox::CCoolingSystem& document, double width, double height) {
  const auto [widest, rows] = CircuitShape(document);
  if (rows == 0) return 0;
  return std::min(width / (2 * 0.25 + widest + 0.5), height / ((rows + 1) * kPrinterRowGap + rows * kRowCells));
}

// Lays the report out on the printer's pages, in twips: x from the left margin, y from
// the top of the printable area.
class PageWriter {
 public:
  // A dry writer lays the pages out without drawing anything, to count them; a writer
  // given the count numbers every page "Page n of m".
  PageWriter(QPrinter& printer, QPainter& painter, std::vector<PrintedText>* log, bool dry = false, int pages = 0)
      : printer_(printer), painter_(painter), log_(dry ? nullptr : log), dry_(dry), pages_(pages) {
    dpiX_ = printer.logicalDpiX() > 0 ? printer.logicalDpiX() : 1200;
    dpiY_ = printer.logicalDpiY() > 0 ? printer.logicalDpiY() : 1200;
    pageWidth_ = painter.device()->width() * ox::kTwipsPerInch / dpiX_;
    pageHeight_ = painter.device()->height() * ox::kTwipsPerInch / dpiY_;
    if (LineRoom() < 4 * ox::kTableCellTwips || Bottom() - ox::kPrintTopMargin < 2 * ox::kTwipsPerInch)
      ox::Raise(ox::err::InvalidArgument, kSource, "The printable area of the page is too small for the report");
  }

  double PageWidth() const { return pageWidth_; }
  double Bottom() const { return pageHeight_ - ox::kPrintBottomMargin; }
  // Room for a line from the left margin to the right one.
  double LineRoom() const { return pageWidth_ - ox::kPrintLeftMargin - ox::kPrintRightMargin; }
  double Y() const { return y_; }
  void SetY(double y) { y_ = y; }
  int Page() const { return page_; }
  double Dpi() const { return dpiX_; }
  QPointF Device(double x, double y) const {
    return {(x + ox::kPrintLeftMargin) * dpiX_ / ox::kTwipsPerInch, y * dpiY_ / ox::kTwipsPerInch};
  }

  void NewPage() {
    if (started_) {
      if (!dry_ && !printer_.newPage()) ox::Raise(ox::err::FileIo, kSource, "The printer refused a new page");
      ++page_;
    }
    started_ = true;
    y_ = ox::kPrintTopMargin;
    if (pages_ > 0) PageNumber();
  }

  // "Page n of m" at the right, in the bottom margin.
  void PageNumber() {
    const std::string text = ox::PageNumberText(page_ + 1, pages_);
    const ox::PrintLine line{{{0, text}}, 8, false};
    const double x = LineRoom() - Width(text, Font(line.points, line.bold));
    const double saved = y_;
    y_ = Bottom() + (ox::kPrintBottomMargin - LineHeight(line)) / 2;
    Draw(ox::PrintLine{{{x, text}}, 8, false});
    y_ = saved;
  }

  QFont Font(double points, bool bold) const {
    QFont font(kFontName);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
  }
  double LineHeight(const ox::PrintLine& line) const {
    return QFontMetricsF(Font(line.points, line.bold), &printer_).height() * ox::kTwipsPerInch / dpiY_;
  }
  // The printed width of a text from position x, tabs moving on to the next tab stop.
  double Width(const std::string& text, const QFont& font, double x = 0) const {
    const QFontMetricsF metrics(font, &printer_);
    double at = x;
    std::string run;
    auto flush = [&] {
      at += metrics.horizontalAdvance(QString::fromStdString(run)) * ox::kTwipsPerInch / dpiX_;
      run.clear();
    };
    for (char ch : text) {
      if (ch == '\t') {
        flush();
        at = (std::floor(at / ox::kTabTwips + 1e-9) + 1) * ox::kTabTwips;
      } else {
        run += ch;
      }
    }
    flush();
    return at - x;
  }

  // Prints lines from the current position, breaking pages between whole lines. A line
  // too wide for the page continues on the lines under it.
  void Lines(const std::vector<ox::PrintLine>& lines) {
    struct Block {
      std::vector<std::pair<ox::PrintLine, double>> rows;  // printed line and its height
      double height = 0;
    };
    std::vector<Block> blocks;
    for (const ox::PrintLine& line : lines) {
      Block block;
      const double h = line.rule ? 0 : LineHeight(line);
      const QFont font = Font(line.points, line.bold);
      if (line.rule || line.cells.size() != 1) {
        std::vector<double> widths;
        for (const ox::PrintCell& cell : line.cells) widths.push_back(Width(cell.text, font, cell.x));
        for (auto& cells : ox::WrapCells(line.cells, widths, LineRoom())) {
          ox::PrintLine row = line;
          row.cells = cells;
          block.rows.push_back({row, h});
        }
        if (line.rule) block.rows.resize(1);
      } else {
        const ox::PrintCell& cell = line.cells.front();
        for (const std::string& text : ox::WrapText(cell.text, LineRoom() - cell.x,
                                                    [&](const std::string& t) { return Width(t, font, cell.x); })) {
          ox::PrintLine row = line;
          row.cells = {{cell.x, text}};
          block.rows.push_back({row, h});
        }
      }
      for (const auto& row : block.rows) block.height += row.second;
      blocks.push_back(block);
    }
    std::vector<double> heights;
    for (const Block& b : blocks) heights.push_back(b.height);
    const std::vector<int> pages =
        ox::Paginate(heights, Bottom() - y_, Bottom() - ox::kPrintTopMargin - HeaderHeight());
    int onPage = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      while (onPage < pages[i]) {
        NewPage();
        PageHeader();
        ++onPage;
      }
      for (const auto& [row, h] : blocks[i].rows) {
        Draw(row);
        y_ += h;
      }
    }
  }

  void Draw(const ox::PrintLine& line) {
    if (dry_) return;
    if (line.rule) {
      // The rule runs to 0.95 of the page's width, stopping at the right margin.
      QPen pen(Qt::black);
      pen.setWidthF(3 * dpiX_ / kLinePixelsPerInch);
      painter_.setPen(pen);
      const double end = std::min(0.95 * pageWidth_, LineRoom());
      painter_.drawLine(Device(0, y_), Device(end, y_));
      return;
    }
    for (const ox::PrintCell& cell : line.cells) {
      // A value without a solution is struck through in grey, one from extrapolated
      // matrix data set in italics, as the Table view shows them.
      QFont font = Font(line.points, line.bold);
      font.setItalic(cell.style == ox::CellStyle::Italic);
      font.setStrikeOut(cell.style == ox::CellStyle::Struck);
      painter_.setFont(font);
      painter_.setPen(cell.style == ox::CellStyle::Struck ? QColor(Qt::darkGray) : QColor(Qt::black));
      const QFontMetricsF metrics(font, &printer_);
      double x = cell.x;
      std::string run;
      auto flush = [&] {
        if (!run.empty()) {
          const QPointF at = Device(x, y_);
          painter_.drawText(QPointF(at.x(), at.y() + metrics.ascent()), QString::fromStdString(run));
          x += Width(run, font, x);
        }
        run.clear();
      };
      for (char ch : cell.text) {
        if (ch == '\t') {
          flush();
          x += Width("\t", font, x);
        } else {
          run += ch;
        }
      }
      flush();
      if (log_ && !cell.text.empty()) log_->push_back({page_, cell.x, y_, cell.text, cell.style});
    }
  }

  // The table as on screen under its heading. One too wide or too long for the page goes
  // on in pieces, each on a page of its own under the page header and the heading, with
  // the heading rows and the heading column repeated.
  void Table(const std::string& heading, const std::vector<std::vector<std::string>>& text,
             const std::vector<std::vector<ox::CellStyle>>& styles, int fixedRows, int fixedCols) {
    const QFont font = Font(8, false);
    double widest = 0;
    for (const auto& row : text)
      for (const std::string& cell : row) widest = std::max(widest, Width(cell, font));
    const double pitch = ox::TablePitch(widest);
    const std::vector<ox::PrintLine> headingLines = {ox::PrintLine{{{0, heading}}, 10, true}};
    Lines(headingLines);
    const double row = LineHeight(ox::PrintLine{});
    const std::vector<ox::PrintLine> note = ox::TableNoteLines(&styles);
    const int rows = static_cast<int>(text.size()), cols = text.empty() ? 0 : static_cast<int>(text.front().size());
    const int colsPerPage = static_cast<int>(std::floor(LineRoom() / pitch + 1e-9)) - fixedCols;
    const int rowsPerPage =
        static_cast<int>(std::floor((Bottom() - y_) / row + 1e-9)) - fixedRows - static_cast<int>(note.size());
    const std::vector<ox::TablePart> parts = ox::SplitTable(rows, cols, fixedRows, fixedCols, colsPerPage, rowsPerPage);
    for (std::size_t p = 0; p < parts.size(); ++p) {
      if (p > 0) {
        NewPage();
        PageHeader();
        Lines(headingLines);
      }
      Lines(ox::TablePartLines(text, fixedRows, fixedCols, parts[p], pitch, &styles));
    }
    Lines(note);
  }

  // The report's page header: from the top of a new page.
  void Header(ReportSources& sources) {
    header_ = ox::HeaderLines(sources.FileName(), sources.Description(), sources.date, sources.time);
    headerHeight_ = 0;
    for (const ox::PrintLine& line : header_) headerHeight_ += line.rule ? 0 : LineHeight(line);
    NewPage();
    PageHeader();
  }

  // The header on a page just begun (nothing before the first Header).
  void PageHeader() {
    for (const ox::PrintLine& line : header_) {
      Draw(line);
      if (!line.rule) y_ += LineHeight(line);
    }
  }
  double HeaderHeight() const { return headerHeight_; }

  void SystemDrawing(ox::CCoolingSystem& document) {
    // The drawing is laid out for the whole page, its first row low enough for the
    // header to stand above it. Where the row would come too high (many elements in a
    // row make the drawing small) it takes the page below the header instead.
    double top = ox::kPrintTopMargin;
    const double width = pageWidth_ - ox::kPrintRightMargin;
    if (top + kPrinterRowGap * kRowCells * PrinterCell(document, width - ox::kPrintLeftMargin, Bottom() - top) < y_)
      top = y_;
    const double height = Bottom() - top;
    const QPointF origin = Device(-ox::kPrintLeftMargin, top);
    const QSizeF size(width * dpiX_ / ox::kTwipsPerInch, height * dpiY_ / ox::kTwipsPerInch);
    if (dry_) {
      y_ = Bottom();
      return;
    }
    painter_.save();
    painter_.translate(origin);
    painter_.setClipRect(QRectF(QPointF(0, 0), size));
    QtDrawingSurface surface(painter_, size, dpiX_, dpiY_, dpiX_ / kLinePixelsPerInch, false);
    surface.SetScaleLeft(-ox::kPrintLeftMargin);
    try {
      document.Draw(surface);
    } catch (...) {
      painter_.restore();
      throw;
    }
    painter_.restore();
    y_ = Bottom();
  }

  void Chart(RangeChart& chart) {
    const double width = LineRoom();
    const double height = std::min(Bottom() - y_, 0.75 * width);
    if (dry_) {
      y_ += height;
      return;
    }
    DrawChart(painter_, chart, QRectF(Device(0, y_), QSizeF(width * dpiX_ / ox::kTwipsPerInch,
                                                             height * dpiY_ / ox::kTwipsPerInch)));
    y_ += height;
  }

  static void DrawChart(QPainter& painter, RangeChart& chart, const QRectF& target) {
    // The plot lays itself out at screen size (its fonts in points at 96 per inch) and
    // is recorded, then replayed scaled onto the target, so its text keeps its size.
    const double dpi = painter.device()->logicalDpiX() > 0 ? painter.device()->logicalDpiX() : kChartDpi;
    const double scale = dpi / kChartDpi;
    const int w = std::max(1, static_cast<int>(std::lround(target.width() / scale)));
    const int h = std::max(1, static_cast<int>(std::lround(target.height() / scale)));
    QPicture picture;
    {
      QCPPainter recorder(&picture);
      chart.toPainter(&recorder, w, h);
    }
    painter.save();
    painter.translate(target.topLeft());
    const double s = scale * picture.logicalDpiX() / dpi;
    painter.scale(s, s);
    painter.drawPicture(0, 0, picture);
    painter.restore();
  }

 private:
  QPrinter& printer_;
  QPainter& painter_;
  std::vector<PrintedText>* log_;
  bool dry_ = false;
  int pages_ = 0;  // the report's page count, once known
  std::vector<ox::PrintLine> header_;
  double headerHeight_ = 0;
  double dpiX_ = 1200, dpiY_ = 1200, pageWidth_ = 0, pageHeight_ = 0;
  double y_ = 0;
  int page_ = 0;
  bool started_ = false;
};

// The side of an element's cell when the document draws itself on the printer into an
// area of the given size: its rule for the printer (margin 0.25, row gap 0.7, rows of
// 2.25 cells).
std::pair<int, int> CircuitShape(ox::CCoolingSystem& document) {
  int widest = 0, rows = 0;
  for (int i = 1; i <= document.ItemCount(); ++i)
    if (const auto* circuit = dynamic_cast<const ox::CEngineCircuit*>(&document.Item(i))) {
      widest = std::max(widest, static_cast<int>(circuit->Count()));
      if (circuit->Count() > 0) ++rows;
    }
  return {widest, rows};
}

ox::OxError AsOxError(const std::exception& e, const std::string& source) {
  if (const auto* ox = dynamic_cast<const ox::OxError*>(&e)) return *ox;
  return ox::OxError(51, source, e.what());
}

}  // namespace

ReportSources::ReportSources(ox::CCoolingSystem& document, const std::string& currentFileName)
    : ReportSources(document, currentFileName, {}) {}

ReportSources::ReportSources(ox::CCoolingSystem& document, const std::string& currentFileName,
                             const std::vector<ox::ChannelRef>& channels)
    : document_(document), fileName_(ox::PrintedFileName(currentFileName)) {
  picture_ = std::make_unique<QWidget>();
  picture_->setAttribute(Qt::WA_DontShowOnScreen);
  auto add = [this](const RangeInputs& in) {
    ChannelOutput& out = channels_.emplace_back();
    const TableContent content = TableFill(in);
    out.heading = in.Heading();
    out.table = content.text;
    // The printed table stands under its heading: its corner names the channel alone.
    if (!out.table.empty() && !out.table[0].empty()) out.table[0][0] = in.ChannelName();
    for (const auto& row : content.mark) {
      std::vector<ox::CellStyle>& styles = out.tableStyles.emplace_back();
      for (CellMark mark : row)
        styles.push_back(mark == CellMark::kFailed         ? ox::CellStyle::Struck
                         : mark == CellMark::kExtrapolated ? ox::CellStyle::Italic
                                                           : ox::CellStyle::Plain);
    }
    {
      DecimalPoint point('.');
      out.tablePoint = TableFill(in, true).text;  // exported: speeds in m/s
    }
    out.chart = new RangeChart(picture_.get());
    out.chart->setBackground(Qt::white);
    out.chart->resize(static_cast<int>(kChartWidthInches * kChartDpi), static_cast<int>(kChartHeightInches * kChartDpi));
    FillChart(*picture_, *out.chart, in);
  };
  if (channels.empty())
    add(SelectedRange(document));
  else
    for (const ox::ChannelRef& ref : channels) add(ChannelRange(document, ref.circuit, ref.element, ref.key));
  const QLocale locale;
  date = locale.toString(QDate::currentDate(), QLocale::ShortFormat).toStdString();
  time = locale.toString(QTime::currentTime(), QLocale::ShortFormat).toStdString();
  cpAir = ox::Options().CpAir;
  cpOil = ox::Options().CpOil;
  cpWater = ox::Options().CpWater;
}

ReportSources::~ReportSources() = default;

std::string ReportSources::Description() { return document_.Environment().Description; }

void PaintReport(QPrinter& printer, QPainter& painter, const ox::PrintChoice& choice, ReportSources& sources,
                 std::vector<PrintedText>* log) {
  if (!painter.isActive()) ox::Raise(ox::err::InvalidArgument, kSource, "The printer is not printing");
  std::string data;
  sources.Document().GetPrintData(data);
  // The system drawing, then each channel from a new page with its chart and its table,
  // then the input data.
  // The coolant limits' answers open the report, on a page of their own.
  const std::string limits = ox::LimitReportText(sources.Document());
  auto paint = [&](PageWriter& pages) {
    if (!limits.empty()) {
      pages.Header(sources);
      pages.Lines(ox::TextLines(limits));
    }
    if (choice.Has(ox::PrintItem::System)) {
      pages.Header(sources);
      pages.SystemDrawing(sources.Document());
    }
    for (ChannelOutput& channel : sources.Channels()) {
      if (choice.Has(ox::PrintItem::Range)) {
        pages.Header(sources);
        pages.Chart(*channel.chart);
      }
      if (choice.Has(ox::PrintItem::Table)) {
        pages.Header(sources);
        pages.Table(channel.heading, channel.table, channel.tableStyles, 2, 1);
      }
    }
    if (choice.Has(ox::PrintItem::Data)) {
      pages.Header(sources);
      pages.Lines(ox::SpecificHeatLines(sources.cpAir, sources.cpOil, sources.cpWater));
      pages.Lines(ox::TextLines(data));
    }
  };
  // The pages are laid out once to count them, then printed with their numbers.
  PageWriter count(printer, painter, log, true);
  paint(count);
  PageWriter pages(printer, painter, log, false, count.Page() + 1);
  paint(pages);
}

void PrintReport(QPrinter& printer, const ox::PrintChoice& choice, ReportSources& sources,
                 std::vector<PrintedText>* log) {
  auto print = [&](QPrinter& target) {
    QPainter painter;
    if (!painter.begin(&target)) {
      const QString file = target.outputFileName();
      ox::Raise(ox::err::FileIo, kSource,
                file.isEmpty() ? "The printer could not be started"
                               : "Cannot write the file " + QDir::toNativeSeparators(file).toStdString());
    }
    try {
      PaintReport(target, painter, choice, sources, log);
    } catch (...) {
      painter.end();
      throw;
    }
    if (!painter.end()) ox::Raise(ox::err::FileIo, kSource, "The printer could not finish the report");
  };
  const QString file = printer.outputFileName();
  if (printer.outputFormat() != QPrinter::PdfFormat || file.isEmpty()) {
    print(printer);
    return;
  }
  WriteAtomically(
      file.toStdString(),
      [&](const QString& temporary) {
        printer.setOutputFileName(temporary);
        try {
          print(printer);
        } catch (...) {
          printer.setOutputFileName(file);
          throw;
        }
        printer.setOutputFileName(file);
      },
      kSource);
}

void WriteReportPdf(const std::string& path, ReportSources& sources) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
  printer.setDocName(QString::fromStdString(ox::ProductLine() + " - " + sources.FileName()));
  printer.setOutputFileName(QString::fromStdString(path));
  PrintReport(printer, ox::PrintChoice{}, sources);
}

namespace {

// Qt's PDF, SVG and image writers do not report a failed write of their file (a full disk
// leaves a cut file and a success), so they write into an anonymous file in memory, and
// its bytes reach the disk through the program's checked writer.
class MemoryFile {
 public:
  MemoryFile(const std::string& path, const std::string& source)
      : path_(path), source_(source), fd_(::memfd_create("oxtavel-output", MFD_CLOEXEC)) {
    if (fd_ < 0) Fail(errno);
  }
  ~MemoryFile() { ::close(fd_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  // A name under which Qt opens (and truncates) the file.
  QString Name() const { return "/proc/self/fd/" + QString::number(fd_); }
  std::string Bytes() const {
    std::string bytes;
    char buffer[65536];
    for (off_t at = 0;;) {
      const ssize_t n = ::pread(fd_, buffer, sizeof buffer, at);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) Fail(errno);
      if (n == 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
      at += n;
    }
    // A limit on the size of files (ulimit -f) cuts the file where Qt does not see it.
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        bytes.size() >= static_cast<std::size_t>(limit.rlim_cur))
      Fail(EFBIG);
    return bytes;
  }

 private:
  [[noreturn]] void Fail(int e) const {
    ox::Raise(ox::err::FileIo, source_, "Cannot write " + path_ + ": " + std::strerror(e));
  }
  std::string path_, source_;
  int fd_;
};

}  // namespace

void WriteAtomically(const std::string& path, const std::function<void(const QString& temporary)>& write,
                     const std::string& source) {
  if (path.empty() || QFileInfo(QString::fromStdString(path)).fileName().isEmpty())
    ox::Raise(ox::err::FileIo, source, "No file name was given");
  try {
    MemoryFile memory(path, source);
    write(memory.Name());
    const std::string bytes = memory.Bytes();
    if (bytes.empty()) ox::Raise(ox::err::FileIo, source, "Nothing was written to " + path);
    ox::WriteFileAtomically(path, bytes, ox::WriteLabel{source, "write"});
  } catch (const std::exception& e) {
    throw AsOxError(e, source);
  }
}

void WriteFileBytes(const std::string& path, const std::string& bytes, const std::string& source) {
  ox::WriteFileAtomically(path, bytes, ox::WriteLabel{source, "write"});
}

PictureFormat PictureFormatOf(const std::string& path) {
  const QString suffix = QFileInfo(QString::fromStdString(path)).suffix().toLower();
  if (suffix == "svg") return PictureFormat::Svg;
  if (suffix == "png") return PictureFormat::Png;
  if (suffix == "pdf") return PictureFormat::Pdf;
  ox::Raise(ox::err::InvalidArgument, "MReport.Export", "Pictures are written as .svg, .png or .pdf files: " + path);
}

QSizeF SystemDrawingInches(ox::CCoolingSystem& document) {
  // The document's own rule for a picture surface: margin 0.25, row gap 0.1, rows of
  // 2.25 cells; the height leaves the rows a tenth more than they need.
  const auto [widest, rows] = CircuitShape(document);
  const double width = 10;
  if (rows == 0) return {width, 2};
  const double cell = width / (2 * 0.25 + widest + 0.5);
  return {width, 1.1 * cell * ((rows + 1) * 0.1 + rows * 2.25)};
}

namespace {

// Draws the system onto a painter of `size` device units at `dpi` units per inch.
void PaintSystem(QPainter& painter, ox::CCoolingSystem& document, QSizeF size, double dpi) {
  QFont labels(kFontName);
  labels.setPointSizeF(8);
  painter.setFont(labels);
  QtDrawingSurface surface(painter, size, dpi, dpi, std::max(1.0, dpi / kChartDpi), true, Qt::white);
  document.Draw(surface);
}

// A PDF writer of one page of the given size in inches, without margins.
void SetUpPdf(QPdfWriter& pdf, QSizeF inches) {
  pdf.setResolution(1200);
  pdf.setPageSize(QPageSize(inches, QPageSize::Inch, QString(), QPageSize::ExactMatch));
  pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
  pdf.setCreator(QString::fromStdString(ox::ProductLine()));
}

}  // namespace

void ExportSystemDrawing(ox::CCoolingSystem& document, const std::string& path) {
  const std::string source = "MReport.ExportSystemDrawing";
  const PictureFormat format = PictureFormatOf(path);
  const QSizeF inches = SystemDrawingInches(document);
  WriteAtomically(
      path,
      [&](const QString& temporary) {
        QPainter painter;
        switch (format) {
          case PictureFormat::Svg: {
            QSvgGenerator svg;
            svg.setFileName(temporary);
            svg.setResolution(static_cast<int>(kChartDpi));
            const QSize size(static_cast<int>(std::lround(inches.width() * kChartDpi)),
                             static_cast<int>(std::lround(inches.height() * kChartDpi)));
            svg.setSize(size);
            svg.setViewBox(QRect(QPoint(0, 0), size));
            svg.setTitle("System");
            if (!painter.begin(&svg)) ox::Raise(ox::err::FileIo, source, "Cannot write " + path);
            PaintSystem(painter, document, size, kChartDpi);
            painter.end();
            break;
          }
          case PictureFormat::Png: {
            QImage image(static_cast<int>(std::lround(inches.width() * kExportDpi)),
                         static_cast<int>(std::lround(inches.height() * kExportDpi)), QImage::Format_RGB32);
            image.setDotsPerMeterX(static_cast<int>(std::lround(kExportDpi / 0.0254)));
            image.setDotsPerMeterY(static_cast<int>(std::lround(kExportDpi / 0.0254)));
            image.fill(Qt::white);
            painter.begin(&image);
            PaintSystem(painter, document, image.size(), kExportDpi);
            painter.end();
            if (!image.save(temporary, "PNG")) ox::Raise(ox::err::FileIo, source, "Cannot write " + path);
            break;
          }
          case PictureFormat::Pdf: {
            QPdfWriter pdf(temporary);
            SetUpPdf(pdf, inches);
            if (!painter.begin(&pdf)) ox::Raise(ox::err::FileIo, source, "Cannot write " + path);
            PaintSystem(painter, document, QSizeF(pdf.width(), pdf.height()), pdf.resolution());
            painter.end();
            break;
          }
        }
      },
      source);
}

void ExportChart(RangeChart& chart, const std::string& path) {
  const std::string source = "MReport.ExportChart";
  const PictureFormat format = PictureFormatOf(path);
  const int w = static_cast<int>(kChartWidthInches * kChartDpi), h = static_cast<int>(kChartHeightInches * kChartDpi);
  WriteAtomically(
      path,
      [&](const QString& temporary) {
        bool written = false;
        switch (format) {
          case PictureFormat::Svg: {
            QSvgGenerator svg;
            svg.setFileName(temporary);
            svg.setResolution(static_cast<int>(kChartDpi));
            svg.setSize(QSize(w, h));
            svg.setViewBox(QRect(0, 0, w, h));
            svg.setTitle(chart.Header());
            QCPPainter painter;
            written = painter.begin(&svg);
            if (written) {
              chart.toPainter(&painter, w, h);
              painter.end();
            }
            break;
          }
          case PictureFormat::Png:
            written = chart.savePng(temporary, w, h, kExportDpi / kChartDpi, -1, kExportDpi, QCP::ruDotsPerInch);
            break;
          case PictureFormat::Pdf:
            written = chart.savePdf(temporary, w, h, QCP::epNoCosmetic, QString::fromStdString(ox::ProductLine()),
                                    chart.Header());
            break;
        }
        if (!written) ox::Raise(ox::err::FileIo, source, "Cannot write " + path);
      },
      source);
}

void ExportTableCsv(const std::vector<std::vector<std::string>>& text, const std::string& path) {
  const std::string source = "MReport.ExportTableCsv";
  WriteFileBytes(path, ox::CsvText(text), source);
}

}  // namespace oxui
