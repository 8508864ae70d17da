// Printing as the user sees it: the Print dialog's check boxes and stored choice, the
// report printed to a PDF file and read back as text (page count, headers, the table's
// lines and cells, page breaks), the failure report, the exports and the report written
// without a window.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QTreeWidget>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <future>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/channel_selection.h"
#include "app/print_layout.h"
#include "app/settings.h"
#include "numerics/error.h"
#include "numerics/numtext.h"
#include "support/fake_platform.h"
#include "support/modal_watch.h"
#include "support/small_tmpfs.h"
#include "ui/export_menu.h"
#include "ui/frm_print.h"
#include "ui/output.h"
#include "ui/report.h"
#include "ui_fixtures.h"

namespace {

using oxtest::Fake;

struct ProgramRun {
  int status = -1;
  std::string out, err;
};

ProgramRun RunProgram(const QString& program, const QStringList& args, const QString& outputFile = {}) {
  QProcess process;
  if (!outputFile.isEmpty()) process.setStandardOutputFile(outputFile);
  process.start(program, args);
  ProgramRun run;
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = process.readAllStandardOutput().toStdString();
  run.err = process.readAllStandardError().toStdString();
  return run;
}

int PageCount(const std::string& pdf) {
  const ProgramRun info = RunProgram("pdfinfo", {QString::fromStdString(pdf)});
  const auto at = info.out.find("Pages:");
  return at == std::string::npos ? -1 : std::stoi(info.out.substr(at + 6));
}

// The text of one page (1-based) or of all pages (0), in reading order.
std::string PdfText(const std::string& pdf, int page = 0) {
  QStringList args;
  if (page > 0) args << "-f" << QString::number(page) << "-l" << QString::number(page);
  args << QString::fromStdString(pdf) << "-";
  return RunProgram("pdftotext", args).out;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The words of a page with their place, as pdftotext -tsv reports them (points).
struct Word {
  double left, top;
  std::string text;
};
std::vector<Word> PdfWords(const std::string& pdf, int page) {
  const ProgramRun run = RunProgram("pdftotext", {"-tsv", "-f", QString::number(page), "-l", QString::number(page),
                                           QString::fromStdString(pdf), "-"});
  std::vector<Word> words;
  std::istringstream lines(run.out);
  std::string line;
  std::getline(lines, line);  // headings
  while (std::getline(lines, line)) {
    std::vector<std::string> f;
    std::stringstream fields(line);
    for (std::string v; std::getline(fields, v, '\t');) f.push_back(v);
    if (f.size() < 12 || f[0] != "5") continue;  // level 5: a word
    words.push_back({std::stod(f[6]), std::stod(f[7]), f[11]});
  }
  return words;
}

class Printing : public oxtest::MainWindowTest {
 protected:
  // Opens a saved small system with the given sweep.
  void OpenSmallSystem(int speedSteps, int heatSteps, const std::string& name = "small.csy") {
    window->FileOpen(SaveSmallSystem(name, speedSteps, heatSteps));
    ASSERT_TRUE(ox::ResultsAvailable());
    ASSERT_TRUE(Fake().messages.empty()) << Fake().messages[0].text;
  }
  // The Print dialog, opened without a modal loop, printing into a PDF file: the file
  // dialog that OK opens is answered with `pdf`.
  oxui::frmPrint& Dialog(const std::string& pdf) {
    oxui::frmPrint& dialog = window->PrintDialog();
    dialog.Load();
    dialog.show();
    dialog.Printer().setOutputFormat(QPrinter::PdfFormat);
    dialog.Printer().setOutputFileName(QString::fromStdString(pdf));
    Fake().fileAnswers.push_back(pdf);
    return dialog;
  }
  ox::MemorySettings& Stored() { return static_cast<ox::MemorySettings&>(ox::Settings()); }
  bool Has(const char* key) { return Stored().Has(ox::kAppName, "Print", key); }
};

TEST_F(Printing, PrintIsOfferedOnlyWithResults) {
  for (const char* name : {"mnuFPrint", "mnuFPrintPreview", "mnuFExport"}) EXPECT_FALSE(Menu(name)->isEnabled()) << name;
  window->mnuFPrint_Click();
  EXPECT_EQ(Fake().beeps, 1);
  OpenSmallSystem(3, 2);
  for (const char* name : {"mnuFPrint", "mnuFPrintPreview", "mnuFExport"}) EXPECT_TRUE(Menu(name)->isEnabled()) << name;
  EXPECT_TRUE(window->ToolButton("print")->isEnabled());
}

TEST_F(Printing, DialogShowsTheStoredChoiceAndKeepsOneItemTicked) {
  ox::SaveSetting("Print", "Range", "0");
  ox::SaveSetting("Print", "Table", "0");
  ox::SaveSetting("Print", "Data", "0");
  OpenSmallSystem(3, 2);
  oxui::frmPrint& dialog = Dialog(dir.File("unused.pdf"));
  EXPECT_EQ(dialog.windowTitle(), "Print");
  const char* captions[] = {"&System", "&Range", "&Table", "&Data"};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(dialog.chkPrint(i).text().toStdString(), captions[i - 1]);
  EXPECT_EQ(dialog.cmdSetup().text(), "S&etup...");
  EXPECT_TRUE(dialog.chkPrint(1).isChecked());
  for (int i = 2; i <= 4; ++i) EXPECT_FALSE(dialog.chkPrint(i).isChecked());
  // Unticking the last ticked box ticks it again.
  dialog.chkPrint(1).click();
  EXPECT_TRUE(dialog.chkPrint(1).isChecked());
  // With another one ticked it can go.
  dialog.chkPrint(3).click();
  dialog.chkPrint(1).click();
  EXPECT_FALSE(dialog.chkPrint(1).isChecked());
  EXPECT_TRUE(dialog.chkPrint(3).isChecked());
}

TEST_F(Printing, CancelPrintsAndStoresNothing) {
  OpenSmallSystem(3, 2);
  const std::string pdf = dir.File("cancelled.pdf");
  oxui::frmPrint& dialog = Dialog(pdf);
  dialog.chkPrint(2).click();
  dialog.cmdCancel().click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_FALSE(std::filesystem::exists(pdf));
  for (const char* key : ox::kPrintKeys) EXPECT_FALSE(Has(key)) << key;
  // Opened again, the box is back as stored.
  dialog.Load();
  EXPECT_TRUE(dialog.chkPrint(2).isChecked());
}

TEST_F(Printing, SetupCancelledChangesNothing) {
  OpenSmallSystem(3, 2);
  oxui::frmPrint& dialog = Dialog(dir.File("x.pdf"));
  int asked = 0;
  dialog.setupDialog = [&asked](QPrinter&) {
    ++asked;
    return false;
  };
  dialog.cmdSetup().click();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(Fake().messages.empty());
  EXPECT_EQ(dialog.Printer().outputFileName().toStdString(), dir.File("x.pdf"));
}

TEST_F(Printing, AllFourItemsMakeOneDocumentEachFromANewPageWithTheHeader) {
  OpenSmallSystem(5, 4);
  const std::string pdf = dir.File("all.pdf");
  oxui::frmPrint& dialog = Dialog(pdf);
  dialog.cmdOK().click();
  ASSERT_TRUE(Fake().messages.empty()) << Fake().messages[0].text;
  EXPECT_FALSE(dialog.isVisible());
  ASSERT_TRUE(std::filesystem::exists(pdf));
  EXPECT_EQ(PageCount(pdf), 4);
  const std::string all = PdfText(pdf);
  EXPECT_EQ(Count(all, oxtest::ProductAndVersion()), 4);
  EXPECT_EQ(Count(all, "File name: small\n"), 4);
  EXPECT_EQ(Count(all, "Printed on "), 4);
  // In the order System, Range, Table, Data, each on its own page.
  EXPECT_NE(PdfText(pdf, 1).find("Radiator"), std::string::npos);
  EXPECT_NE(PdfText(pdf, 2).find("Car speed [m/s]"), std::string::npos);
  EXPECT_NE(PdfText(pdf, 3).find("[m/s]"), std::string::npos);
  const std::string data = PdfText(pdf, 4);
  EXPECT_NE(data.find("Specific heat capacities:"), std::string::npos);
  EXPECT_NE(data.find("Water = 4.2 [kJ/kg.C]"), std::string::npos);
  EXPECT_NE(data.find("Environment:"), std::string::npos);
  // The choice is stored on OK.
  for (const char* key : ox::kPrintKeys) EXPECT_EQ(ox::GetSetting("Print", key, "?"), "1") << key;
}

// Printing to PDF asks for the file at every print, offering the document's name in the
// folder last printed to: a second document never writes over the first one's report,
// and a cancelled file dialog prints nothing.
TEST_F(Printing, EveryPrintToPdfAsksForItsFile) {
  OpenSmallSystem(3, 2, "first.csy");
  std::filesystem::create_directory(dir.File("reports"));
  const std::string first = dir.File("reports/first.pdf");
  oxui::frmPrint& dialog = Dialog(first);
  dialog.cmdOK().click();
  ASSERT_TRUE(Fake().messages.empty()) << Fake().messages[0].text;
  ASSERT_EQ(Fake().dialogCalls.size(), 1u);
  EXPECT_EQ(Fake().dialogCalls[0].title, "Print to File");
  EXPECT_EQ(Fake().dialogCalls[0].proposedName, "first.pdf");
  EXPECT_EQ(Fake().dialogCalls[0].startFolder, dir.path().string());
  const std::string firstReport = oxtest::ReadAll(first);
  ASSERT_FALSE(firstReport.empty());

  OpenSmallSystem(3, 2, "second.csy");
  dialog.Load();
  dialog.show();
  dialog.cmdOK().click();  // the file dialog cancelled
  EXPECT_TRUE(dialog.isVisible());
  ASSERT_EQ(Fake().dialogCalls.size(), 2u);
  EXPECT_EQ(Fake().dialogCalls[1].proposedName, "second.pdf");
  EXPECT_EQ(Fake().dialogCalls[1].startFolder, dir.File("reports"));
  Fake().fileAnswers.push_back(dir.File("reports/second.pdf"));
  dialog.cmdOK().click();
  EXPECT_EQ(Fake().dialogCalls.size(), 3u);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(oxtest::ReadAll(first), firstReport);
  EXPECT_NE(PdfText(dir.File("reports/second.pdf")).find("File name: second"), std::string::npos);
}

TEST_F(Printing, ChosenItemsOnlyAndTheChoiceStored) {
  OpenSmallSystem(3, 2);
  const std::string pdf = dir.File("two.pdf");
  oxui::frmPrint& dialog = Dialog(pdf);
  dialog.chkPrint(1).click();
  dialog.chkPrint(3).click();
  dialog.cmdOK().click();
  EXPECT_EQ(PageCount(pdf), 2);
  EXPECT_NE(PdfText(pdf, 1).find("Car speed [m/s]"), std::string::npos);
  EXPECT_NE(PdfText(pdf, 2).find("Specific heat capacities:"), std::string::npos);
  EXPECT_EQ(ox::GetSetting("Print", "System", "?"), "0");
  EXPECT_EQ(ox::GetSetting("Print", "Range", "?"), "1");
  EXPECT_EQ(ox::GetSetting("Print", "Table", "?"), "0");
  EXPECT_EQ(ox::GetSetting("Print", "Data", "?"), "1");
}

TEST_F(Printing, TableOfFiveByFourStepsPrintsSevenLinesOfSevenCells) {
  OpenSmallSystem(5, 4);
  const std::string pdf = dir.File("table.pdf");
  oxui::frmPrint& dialog = Dialog(pdf);
  for (int i : {1, 2, 4}) dialog.chkPrint(i).click();
  dialog.cmdOK().click();
  ASSERT_EQ(PageCount(pdf), 1);
  // The words below the header, by line; a cell starts at a multiple of 1000 twips
  // (50 points) from the first one.
  std::vector<Word> words = PdfWords(pdf, 1);
  // The table's corner cell, under the heading that names the channel too.
  const auto corner = std::find_if(words.rbegin(), words.rend(), [](const Word& w) { return w.text == "Coolant"; });
  ASSERT_NE(corner, words.rend());
  const auto rule = std::prev(corner.base());
  const double top = rule->top, base = rule->left;
  std::map<long, std::set<long>> lines;  // line top -> cell slots
  const auto number = std::find_if(words.begin(), words.end(), [](const Word& w) { return w.text == "Page"; });
  ASSERT_NE(number, words.end());  // "Page 1 of 1" in the bottom margin
  const double numberTop = number->top;
  for (const Word& w : words) {
    if (w.top < top - 1 || std::abs(w.top - numberTop) < 1) continue;
    lines[std::lround(w.top)].insert(static_cast<long>(std::floor((w.left - base + 1) / 50)));
  }
  ASSERT_EQ(lines.size(), 7u);
  for (const auto& [y, found] : lines) EXPECT_EQ(found, (std::set<long>{0, 1, 2, 3, 4, 5, 6})) << "line at " << y;
  // The table's own texts: the speeds line by line, the heats on the first.
  const std::string text = PdfText(pdf);
  EXPECT_EQ(Count(text, "[m/s]"), 6);
  EXPECT_EQ(Count(text, "[kW]"), 5);
}

// The Print dialog lists the channels with the current one ticked; every ticked channel
// prints its chart and its table, each from a new page.
TEST_F(Printing, DialogPrintsEveryTickedChannel) {
  OpenSmallSystem(3, 2);
  const std::string pdf = dir.File("channels.pdf");
  oxui::frmPrint& dialog = Dialog(pdf);
  for (int i : {1, 4}) dialog.chkPrint(i).click();  // Range and Table alone
  ASSERT_EQ(dialog.ChosenChannels().size(), 1u);
  EXPECT_EQ(dialog.ChosenChannels()[0].key, ox::Selection().ChannelKey(*ox::App().CurrentSystem));
  QTreeWidgetItem* radiator = dialog.ChannelTree().topLevelItem(0)->child(1);
  ASSERT_NE(radiator, nullptr);
  ASSERT_EQ(radiator->childCount(), 8);
  EXPECT_EQ(radiator->child(4)->text(0).toStdString(), "Face velocity (VAir)");
  radiator->child(4)->setCheckState(0, Qt::Checked);
  dialog.cmdOK().click();
  EXPECT_EQ(PageCount(pdf), 4);
  EXPECT_NE(PdfText(pdf, 1).find("Water Circuit \u00b7 Engine \u00b7 Coolant out [deg C]"), std::string::npos);
  EXPECT_NE(PdfText(pdf, 3).find("Water Circuit \u00b7 Radiator \u00b7 Face velocity [m/s]"), std::string::npos);
  EXPECT_NE(PdfText(pdf, 4).find("Page 4 of 4"), std::string::npos);
}

TEST_F(Printing, UntitledDocumentPrintsFileNameAlone) {
  OpenSmallSystem(3, 2);
  ox::App().CurrentFileName.clear();
  const std::string pdf = dir.File("untitled.pdf");
  oxui::frmPrint& dialog = Dialog(pdf);
  for (int i : {2, 3, 4}) dialog.chkPrint(i).click();
  dialog.cmdOK().click();
  const std::string text = PdfText(pdf);
  EXPECT_NE(text.find("\nFile name:\n"), std::string::npos) << text;
}

TEST_F(Printing, FailureIsReportedAndNothingIsStored) {
  OpenSmallSystem(3, 2);
  const std::string pdf = dir.File("no such folder/report.pdf");
  oxui::frmPrint& dialog = Dialog(pdf);
  dialog.chkPrint(4).click();
  dialog.cmdOK().click();
  ASSERT_EQ(Fake().messages.size(), 1u);
  const oxtest::ShownMessage& shown = Fake().messages[0];
  EXPECT_EQ(shown.icon, ox::MsgIcon::Exclamation);
  // A sentence naming the file, the number and the internal source on the last line.
  EXPECT_EQ(shown.text.rfind("Could not print to report.pdf: ", 0), 0u) << shown.text;
  EXPECT_NE(shown.text.find("no such folder"), std::string::npos) << shown.text;
  EXPECT_NE(shown.text.find(".\r\nDetails: error 75, MReport.PrintReport"), std::string::npos) << shown.text;
  EXPECT_EQ(shown.text.find("Description: "), std::string::npos) << shown.text;
  EXPECT_TRUE(dialog.isVisible());
  for (const char* key : ox::kPrintKeys) EXPECT_FALSE(Has(key)) << key;
  EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST_F(Printing, AFailedWriteLeavesTheEarlierFileAndNoTemporary) {
  const std::string target = dir.File("kept.pdf");
  oxtest::WriteAll(target, "earlier");
  EXPECT_THROW(oxui::WriteAtomically(
                   target,
                   [](const QString& temporary) {
                     QFile file(temporary);
                     ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                     file.write("half a report");
                     file.close();
                     ox::Raise(ox::err::FileIo, "test", "the printer ran out of paper");
                   },
                   "test"),
               ox::OxError);
  EXPECT_EQ(oxtest::ReadAll(target), "earlier");
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 2);  // the radiator matrix and the earlier file
}

// A 41 x 31 grid is too wide and too long for a page: the table goes on in pieces, each
// page under the page header, the channel's heading and the table's heading rows, with
// the heat rejections down its side; every value is printed once, every line above the
// page's bottom, and every page numbered.
TEST_F(Printing, WideLongTableSplitsOverPagesWithEveryCellOnce) {
  OpenSmallSystem(40, 30);
  oxui::ReportSources sources(*ox::App().CurrentSystem, ox::App().CurrentFileName);
  std::vector<oxui::PrintedText> log;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const std::string pdf = dir.File("long.pdf");
  printer.setOutputFileName(QString::fromStdString(pdf));
  oxui::PrintReport(printer, {false, false, true, false}, sources, &log);
  const int pages = PageCount(pdf);
  ASSERT_GE(pages, 4);
  const double bottom = printer.height() * 1440.0 / printer.logicalDpiY() - ox::kPrintBottomMargin;
  struct Page {
    double speedsAt = -1;            // the line of the "[m/s]" headings
    std::set<double> columns;        // their positions
    std::set<std::string> heats;     // the row headings
    std::vector<std::pair<double, double>> values;  // positions of the value cells
    int numbers = 0, headings = 0;
  };
  std::vector<Page> byPage(static_cast<std::size_t>(pages));
  for (const oxui::PrintedText& t : log) {
    ASSERT_LT(t.page, pages);
    Page& page = byPage[static_cast<std::size_t>(t.page)];
    if (t.text == ox::PageNumberText(t.page + 1, pages)) {
      ++page.numbers;
      continue;
    }
    EXPECT_LE(t.y + 175, bottom) << t.text;  // an 8 point line is about 180 twips high
    if (t.text == sources.Heading()) ++page.headings;
    if (t.text == "[m/s]") {
      page.speedsAt = t.y;
      page.columns.insert(t.x);
    }
  }
  for (const oxui::PrintedText& t : log) {
    Page& page = byPage[static_cast<std::size_t>(t.page)];
    if (page.speedsAt < 0 || t.y <= page.speedsAt + 1) continue;
    if (t.text.find("[kW]") != std::string::npos)
      page.heats.insert(t.text);
    else if (t.text.find("Page ") != 0)
      page.values.emplace_back(t.x, t.y);
  }
  std::set<std::string> heats;
  std::size_t values = 0, topColumns = 0;
  for (std::size_t p = 0; p < byPage.size(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    const Page& page = byPage[p];
    EXPECT_EQ(page.numbers, 1);
    EXPECT_EQ(page.headings, 1);
    ASSERT_GE(page.speedsAt, 0);
    // A full rectangle: every value under a speed heading and beside a heat heading.
    EXPECT_EQ(page.values.size(), page.heats.size() * page.columns.size());
    for (const auto& [x, y] : page.values) EXPECT_TRUE(page.columns.count(x)) << x;
    values += page.values.size();
    heats.insert(page.heats.begin(), page.heats.end());
    if (page.heats.count("75  [kW]")) topColumns += page.columns.size();
  }
  EXPECT_EQ(values, 41u * 31u);
  EXPECT_EQ(heats.size(), 31u);
  EXPECT_EQ(topColumns, 41u);  // each speed once along the top rows
}

// The printed table carries the Table view's marks: values without a solution (the
// 0 m/s column of a sweep down to standstill) struck through, and a note under the
// table saying what the marks mean; a table without marks prints neither.
TEST_F(Printing, TableMarksValuesWithoutASolution) {
  auto printTable = [&](const std::string& name) {
    oxui::ReportSources sources(*ox::App().CurrentSystem, ox::App().CurrentFileName);
    std::vector<oxui::PrintedText> log;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(dir.File(name)));
    oxui::PrintReport(printer, {false, false, true, false}, sources, &log);
    return log;
  };
  auto styled = [](const std::vector<oxui::PrintedText>& log, ox::CellStyle style) {
    std::vector<std::string> texts;
    for (const oxui::PrintedText& t : log)
      if (t.style == style) texts.push_back(t.text);
    return texts;
  };
  auto hasNote = [](const std::vector<oxui::PrintedText>& log) {
    return std::any_of(log.begin(), log.end(),
                       [](const oxui::PrintedText& t) { return t.text == ox::kStruckNote; });
  };

  // Its matrix files are the bundled samples.
  ox::Options().DataPath = std::string(OX_SOURCE_DIR) + "/data";
  window->FileOpen(std::string(OX_SOURCE_DIR) + "/tests/fixtures/robustness/speedmin0.csy");
  ox::Options().DataPath = dir.path().string();
  ASSERT_TRUE(ox::ResultsAvailable());
  ASSERT_TRUE(Fake().messages.empty()) << Fake().messages[0].text;
  const auto marked = printTable("marked.pdf");
  // A point without a solution keeps no value of its own: 0, struck through.
  EXPECT_EQ(styled(marked, ox::CellStyle::Struck), (std::vector<std::string>{"0.0", "0.0", "0.0"}));
  EXPECT_TRUE(styled(marked, ox::CellStyle::Italic).empty());
  EXPECT_TRUE(hasNote(marked));

  OpenSmallSystem(3, 2);
  const auto plain = printTable("plain.pdf");
  EXPECT_TRUE(styled(plain, ox::CellStyle::Struck).empty());
  EXPECT_TRUE(styled(plain, ox::CellStyle::Italic).empty());
  EXPECT_FALSE(hasNote(plain));
}

TEST_F(Printing, ExportsRoundTrip) {
  OpenSmallSystem(5, 4);
  // The system drawing: PNG at print resolution, SVG that parses, PDF.
  const QSizeF inches = oxui::SystemDrawingInches(*ox::App().CurrentSystem);
  oxui::ExportTo(oxui::ExportKind::SystemPng, dir.File("system.png"));
  QImage png(QString::fromStdString(dir.File("system.png")));
  EXPECT_EQ(png.width(), std::lround(inches.width() * oxui::kExportDpi));
  EXPECT_EQ(png.height(), std::lround(inches.height() * oxui::kExportDpi));
  EXPECT_NEAR(png.dotsPerMeterX() * 0.0254, oxui::kExportDpi, 1);
  oxui::ExportTo(oxui::ExportKind::SystemSvg, dir.File("system.svg"));
  EXPECT_TRUE(QSvgRenderer(QString::fromStdString(dir.File("system.svg"))).isValid());
  EXPECT_NE(oxtest::ReadAll(dir.File("system.svg")).find("Radiator"), std::string::npos);
  oxui::ExportTo(oxui::ExportKind::SystemPdf, dir.File("system.pdf"));
  EXPECT_EQ(PageCount(dir.File("system.pdf")), 1);
  EXPECT_NE(PdfText(dir.File("system.pdf")).find("Radiator"), std::string::npos);

  // The chart.
  oxui::ExportTo(oxui::ExportKind::RangePng, dir.File("range.png"));
  QImage chart(QString::fromStdString(dir.File("range.png")));
  EXPECT_EQ(chart.width(), std::lround(oxui::kChartWidthInches * oxui::kExportDpi));
  EXPECT_EQ(chart.height(), std::lround(oxui::kChartHeightInches * oxui::kExportDpi));
  oxui::ExportTo(oxui::ExportKind::RangeSvg, dir.File("range.svg"));
  EXPECT_TRUE(QSvgRenderer(QString::fromStdString(dir.File("range.svg"))).isValid());
  oxui::ExportTo(oxui::ExportKind::RangePdf, dir.File("range.pdf"));
  EXPECT_NE(PdfText(dir.File("range.pdf")).find("Car speed"), std::string::npos);

  // The report: the four items.
  oxui::ExportTo(oxui::ExportKind::ReportPdf, dir.File("report.pdf"));
  EXPECT_EQ(PageCount(dir.File("report.pdf")), 4);
  EXPECT_TRUE(Fake().messages.empty());
}

TEST_F(Printing, TableCsvHoldsTheTableWithADecimalPoint) {
  ox::DecimalSeparator() = ',';
  OpenSmallSystem(5, 4);
  Fake().fileAnswers.push_back(dir.File("table"));  // typed without extension
  window->findChild<QAction*>("mnuFExportTableCsv")->trigger();
  ASSERT_TRUE(Fake().messages.empty()) << Fake().messages[0].text;
  ASSERT_EQ(Fake().dialogCalls.size(), 1u);
  EXPECT_EQ(Fake().dialogCalls[0].proposedName, "small-table.csv");
  const std::string csv = oxtest::ReadAll(dir.File("table.csv"));
  // Parsed back, it is the table as the view shows it, with points for commas.
  std::vector<std::vector<std::string>> cells;
  std::istringstream records(csv);
  for (std::string record; std::getline(records, record);) {
    ASSERT_FALSE(record.empty());
    ASSERT_EQ(record.back(), '\r');
    record.pop_back();
    std::vector<std::string> row;
    std::stringstream fields(record);
    for (std::string field; std::getline(fields, field, ',');) row.push_back(field);
    if (record.back() == ',') row.emplace_back();
    cells.push_back(row);
  }
  const oxui::OutputGrid& grid = window->Table();
  ASSERT_EQ(static_cast<int>(cells.size()), grid.rowCount());
  for (int r = 0; r < grid.rowCount(); ++r) {
    ASSERT_EQ(static_cast<int>(cells[static_cast<std::size_t>(r)].size()), grid.columnCount()) << r;
    for (int c = 0; c < grid.columnCount(); ++c) {
      std::string shown = grid.Text(r, c).toStdString();
      std::replace(shown.begin(), shown.end(), ',', '.');
      EXPECT_EQ(cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)], shown) << r << "," << c;
    }
  }
  EXPECT_NE(csv.find(".0"), std::string::npos);
}

TEST_F(Printing, ExportFailureIsReported) {
  OpenSmallSystem(3, 2);
  Fake().fileAnswers.push_back(dir.File("missing/system.svg"));
  window->findChild<QAction*>("mnuFExportSystemSvg")->trigger();
  ASSERT_EQ(Fake().messages.size(), 1u);
  const std::string text = Fake().messages[0].text;
  EXPECT_EQ(text.rfind("Could not export system.svg: ", 0), 0u) << text;
  EXPECT_NE(text.find("\r\nDetails: error 75, "), std::string::npos) << text;
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
}

TEST_F(Printing, PrintMenuOpensTheDialogModally) {
  OpenSmallSystem(3, 2);
  // The modal dialog is answered with Cancel as soon as it shows.
  oxtest::ModalWatch watch([](QWidget* modal) {
    if (auto* dialog = qobject_cast<oxui::frmPrint*>(modal)) dialog->cmdCancel().click();
  });
  window->ToolbarClick("print");
  EXPECT_EQ(watch.Answered(), 1);
  EXPECT_FALSE(window->PrintDialog().isVisible());
  EXPECT_TRUE(Fake().messages.empty());
}

TEST_F(Printing, PreviewShowsThePagesPrintingWouldMake) {
  OpenSmallSystem(3, 2);
  ox::SaveSetting("Print", "Range", "0");
  int pages = -1;
  oxtest::ModalWatch watch([&pages](QWidget* modal) {
    auto* preview = modal->findChild<QPrintPreviewWidget*>();
    if (preview) pages = preview->pageCount();
    modal->close();
  });
  Menu("mnuFPrintPreview")->trigger();
  EXPECT_EQ(pages, 3);  // the stored choice: System, Table and Data
  EXPECT_TRUE(Fake().messages.empty());
}

#ifdef OX_UI_PATH
class HeadlessReport : public oxtest::DataFolderTest {};

TEST_F(HeadlessReport, WritesTheFourItemReportOfTheRaceCar) {
  const std::string pdf = dir.File("race car.pdf");
  const ProgramRun run = RunProgram(OX_UI_PATH, {"--report", QString::fromStdString(pdf), OX_SOURCE_DIR "/examples/race-car.csy"});
  ASSERT_EQ(run.status, 0) << run.err;
  const int pages = PageCount(pdf);
  EXPECT_GE(pages, 4);
  const std::string text = PdfText(pdf);
  // Every page under the page header and numbered, a data listing that goes on to a
  // further page included.
  EXPECT_EQ(Count(text, oxtest::ProductAndVersion()), pages);
  EXPECT_EQ(Count(text, "File name: race-car\n"), pages);
  for (int p = 1; p <= pages; ++p)
    EXPECT_NE(PdfText(pdf, p).find(ox::PageNumberText(p, pages)), std::string::npos) << p;
  EXPECT_NE(text.find("Race car on a warm day"), std::string::npos);
  EXPECT_NE(text.find("Specific heat capacities:"), std::string::npos);
  // Nothing else is left in the folder.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 2);  // the radiator matrix and the report
}

TEST_F(HeadlessReport, FailuresExitWithTheReasonAndLeaveNoFile) {
  const std::string pdf = dir.File("out.pdf");
  struct Case {
    QStringList args;
    const char* reason;
  } cases[] = {
      {{"--report", QString::fromStdString(pdf), QString::fromStdString(dir.File("none.csy"))}, "no such file"},
      {{"--report", QString::fromStdString(dir.File("no folder/out.pdf")), OX_SOURCE_DIR "/examples/race-car.csy"},
       "out.pdf: the folder "},
      {{"--report", QString::fromStdString(pdf)}, "Usage:"},
      // The calculation's own reason, named once.
      {{"--report", QString::fromStdString(pdf), OX_SOURCE_DIR "/tests/fixtures/robustness/race-car-1001.csy"},
       "could not be calculated. The number of steps in the speed range must not be greater than 1000.\n"
       "Details: error 5, CCoolingSystem.Refresh\n"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunProgram(OX_UI_PATH, c.args);
    EXPECT_EQ(run.status, 1) << c.reason;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(pdf));
  }
  // A file that is no cooling system leaves an earlier report as it was.
  oxtest::WriteAll(pdf, "earlier");
  oxtest::WriteAll(dir.File("broken.csy"), "this is not a cooling system");
  const ProgramRun run = RunProgram(OX_UI_PATH, {"--report", QString::fromStdString(pdf), QString::fromStdString(dir.File("broken.csy"))});
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(run.err.empty());
  EXPECT_EQ(oxtest::ReadAll(pdf), "earlier");
}

// A report carries several channels, each from a new page with its chart and table:
// without --channel each circuit's first heat source's coolant outlet and the channel
// selected in the file; with it, the channels named. One that names nothing is refused
// (exit 2) with its name and the channels there are, and nothing is written.
TEST_F(HeadlessReport, ChannelsByDefaultByNameAndRefused) {
  const QString race = OX_SOURCE_DIR "/examples/race-car.csy";
  const std::string pdf = dir.File("channels.pdf");
  auto headings = [&](const std::string& text, const std::string& heading) { return Count(text, heading + "\n"); };
  const std::string water = "Water Circuit \u00b7 Engine \u00b7 Coolant out [deg C]";
  const std::string oil = "Oil Circuit \u00b7 Engine \u00b7 Coolant out [deg C]";
  ProgramRun run = RunProgram(OX_UI_PATH, {"--report", QString::fromStdString(pdf), race});
  ASSERT_EQ(run.status, 0) << run.err;
  std::string text = PdfText(pdf);
  EXPECT_EQ(headings(text, water), 2) << text;  // over the chart and over the table
  EXPECT_EQ(headings(text, oil), 2);
  EXPECT_EQ(PageCount(pdf), 1 + 2 * 2 + 2);  // system, two channels, the listing's two pages

  const std::string air = "Water Circuit \u00b7 Left Radiator \u00b7 Air out [deg C]";
  const std::string fluid = "Oil Circuit \u00b7 Intercooler \u00b7 Fluid out [deg C]";
  run = RunProgram(OX_UI_PATH, {"--report", QString::fromStdString(pdf), race, "--channel",
                                "Water Circuit/Left Radiator/TOutAir", "--channel=Oil Circuit/Intercooler/TOutSecondary"});
  ASSERT_EQ(run.status, 0) << run.err;
  text = PdfText(pdf);
  EXPECT_EQ(headings(text, air), 2);
  EXPECT_EQ(headings(text, fluid), 2);
  EXPECT_EQ(headings(text, water), 0);
  EXPECT_LT(text.find(air), text.find(fluid));  // in the order given

  std::filesystem::remove(pdf);
  run = RunProgram(OX_UI_PATH, {"--report", QString::fromStdString(pdf), race, "--channel",
                                "Water Circuit/Left Radiator/TOutAir", "--channel", "Water Circuit/Radiator/TOutAir"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("--channel \"Water Circuit/Radiator/TOutAir\" names no channel of"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("\n  Oil Circuit/Intercooler/TOutSecondary\n"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(pdf));
  run = RunProgram(OX_UI_PATH, {"--report", QString::fromStdString(pdf), race, "--channel"});
  EXPECT_EQ(run.status, 2);
  EXPECT_FALSE(std::filesystem::exists(pdf));
}

// The report's target is what the name leads to: a link's file is written and the link
// stays, a pipe gets the report, a device that is full or a folder is an error that names
// the reason; nothing is ever replaced.
TEST_F(HeadlessReport, TargetsThatAreNotPlainFilesAreWrittenThroughOrRefused) {
  namespace fs = std::filesystem;
  const QString race = OX_SOURCE_DIR "/examples/race-car.csy";
  const std::string earlier = dir.File("earlier.pdf");
  oxtest::WriteAll(earlier, "earlier");
  const std::string link = dir.File("link.pdf");
  fs::create_symlink("earlier.pdf", link);
  ProgramRun run = RunProgram(OX_UI_PATH, {"--report", QString::fromStdString(link), race});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(oxtest::ReadAll(earlier).rfind("%PDF", 0), 0u);

  const std::string fifo = dir.File("pipe.pdf");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto reader = std::async(std::launch::async, [&] { return oxtest::ReadAll(fifo); });
  run = RunProgram(OX_UI_PATH, {"--report", QString::fromStdString(fifo), race});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(reader.get().rfind("%PDF", 0), 0u);
  EXPECT_EQ(fs::symlink_status(fifo).type(), fs::file_type::fifo);

  const std::string full = dir.File("full.pdf");
  fs::create_symlink("/dev/full", full);
  const std::string folder = dir.File("folder.pdf");
  fs::create_directory(folder);
  const std::string before = oxtest::ReadAll(earlier);
  struct Case {
    std::string target;
    QString file;
    std::string reason;
  } cases[] = {
      // A sentence naming the target and the reason; the details on the next line.
      {full, race, " to " + full + ": No space left on device.\nDetails: error 75, "},
      {folder, race, " to " + folder + ": it is a folder, not a file.\nDetails: error 75, "},
      {link, OX_SOURCE_DIR "/tests/fixtures/refusals/no-elements.csy",
       "neither the water circuit nor the oil circuit holds an element, so there is nothing to calculate or print. "
       "Add heat sources and heat exchangers in System Properties"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    run = RunProgram(OX_UI_PATH, {"--report", QString::fromStdString(c.target), c.file});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
  }
  EXPECT_TRUE(fs::is_symlink(full));
  EXPECT_EQ(fs::status("/dev/full").type(), fs::file_type::character);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_EQ(oxtest::ReadAll(earlier), before);
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();

  // --help onto a full disk is a failure too.
  run = RunProgram(OX_UI_PATH, {"--help"}, "/dev/full");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("oxtavel: cannot write to standard output: No space left on device"), std::string::npos)
      << run.err;
}

// The report onto a file system with too little room for it: an error with the reason, and
// the earlier report as it was.
TEST_F(HeadlessReport, AFullDiskIsAnErrorAndKeepsTheEarlierReport) {
  oxtest::SmallTmpfs disk("100k");
  if (!disk.Mounted()) GTEST_SKIP() << "a small tmpfs cannot be mounted here (needs root)";
  const std::string out = disk.File("out.pdf");
  oxtest::WriteAll(out, std::string(10000, 'e'));
  const ProgramRun run =
      RunProgram(OX_UI_PATH, {"--report", QString::fromStdString(out), OX_SOURCE_DIR "/examples/race-car.csy"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(" to " + out + ": No space left on device."), std::string::npos) << run.err;
  EXPECT_EQ(oxtest::ReadAll(out), std::string(10000, 'e'));
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(disk.path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

// A file whose 500 elements name a missing matrix file: each message once on stderr, then
// how often it came and the beeps as a count, as the command-line tool prints them.
TEST_F(HeadlessReport, RepeatedMessagesArePrintedOnceWithTheirCount) {
  const std::string pdf = dir.File("flood.pdf");
  const ProgramRun run = RunProgram(
      OX_UI_PATH, {"--report", QString::fromStdString(pdf), OX_SOURCE_DIR "/tests/fixtures/robustness/dialog-flood-500.csy"});
  EXPECT_EQ(run.status, 0) << run.err.substr(0, 2000);
  EXPECT_EQ(Count(run.err, "Error was "), 1) << run.err.substr(0, 2000);
  EXPECT_NE(run.err.find("(501 times: Error loading "), std::string::npos) << run.err.substr(0, 2000);
  EXPECT_NE(run.err.find(" beeps)\n"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(pdf));
}

// --help prints the usage without starting the program; an unknown option is refused
// with the usage, also without a display.
TEST_F(HeadlessReport, HelpAndUnknownOptions) {
  const ProgramRun help = RunProgram(OX_UI_PATH, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("oxtavel --report OUT.pdf FILE.csy"), std::string::npos) << help.out;
  const ProgramRun unknown = RunProgram(OX_UI_PATH, {"--frobnicate"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("oxtavel: unknown option --frobnicate\nUsage:"), std::string::npos) << unknown.err;
}
#endif

}  // namespace
