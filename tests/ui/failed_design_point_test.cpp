// A system opened in the window whose every point has no solution (no coolant flow, a car
// velocity of 0): no view shows a value as a result, and each says why.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "model/cooling_system.h"
#include "support/fake_platform.h"
#include "support/recording_surface.h"
#include "ui/frm_main.h"
#include "ui/output_grid.h"
#include "ui/range_chart.h"
#include "ui_fixtures.h"

namespace {

using oxtest::Fake;

class FailedDesignPoint : public oxtest::MainWindowTest {};

TEST_F(FailedDesignPoint, EveryViewMarksTheValuesAndSaysWhy) {
  struct Case {
    const char* name;
    std::function<void(ox::CCoolingSystem&)> edit;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"coolant flow 0", [](ox::CCoolingSystem& d) { d.Circuit("Water Circuit").MassFlowPrimary = 0; },
       "no coolant flow"},
      {"car velocity 0", [](ox::CCoolingSystem& d) { d.Environment().AirSpeedMax = 0; }, "Radiator: no air flow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = oxtest::SmallSystem();
    c.edit(*doc);
    const std::string path = dir.File("failed.csy");
    doc->WriteData(path);
    Fake().Reset();
    window->FileOpen(path);
    Settle();
    ox::CCoolingSystem& shown = *ox::App().CurrentSystem;
    const std::string failure = shown.DesignPointFailure(1);
    EXPECT_NE(failure.find(c.reason), std::string::npos) << failure;

    // The System view's drawing: the values struck, the reason in the legend.
    oxtest::RecordingSurface surface(true, 20000, 12000);
    shown.Draw(surface);
    std::string printed;
    int plainNumbers = 0;
    for (const auto& call : surface.Of("Print")) {
      printed += call.text + " ";
      const bool number = std::isdigit(static_cast<unsigned char>(call.text[0])) != 0;
      if (number && !call.struck && call.text.find("kg/s") == std::string::npos) ++plainNumbers;
    }
    EXPECT_EQ(plainNumbers, 0) << printed;
    EXPECT_NE(printed.find("Water Circuit: no solution: " + failure), std::string::npos) << printed;

    // The Range chart: all grey, and a note with the count and the reason.
    window->ToggleViews(ox::kViewRange);
    EXPECT_EQ(window->Chart().BlankedCount(), 12);
    EXPECT_EQ(window->Chart().Note().toStdString().rfind("No solution at 12 of 12 points; at the design point: ", 0),
              0u)
        << window->Chart().Note().toStdString();
    EXPECT_NE(window->Chart().Note().toStdString().find(c.reason), std::string::npos);

    // The Table: every value struck through, with the reason as its tool tip.
    window->ToggleViews(ox::kViewTable);
    const oxui::OutputGrid& table = window->Table();
    for (int r = 2; r < table.rowCount(); ++r)
      for (int col = 1; col < table.columnCount(); ++col) {
        EXPECT_TRUE(table.item(r, col)->font().strikeOut()) << r << "," << col;
        EXPECT_EQ(table.item(r, col)->toolTip().toStdString().rfind("No solution: ", 0), 0u);
      }
    // The design point (top right: full heat, top speed) in the elements' own words.
    EXPECT_EQ(table.item(2, table.columnCount() - 1)->toolTip().toStdString(), "No solution: " + failure);
    window->ToggleViews(ox::kViewSystem);
  }
}

// A system that cannot be calculated at all (2000 speed steps): the message says what to
// change, and no view shows anything that could pass for a result.
TEST_F(FailedDesignPoint, ASystemThatCannotBeCalculatedShowsNoValues) {
  const std::string path = SaveSmallSystem("steps.csy");
  auto doc = oxtest::SmallSystem();
  doc->Environment().RangeSpeedSteps = 2000;
  doc->WriteData(path);
  Fake().Reset();
  window->FileOpen(path);
  Settle();
  ASSERT_EQ(Fake().messages.size(), 1u);
  EXPECT_EQ(Fake().messages[0].text,
            "The system could not be calculated. The number of steps in the speed range must not be greater than 1000.");
  EXPECT_FALSE(ox::ResultsAvailable());
  EXPECT_FALSE(Menu("mnuVRange")->isEnabled());
  EXPECT_FALSE(Menu("mnuVTable")->isEnabled());
  EXPECT_FALSE(Menu("mnuFPrint")->isEnabled());
  const QImage picture = window->System().Picture().toImage();
  const QRgb background = picture.pixel(0, 0);
  int drawn = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) drawn += picture.pixel(x, y) != background;
  EXPECT_EQ(drawn, 0);
}

}  // namespace
