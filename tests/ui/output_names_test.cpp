// Every output of a channel says what it shows: circuit, element and channel in plain
// words with its unit, in the chart, the Table, the hover text, the copied table, the
// exports, the printed pages and the status bar.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QUndoStack>
#include <QClipboard>
#include <QPrinter>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/channel_selection.h"
#include "cli/results_export.h"
#include "support/fake_platform.h"
#include "ui/export_menu.h"
#include "ui/frm_main.h"
#include "ui/frm_select_channels.h"
#include "ui/output.h"
#include "ui/output_grid.h"
#include "ui/range_chart.h"
#include "ui/report.h"
#include "ui_fixtures.h"

namespace {

using oxtest::Fake;

class OutputNames : public oxtest::MainWindowTest {
 protected:
  // Opens the small system and shows the radiator's channel of the given key.
  void Show(const std::string& key) {
    window->FileOpen(SaveSmallSystem("car.csy"));
    ASSERT_TRUE(ox::ResultsAvailable());
    ox::Selection().SetCircuitIndex(1);
    ox::Selection().SetElementIndex(2);
    ox::Selection().SetChannelKey(key);
    oxui::RefreshOutput(*window);
    window->NoteSelection();  // as Select Channel does after showing another channel
  }
};

TEST_F(OutputNames, EveryOutputNamesCircuitElementAndChannel) {
  Show("TOutAir");
  const std::string title = "Water Circuit \u00b7 Radiator \u00b7 Air out";
  const std::string heading = title + " [deg C]";

  EXPECT_EQ(window->Chart().Header().toStdString(), heading);
  EXPECT_EQ(window->Table().Text(0, 0).toStdString(), title);
  EXPECT_EQ(window->Table().AsTabText().toStdString().rfind(title + "\t", 0), 0u);

  window->ToggleViews(ox::kViewRange);
  EXPECT_EQ(window->StatusText().toStdString(), heading);
  window->ToggleViews(ox::kViewTable);
  EXPECT_EQ(window->StatusText().toStdString(), heading);
  window->ToggleViews(ox::kViewSystem);
  EXPECT_EQ(window->StatusText().toStdString().find("Radiator"), std::string::npos);

  oxui::RangeChart& chart = window->Chart();
  chart.resize(700, 500);
  chart.replot();
  const QPoint middle(static_cast<int>(chart.xAxis->coordToPixel(chart.xAxis->range().center())),
                      static_cast<int>(chart.yAxis->coordToPixel(chart.yAxis->range().center())));
  const std::string tip = chart.ToolTipAt(middle).toStdString();
  EXPECT_NE(tip.find("\n" + title + ": "), std::string::npos) << tip;
  EXPECT_NE(tip.find(" deg C"), std::string::npos) << tip;

  oxui::ReportSources sources(*ox::App().CurrentSystem, ox::App().CurrentFileName);
  EXPECT_EQ(sources.Heading(), heading);
  std::vector<oxui::PrintedText> log;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(dir.File("table.pdf")));
  oxui::PrintReport(printer, {false, false, true, false}, sources, &log);
  bool printedHeading = false;
  for (const oxui::PrintedText& t : log) printedHeading = printedHeading || t.text == heading;
  EXPECT_TRUE(printedHeading);

  oxui::ExportTo(oxui::ExportKind::TableCsv, dir.File("table.csv"));
  EXPECT_EQ(oxtest::ReadAll(dir.File("table.csv")).rfind(title + ",", 0), 0u);
  oxui::ExportTo(oxui::ExportKind::RangeSvg, dir.File("chart.svg"));
  EXPECT_NE(oxtest::ReadAll(dir.File("chart.svg")).find(heading), std::string::npos);
  ox::Selection().Clear();
}

// File > Export > Results writes what "oxtavel-cli solve --csv" and "--json" write.
TEST_F(OutputNames, ResultsExportAsCsvAndJson) {
  Show("TOutAir");
  oxui::ExportTo(oxui::ExportKind::ResultsCsv, dir.File("results.csv"));
  const std::string csv = oxtest::ReadAll(dir.File("results.csv"));
  EXPECT_EQ(csv, ox::cli::ResultsCsv(*ox::App().CurrentSystem));
  EXPECT_EQ(csv.rfind(std::string(ox::cli::kResultsCsvHeader) + "\n", 0), 0u);
  // 4 speeds x 3 heats: the engine's channel and the radiator's eight.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + 12 * 9);
  EXPECT_NE(csv.find("\nWater Circuit,Radiator,TOutAir,Air out,deg C,45.0,75.0,"), std::string::npos);

  oxui::ExportTo(oxui::ExportKind::ResultsJson, dir.File("results.json"));
  const std::string json = oxtest::ReadAll(dir.File("results.json"));
  EXPECT_NE(json.find("\"display_name\": \"Air out\""), std::string::npos);
  EXPECT_NE(json.find("\"air_speeds\": ["), std::string::npos);
  EXPECT_NE(json.find("\"valid\": true"), std::string::npos);
  ox::Selection().Clear();
}

// Ctrl+C copies the Table as it shows; the right-click command copies every digit.
TEST_F(OutputNames, CopyWithFullPrecisionKeepsEveryDigit) {
  Show("VRatio");
  const oxui::RangeInputs in = oxui::SelectedRange(*ox::App().CurrentSystem);
  window->CopyTableFullPrecision();
  const std::string text = QApplication::clipboard()->text().toStdString();
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "Water Circuit \u00b7 Radiator \u00b7 Velocity ratio [%]");
  std::getline(lines, line);
  EXPECT_EQ(line, "Heat rejection [kW] \\ Car speed [m/s]\t22.5\t30.0\t37.5\t45.0");
  std::getline(lines, line);  // the maximum heat first
  std::vector<std::string> cells;
  std::istringstream row(line);
  for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
  ASSERT_EQ(cells.size(), 5u);
  EXPECT_EQ(cells[0], "75.0");
  EXPECT_EQ(std::stod(cells[4]), in.Value(3, 2));  // read back bit-exact
  EXPECT_GT(cells[4].size(), 6u) << cells[4];      // more than the Table's one decimal
  ox::Selection().Clear();
}

// Fit Range to Results: the shown channel's Min, Max and a round step around its
// results, one step of the undo history; the Select Channel button fills its boxes the
// same way.
TEST_F(OutputNames, FitRangeToResultsIsOneUndoableChange) {
  Show("TOutAir");
  const oxui::RangeInputs before = oxui::SelectedRange(*ox::App().CurrentSystem);
  EXPECT_EQ(before.channel->Min, 80);  // the default range, far from a 25 deg C day's air
  double low = 1e300, high = -1e300;
  for (int i = 0; i <= before.speedSteps; ++i)
    for (int j = 0; j <= before.heatSteps; ++j) {
      low = std::min(low, before.Value(i, j));
      high = std::max(high, before.Value(i, j));
    }
  QAction* fit = window->MenuItem("mnuVFitRange");
  ASSERT_NE(fit, nullptr);
  ASSERT_TRUE(fit->isEnabled());
  fit->trigger();
  const ox::CChannel channel = *oxui::SelectedRange(*ox::App().CurrentSystem).channel;  // a copy: undo replaces the document
  EXPECT_LE(channel.Min, low);
  EXPECT_GE(channel.Max, high);
  const double bands = (channel.Max - channel.Min) / channel.ContourStep;
  EXPECT_GE(bands, 5);
  EXPECT_LE(bands, 12);
  EXPECT_NEAR(bands, std::round(bands), 1e-9);
  EXPECT_EQ(window->History().count(), 1);
  EXPECT_EQ(window->History().undoText().toStdString(), oxui::kFitRangeStep);
  EXPECT_TRUE(window->IsModified());
  // Fitting again changes nothing: a beep, no further step.
  fit->trigger();
  EXPECT_EQ(window->History().count(), 1);
  EXPECT_EQ(Fake().beeps, 1);
  window->History().undo();
  EXPECT_EQ(oxui::SelectedRange(*ox::App().CurrentSystem).channel->Min, 80);
  EXPECT_FALSE(window->IsModified());

  oxui::frmSelectChannels& dialog = window->SelectChannels();
  dialog.Prepare();  // as the menu opens it, without the modal loop
  dialog.show();
  dialog.FitButton().click();
  EXPECT_EQ(dialog.MinBox().text().toDouble(), channel.Min);
  EXPECT_EQ(dialog.MaxBox().text().toDouble(), channel.Max);
  EXPECT_EQ(dialog.StepBox().text().toDouble(), channel.ContourStep);
  dialog.close();
  ox::Selection().Clear();
}

}  // namespace
