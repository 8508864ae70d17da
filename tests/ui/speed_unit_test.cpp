// "Show air speed in km/h": the chart, the Table, the hover text, the System view and the
// printed pages show the car's speed in km/h; the exports keep m/s. Changing the option
// redraws the views that are open.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QPrinter>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/channel_selection.h"
#include "cli/results_export.h"
#include "numerics/platform.h"
#include "support/fake_platform.h"
#include "support/recording_surface.h"
#include "ui/export_menu.h"
#include "ui/frm_main.h"
#include "ui/frm_options.h"
#include "ui/output.h"
#include "ui/output_grid.h"
#include "ui/range_chart.h"
#include "ui/report.h"
#include "ui_fixtures.h"

namespace {

// What each output says about the speed, in one unit or the other.
struct SpeedTexts {
  std::string tableHeading, tableUnit, axisTitle, tipStart, drawnLabel;
};

class SpeedUnit : public oxtest::MainWindowTest {
 protected:
  void ShowRadiatorAirOut() {
    window->FileOpen(SaveSmallSystem("car.csy"));
    ASSERT_TRUE(ox::ResultsAvailable());
    ox::Selection().SetCircuitIndex(1);
    ox::Selection().SetElementIndex(2);
    ox::Selection().SetChannelKey("TOutAir");
    oxui::RefreshOutput(*window);
  }
  // The option as the user sets it: ticked or not in the Options window, then OK.
  void ChooseKmh(bool kmh) {
    oxui::frmOptions options(window.get());
    options.findChild<QCheckBox*>("chkSpeedInKmh")->setChecked(kmh);
    options.findChild<QAbstractButton*>("cmdOK")->click();
    ASSERT_EQ(options.result(), QDialog::Accepted);
  }
  SpeedTexts Shown() {
    SpeedTexts t;
    // The top speed of the small system, 45 m/s, in the last column.
    t.tableHeading = window->Table().Text(0, 4).toStdString();
    t.tableUnit = window->Table().Text(1, 4).toStdString();
    oxui::RangeChart& chart = window->Chart();
    t.axisTitle = chart.XTitle().toStdString();
    chart.resize(700, 500);
    chart.replot();
    // Just inside the corner of the top speed and the full heat.
    const std::vector<double>& x = chart.Data().x;
    const std::vector<double>& y = chart.Data().y;
    const QPoint at(static_cast<int>(chart.xAxis->coordToPixel(x.back() - 0.2 * (x[1] - x[0]))),
                    static_cast<int>(chart.yAxis->coordToPixel(y.back() - 0.2 * (y[1] - y[0]))));
    const std::string tip = chart.ToolTipAt(at).toStdString();
    t.tipStart = tip.substr(0, tip.find('\n'));
    oxtest::RecordingSurface surface(true, 20000, 12000);
    ox::App().CurrentSystem->Draw(surface);
    for (const std::string& text : surface.Printed())
      if (text.rfind("45.0 ", 0) == 0 || text.rfind("162.0 ", 0) == 0) t.drawnLabel = text;
    return t;
  }
};

TEST_F(SpeedUnit, ViewsFollowTheOptionAndExportsKeepMetresPerSecond) {
  ShowRadiatorAirOut();
  const std::string csv = ox::cli::ResultsCsv(*ox::App().CurrentSystem);
  oxui::ExportTo(oxui::ExportKind::TableCsv, dir.File("before.csv"));

  const SpeedTexts ms = Shown();
  EXPECT_EQ(ms.tableHeading, "45.0");  // 22.5 to 45 in steps of 7.5
  EXPECT_EQ(ms.tableUnit, "[m/s]");
  EXPECT_EQ(ms.axisTitle, "Car speed [m/s]");
  EXPECT_EQ(ms.tipStart, "Car speed: 45.0 m/s");
  EXPECT_EQ(ms.drawnLabel, "45.0 m/s");

  ChooseKmh(true);
  EXPECT_TRUE(ox::Options().SpeedInKmh);
  // The views were redrawn by OK alone.
  const SpeedTexts kmh = Shown();
  EXPECT_EQ(kmh.tableHeading, "162");  // 81 to 162 in steps of 27
  EXPECT_EQ(window->Table().Text(0, 1).toStdString(), "81");  // half the top speed
  EXPECT_EQ(kmh.tableUnit, "[km/h]");
  EXPECT_EQ(kmh.axisTitle, "Car speed [km/h]");
  EXPECT_EQ(kmh.tipStart, "Car speed: 162.0 km/h");
  EXPECT_EQ(kmh.drawnLabel, "162.0 km/h");

  // The printed table as on screen.
  oxui::ReportSources sources(*ox::App().CurrentSystem, ox::App().CurrentFileName);
  std::vector<oxui::PrintedText> log;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(dir.File("table.pdf")));
  oxui::PrintReport(printer, {false, false, true, false}, sources, &log);
  bool printedKmh = false, printedMs = false;
  for (const oxui::PrintedText& t : log) {
    printedKmh = printedKmh || t.text == "[km/h]";
    printedMs = printedMs || t.text == "[m/s]";
  }
  EXPECT_TRUE(printedKmh);
  EXPECT_FALSE(printedMs);

  // The exports as they were.
  EXPECT_EQ(ox::cli::ResultsCsv(*ox::App().CurrentSystem), csv);
  oxui::ExportTo(oxui::ExportKind::TableCsv, dir.File("after.csv"));
  EXPECT_EQ(oxtest::ReadAll(dir.File("after.csv")), oxtest::ReadAll(dir.File("before.csv")));

  ChooseKmh(false);
  const SpeedTexts back = Shown();
  EXPECT_EQ(back.tableUnit, "[m/s]");
  EXPECT_EQ(back.drawnLabel, "45.0 m/s");
  ox::Selection().Clear();
}

}  // namespace
