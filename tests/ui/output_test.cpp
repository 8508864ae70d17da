// What the Table and the Range chart show for a channel's grid, and the two messages of
// RefreshOutput.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <string>
#include <vector>

#include "app/channel_selection.h"
#include "numerics/platform.h"
#include "model/channel.h"
#include "model/cooling_system.h"
#include "model/engine_circuit.h"
#include "model/range_flags.h"
#include "support/fake_platform.h"
#include "ui/output.h"
#include "ui/output_grid.h"
#include "ui/range_chart.h"
#include "ui_fixtures.h"

namespace {

// A grid with value 10 i + j at speed step i, heat step j.
ox::RangeGrid Ramp(int speedSteps, int heatSteps) {
  ox::RangeGrid g(static_cast<std::size_t>(speedSteps + 1), std::vector<double>(static_cast<std::size_t>(heatSteps + 1)));
  for (int i = 0; i <= speedSteps; ++i)
    for (int j = 0; j <= heatSteps; ++j) g[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = 10 * i + j;
  return g;
}

class RangeOutput : public testing::Test {
 protected:
  oxui::RangeInputs Inputs(const ox::RangeGrid& grid, int speedSteps, int heatSteps) {
    channel.LongName = "TOutPrimary";
    channel.Units = "deg C";
    channel.Min = 0;
    channel.Max = 10;
    channel.ContourStep = 3;
    oxui::RangeInputs in;
    in.values = &grid;
    in.speedMin = 20;
    in.speedMax = 40;
    in.speedSteps = speedSteps;
    in.heatMin = 30;
    in.heatMax = 50;
    in.heatSteps = heatSteps;
    in.channel = &channel;
    return in;
  }
  ox::CChannel channel;
};

TEST_F(RangeOutput, TableHasSpeedAcrossAndHeatFallingFromTheTop) {
  const ox::RangeGrid grid = Ramp(2, 2);
  const oxui::TableContent t = oxui::TableFill(Inputs(grid, 2, 2));
  EXPECT_EQ(t.cols, 4);
  EXPECT_EQ(t.rows, 5);
  EXPECT_EQ(t.fixedRows, 2);
  EXPECT_EQ(t.fixedCols, 1);
  EXPECT_EQ(t.widthTwips, (std::vector<double>{1000, 800, 800, 800}));
  EXPECT_EQ(t.At(0, 0), "TOutPrimary");
  EXPECT_EQ(t.At(1, 0), " [deg C] ");
  EXPECT_EQ(t.At(0, 1), "20");
  EXPECT_EQ(t.At(0, 3), "40");
  EXPECT_EQ(t.At(1, 2), "[m/s]");
  EXPECT_EQ(t.At(2, 0), "50  [kW]");  // maximum heat at the top
  EXPECT_EQ(t.At(4, 0), "30  [kW]");  // minimum at the bottom
  EXPECT_EQ(t.At(2, 1), "2.0");       // speed step 0, heat step 2
  EXPECT_EQ(t.At(4, 1), "0.0");
  EXPECT_EQ(t.At(2, 3), "22.0");
  EXPECT_EQ(t.At(4, 3), "20.0");
}

TEST_F(RangeOutput, ZeroSpeedStepsGiveOneValueColumnAtTheMaximumSpeed) {
  const ox::RangeGrid grid = Ramp(0, 1);
  const oxui::TableContent t = oxui::TableFill(Inputs(grid, 0, 1));
  EXPECT_EQ(t.cols, 2);
  EXPECT_EQ(t.At(0, 1), "40");
  EXPECT_EQ(t.At(2, 1), "1.0");
  EXPECT_EQ(t.At(3, 1), "0.0");
}

TEST_F(RangeOutput, AZeroHeatLabelShowsOnlyTheUnit) {
  const ox::RangeGrid grid = Ramp(1, 1);
  oxui::RangeInputs in = Inputs(grid, 1, 1);
  in.heatMin = 0;
  in.heatMax = 12.5f;
  const oxui::TableContent t = oxui::TableFill(in);
  EXPECT_EQ(t.At(2, 0), "12.5  [kW]");  // not rounded where the axis is not in whole steps
  EXPECT_EQ(t.At(3, 0), "  [kW]");
}

TEST_F(RangeOutput, AGridSmallerThanItsStepCountsFails) {
  const ox::RangeGrid grid = Ramp(1, 1);
  EXPECT_THROW(oxui::TableFill(Inputs(grid, 2, 1)), ox::OxError);
}

TEST_F(RangeOutput, TableWidgetShowsTheCellsAndCopiesThemAsTabSeparatedText) {
  const ox::RangeGrid grid = Ramp(1, 1);
  oxui::OutputGrid table;
  table.resize(500, 300);
  oxui::FillTable(table, Inputs(grid, 1, 1));
  EXPECT_EQ(table.rowCount(), 4);
  EXPECT_EQ(table.columnCount(), 3);
  EXPECT_EQ(table.Text(0, 0), "TOutPrimary");
  EXPECT_EQ(table.Text(3, 2), "10.0");
  EXPECT_GE(table.columnWidth(1), 800 * table.logicalDpiX() / 1440 - 1);
  QApplication::clipboard()->clear();
  table.show();
  QTest::keyClick(&table, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
            "TOutPrimary\t20\t40\n"
            "[deg C]\t[m/s]\t[m/s]\n"
            "50  [kW]\t1.0\t11.0\n"
            "30  [kW]\t0.0\t10.0\n");
}

// Marked points: the values stay as stored (and are copied as such); the clamped cell in
// italics on a warning colour, the failed one greyed and struck through, each with its
// reason; the chart hatches and blanks the same points, with legend entries. Without
// marks neither shows anything of it.
TEST_F(RangeOutput, MarkedPointsKeepTheirValuesAndCarryTheirReasons) {
  const ox::RangeGrid grid = Ramp(1, 1);
  ox::FlagGrid clamped(2, 2), failed(2, 2);
  clamped.At(1, 1) = 1 << 5;  // heat transfer rows above the data
  failed.At(0, 0) = ox::CEngineCircuit::kElementFailed;
  oxui::RangeInputs in = Inputs(grid, 1, 1);
  const oxui::TableContent plain = oxui::TableFill(in);
  in.extrapolated = &clamped;
  in.failed = &failed;
  const oxui::TableContent t = oxui::TableFill(in);
  EXPECT_EQ(t.text, plain.text);
  EXPECT_EQ(t.mark[2][2], oxui::CellMark::kExtrapolated);  // top row: heat step 1, speed step 1
  EXPECT_EQ(t.mark[3][1], oxui::CellMark::kFailed);
  EXPECT_EQ(t.mark[2][1], oxui::CellMark::kNone);
  EXPECT_EQ(t.tip[3][1], "No solution: an element's solution failed");
  EXPECT_EQ(t.tip[2][2], "Outside matrix data");  // no element to name the table
  for (const auto& row : plain.mark)
    for (oxui::CellMark m : row) EXPECT_EQ(m, oxui::CellMark::kNone);

  oxui::OutputGrid table;
  oxui::FillTable(table, in);
  EXPECT_TRUE(table.item(2, 2)->font().italic());
  EXPECT_TRUE(table.item(3, 1)->font().strikeOut());
  EXPECT_FALSE(table.item(2, 1)->font().italic() || table.item(2, 1)->font().strikeOut());
  EXPECT_EQ(table.item(3, 1)->toolTip().toStdString(), "No solution: an element's solution failed");
  EXPECT_EQ(table.AsTabText().toStdString(),
            "TOutPrimary\t20\t40\n"
            "[deg C]\t[m/s]\t[m/s]\n"
            "50  [kW]\t1.0\t11.0\n"
            "30  [kW]\t0.0\t10.0\n");

  QWidget picture;
  oxui::RangeChart chart(&picture);
  chart.resize(600, 400);
  oxui::FillChart(picture, chart, Inputs(grid, 1, 1));
  EXPECT_EQ(chart.HatchedCount(), 0);
  EXPECT_EQ(chart.BlankedCount(), 0);
  EXPECT_FALSE(chart.legend->visible());
  EXPECT_TRUE(chart.Note().isEmpty());
  oxui::FillChart(picture, chart, in);
  EXPECT_EQ(chart.HatchedCount(), 1);
  EXPECT_EQ(chart.BlankedCount(), 1);
  EXPECT_EQ(chart.Note().toStdString(), "No solution at 1 of 4 points.");
  EXPECT_TRUE(chart.legend->visible());
  ASSERT_EQ(chart.legend->itemCount(), 2);
  QStringList names;
  for (int k = 0; k < chart.legend->itemCount(); ++k)
    names << static_cast<QCPPlottableLegendItem*>(chart.legend->item(k))->plottable()->name();
  names.sort();
  EXPECT_EQ(names.join(", ").toStdString(), "no solution, outside matrix data");
}

// A coolant temperature rests on every lookup of its loop: the race car at 125 m/s takes
// both radiators beyond their data, and the engine's outlet temperature (the engine looks
// nothing up) is marked in the Table and the Range chart, each point's reason naming the
// radiators; a radiator's air outlet is marked by its own lookups only.
TEST_F(RangeOutput, ACoolantTemperatureIsMarkedWithTheLookupsOfItsWholeLoop) {
  ox::Options().DataPath = OX_SOURCE_DIR "/data";
  auto doc = ox::CCoolingSystem::MakeDefault();
  doc->ReadData(OX_SOURCE_DIR "/examples/race-car.csy");
  doc->Environment().AirSpeedMax = 125;
  ASSERT_TRUE(doc->Refresh());
  auto select = [&](int element, int index) {
    ox::Selection().ResetSelection(*doc);
    ox::Selection().SetCircuitIndex(1);
    ox::Selection().SetElementIndex(static_cast<int16_t>(element));
    const ox::CChannels& channels = *doc->Circuit("Water Circuit").Item(element).Channels();
    for (int k = 1; k <= channels.Count(); ++k)
      if (channels.Item(k).Index == index) ox::Selection().SetChannelKey(channels.Item(k).Key);
    return oxui::SelectedRange(*doc);
  };
  const oxui::RangeInputs engine = select(1, ox::CCoolingSystem::kCoolantTemperatureChannel);
  const oxui::TableContent t = oxui::TableFill(engine);
  const auto top = static_cast<std::size_t>(2), last = static_cast<std::size_t>(t.cols - 1);  // full heat, top speed
  EXPECT_EQ(t.mark[top][last], oxui::CellMark::kExtrapolated);
  const std::string tip = t.tip[top][last];
  EXPECT_EQ(tip.rfind("Outside matrix data: Left Radiator: ", 0), 0u) << tip;
  EXPECT_NE(tip.find("; Right Radiator: "), std::string::npos) << tip;
  EXPECT_NE(tip.find("referred to 1.225 kg/m3"), std::string::npos) << tip;

  QWidget picture;
  oxui::RangeChart chart(&picture);
  chart.resize(700, 500);
  oxui::FillChart(picture, chart, engine);
  chart.replot();
  EXPECT_GT(chart.HatchedCount(), 0);
  // Just inside the plot's top right corner: the design point is the nearest.
  const QPoint at(static_cast<int>(chart.xAxis->coordToPixel(engine.speedMax)) - 2,
                  static_cast<int>(chart.yAxis->coordToPixel(engine.heatMax)) + 2);
  const std::string chartTip = chart.ToolTipAt(at).toStdString();
  EXPECT_NE(chartTip.find("\n" + tip), std::string::npos) << chartTip;

  // The radiator's air outlet: its own lookups, its own name.
  const oxui::RangeInputs air = select(2, 3);
  const oxui::TableContent a = oxui::TableFill(air);
  ASSERT_EQ(a.mark[top][last], oxui::CellMark::kExtrapolated);
  EXPECT_EQ(a.tip[top][last].find("Right Radiator"), std::string::npos) << a.tip[top][last];
  EXPECT_EQ(a.tip[top][last].rfind("Outside matrix data: Left Radiator: ", 0), 0u) << a.tip[top][last];
  ox::Selection().Clear();
}

TEST_F(RangeOutput, HeadingsFilledWhileTheWindowIsDisabledAreNotGreyedAfterwards) {
  // The program fills the table of a file named on the command line while the splash
  // keeps the main window disabled.
  const ox::RangeGrid grid = Ramp(1, 1);
  QWidget window;
  auto* table = new oxui::OutputGrid(&window);
  window.setEnabled(false);
  oxui::FillTable(*table, Inputs(grid, 1, 1));
  window.setEnabled(true);
  const QPalette& palette = table->palette();
  EXPECT_EQ(table->item(0, 1)->foreground().color(), palette.color(QPalette::Active, QPalette::ButtonText));
  EXPECT_NE(table->item(0, 1)->foreground().color(), palette.color(QPalette::Disabled, QPalette::ButtonText));
  EXPECT_EQ(table->item(2, 0)->background().color(), palette.color(QPalette::Active, QPalette::Button));
}

TEST_F(RangeOutput, ChartShowsTheChannelsLevelsTitlesAndHeader) {
  const ox::RangeGrid grid = Ramp(2, 2);
  QWidget picture;
  oxui::RangeChart chart(&picture);
  chart.resize(600, 400);
  oxui::FillChart(picture, chart, Inputs(grid, 2, 2));
  EXPECT_EQ(chart.Levels(), (std::vector<double>{3, 6, 9, 12}));
  EXPECT_EQ(chart.Header().toStdString(), "TOutPrimary [deg C]");
  EXPECT_EQ(chart.XTitle().toStdString(), "Car speed [m/s]");
  EXPECT_EQ(chart.YTitle().toStdString(), "Heat rejection [kW]");
  EXPECT_TRUE(chart.Note().isEmpty());
  EXPECT_GT(chart.SegmentCount(), 0);
  ASSERT_EQ(chart.Data().x.size(), 3u);
  EXPECT_DOUBLE_EQ(chart.Data().x[1], 30);
  EXPECT_DOUBLE_EQ(chart.Data().y[2], 50);
  EXPECT_DOUBLE_EQ(chart.Data().z[2][1], 21);
  EXPECT_FALSE(picture.isHidden());
}

TEST_F(RangeOutput, ChartSaysWhyItHasNoLevels) {
  const ox::RangeGrid grid = Ramp(2, 2);
  QWidget picture;
  oxui::RangeChart chart(&picture);
  chart.resize(600, 400);
  struct Case {
    double min, max, step;
    const char* says;
  } cases[] = {{10, 10, 1, "minimum is not below its maximum"},
               {0, 10, 0, "contour step must be greater than 0"},
               {0, 1000, 1, "more than 200 contour levels"}};
  for (const Case& c : cases) {
    oxui::RangeInputs in = Inputs(grid, 2, 2);
    channel.Min = c.min;
    channel.Max = c.max;
    channel.ContourStep = c.step;
    oxui::FillChart(picture, chart, in);
    EXPECT_TRUE(chart.Levels().empty());
    EXPECT_EQ(chart.SegmentCount(), 0);
    EXPECT_TRUE(chart.Note().contains(c.says)) << chart.Note().toStdString();
  }
  channel.ContourStep = 5;
  channel.Max = 10;
  oxui::FillChart(picture, chart, Inputs(grid, 2, 2));
  EXPECT_TRUE(chart.Note().isEmpty());
}

TEST_F(RangeOutput, HoveringTellsSpeedHeatAndValueOfTheNearestPoint) {
  const ox::RangeGrid grid = Ramp(2, 2);
  QWidget picture;
  oxui::RangeChart chart(&picture);
  chart.resize(600, 400);
  oxui::FillChart(picture, chart, Inputs(grid, 2, 2));
  chart.replot();
  const QPoint at(static_cast<int>(chart.xAxis->coordToPixel(39)), static_cast<int>(chart.yAxis->coordToPixel(31)));
  EXPECT_EQ(chart.ToolTipAt(at).toStdString(), "Car speed: 40.0 m/s\nHeat rejection: 30.0 kW\nTOutPrimary: 20.0 deg C");
  EXPECT_TRUE(chart.ToolTipAt(QPoint(2, 2)).isEmpty());
}

TEST_F(RangeOutput, ASingleSpeedAndHeatStillMakesAChart) {
  const ox::RangeGrid grid = Ramp(0, 0);
  QWidget picture;
  oxui::RangeChart chart(&picture);
  chart.resize(600, 400);
  oxui::FillChart(picture, chart, Inputs(grid, 0, 0));
  EXPECT_EQ(chart.Data().x.size(), 1u);
  // The one point was computed at the maximum speed and heat, and is shown there.
  EXPECT_EQ(chart.Data().x[0], 40);
  EXPECT_EQ(chart.Data().y[0], 50);
  EXPECT_EQ(chart.xAxis->range().center(), 40);
}

using RefreshOutputTest = oxtest::MainWindowTest;

TEST_F(RefreshOutputTest, ACalculationFailureIsReportedAndNothingRedrawn) {
  ox::App().CurrentSystem = oxtest::SmallSystem();
  ox::App().CurrentSystem->Environment().RangeSpeedSteps = -1;  // the sweep refuses this grid
  const int renders = window->System().RenderCount();
  oxui::RefreshOutput(*window);
  ASSERT_EQ(oxtest::Fake().messages.size(), 1u);
  EXPECT_EQ(oxtest::Fake().messages[0].text,
            "The system could not be calculated. The number of steps in the speed range must be 0 or greater.");
  EXPECT_EQ(oxtest::Fake().messages[0].icon, ox::MsgIcon::Information);
  EXPECT_EQ(window->System().RenderCount(), renders);
}

TEST_F(RefreshOutputTest, ASelectionThatNamesNoElementIsReported) {
  struct Case {
    bool empty;  // the new document's two empty circuits: the selection names circuit 0
    int16_t circuit, element;
    std::string key;
  } cases[] = {{false, 2, 1, "TOutPrimary"}, {false, 1, 5, "TOutPrimary"}, {false, 1, 2, "NoSuchChannel"},
               {true, 0, 0, ""}};
  for (const Case& c : cases) {
    oxtest::Fake().Reset();
    ox::App().CurrentSystem = c.empty ? ox::CCoolingSystem::MakeDefault() : oxtest::SmallSystem();
    ox::App().CurrentSystem->Environment().AirSpeedMax = 40;
    ox::App().CurrentSystem->Environment().AirTemperature = 20;
    ox::Selection().ResetSelection(*ox::App().CurrentSystem);
    if (!c.empty) {
      ox::Selection().SetCircuitIndex(c.circuit);
      ox::Selection().SetElementIndex(c.element);
      ox::Selection().SetChannelKey(c.key);
    }
    EXPECT_EQ(ox::Selection().StoredCircuitIndex(), c.circuit);
    oxui::RefreshOutput(*window);
    ASSERT_EQ(oxtest::Fake().messages.size(), 1u) << c.circuit << " " << c.element;
    EXPECT_EQ(oxtest::Fake().messages[0].text, oxui::kRedisplayFailed);
    EXPECT_EQ(oxtest::Fake().messages[0].icon, ox::MsgIcon::Information);
  }
}

TEST_F(RefreshOutputTest, FillsTableAndChartWithTheSelectedChannel) {
  ox::App().CurrentSystem = oxtest::SmallSystem(3, 2);
  ox::Selection().ResetSelection(*ox::App().CurrentSystem);
  ox::Selection().SetElementIndex(2);
  ox::Selection().SetChannelKey("HeatRejected");
  oxui::RefreshOutput(*window);
  EXPECT_TRUE(oxtest::Fake().messages.empty()) << oxtest::Fake().Texts()[0];
  EXPECT_EQ(window->Table().Text(0, 0).toStdString(), "Water Circuit \u00b7 Radiator \u00b7 Heat exchanged");
  EXPECT_EQ(window->Table().Text(1, 0), " [kW] ");
  EXPECT_EQ(window->Table().Text(2, 0), "75  [kW]");
  EXPECT_EQ(window->Table().Text(4, 0), "45  [kW]");  // 60 % of the circuit's 75 kW
  EXPECT_EQ(window->Table().Text(0, 4), "45.0");  // speeds in steps of 7.5 m/s
  EXPECT_EQ(window->Chart().Header().toStdString(), "Water Circuit \u00b7 Radiator \u00b7 Heat exchanged [kW]");
  // The radiator's heat at full speed and full heat is the circuit's heat, near enough.
  const double design = std::stod(window->Table().Text(2, 4).toStdString());
  EXPECT_NEAR(design, 75, 2);
}

}  // namespace
