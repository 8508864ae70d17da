#pragma once
// What the desktop program's tests share: a small solvable cooling system built with the
// model's own API (its matrix files written into a temporary data folder), and a main
// window started as the program starts it, with the splash already closed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "model/cooling_system.h"
#include "model/ducted_heat_exchanger.h"
#include "model/engine_circuit.h"
#include "model/environment.h"
#include "model/heat_source.h"
#include "model/matrix_file.h"
#include "numerics/checked.h"
#include "numerics/platform.h"
#include "store/data_file.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "ui/frm_about.h"
#include "ui/frm_main.h"
#include "ui/frm_warn.h"
#include "ui/output_grid.h"
#include "ui/range_chart.h"
#include "ui/system_view.h"
#include "version.h"

namespace oxtest {

// The bytes of a file ("" when it cannot be read).
inline std::string FileContents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// "Oxtavel 2.3.0" of the build under test, as captions and report headers begin.
inline std::string ProductAndVersion() { return std::string(ox::kProductName) + " " + ox::kVersionText; }

// A radiator core: heat transfer coefficient over face velocity (rows) by coolant flow
// (columns), loss coefficient over face velocity.
inline void WriteRadiatorMatrix(const std::string& path) {
  const double velocities[] = {2, 5, 10, 20, 30, 45};
  const double flows[] = {0.5, 1, 2, 4, 6};
  ox::Table2D ht(6, 5), pd(5, 1);
  for (int j = 1; j <= 5; ++j) ht.At(0, j) = flows[j - 1];
  for (int i = 1; i <= 6; ++i) {
    const double v = velocities[i - 1];
    ht.At(i, 0) = v;
    for (int j = 1; j <= 5; ++j) {
      const double m = flows[j - 1];
      const double conductance = 1.0 / (1.0 / (5.0 * std::pow(v, 0.6)) + 1.0 / (4.5 * std::pow(m, 0.8)));
      const double capacity = 1.225 * v;
      ht.At(i, j) = std::round(capacity * (1.0 - std::exp(-conductance / capacity)) * 100) / 100;
    }
    pd.At(i - 1, 0) = v;
    pd.At(i - 1, 1) = 5.5 + 10.0 / std::sqrt(v);
  }
  ox::CDataFile file;
  file.InitialiseStore(ox::kMatrixFileVersion, {});
  file.SetValue("DESCRIPTION", "radiator for the window tests");
  file.SetArray("HTData", ht);
  file.SetArray("PDData", pd);
  file.SaveFile(path, false);
}

// Engine and radiator in the water circuit; the oil circuit empty.
inline std::unique_ptr<ox::CCoolingSystem> SmallSystem(int speedSteps = 3, int heatSteps = 2) {
  auto doc = ox::CCoolingSystem::MakeDefault();
  ox::CEnvironment& env = doc->Environment();
  env.AirTemperature = 25;
  env.AirSpeedMax = 45;
  env.AirSpeedMinPC = 50;
  env.RangeSpeedSteps = static_cast<int16_t>(speedSteps);
  env.HeatRejectionMinPC = 60;
  env.RangeHeatSteps = static_cast<int16_t>(heatSteps);
  ox::CEngineCircuit& water = doc->Circuit("Water Circuit");
  water.SetCoolantType(ox::kCoolantWater);
  water.MassFlowPrimary = 2.0;
  water.HeatRejection = 75;
  water.AirSpeed = env.AirSpeedMax;
  auto engine = std::make_unique<ox::CHeatSource>();
  engine->SetIsEngine(true);
  engine->SetName("Engine");
  doc->AddHex("Water Circuit", std::move(engine));
  auto duct = std::make_unique<ox::CDuctedHeatExchanger>();
  duct->SetName("Radiator");
  duct->SetVKQFilenameCar("RAD");
  duct->SetMatrixWidth(0.5);
  duct->SetMatrixHeight(0.4);
  duct->SetModelVKQFilename("RAD");
  duct->SetModelAirSpeed(40);
  duct->SetModelAirTemperature(20);
  duct->SetModelPressureFrontBlanked(900);
  duct->SetModelPressureFront(700);
  duct->SetModelPressureBack(100);
  doc->AddHex("Water Circuit", std::move(duct));
  return doc;
}

// Answers every warning window while it lives (Yes or No, as `yes` says) without a
// modal loop, and keeps what each one reported.
class WarnAnswers {
 public:
  explicit WarnAnswers(bool yes) : yes_(yes) {
    previous_ = oxui::frmWarn::SetResponder([this](oxui::frmWarn& warn) {
      reports.push_back(warn.Report().toPlainText().toStdString());
      (yes_ ? warn.YesButton() : warn.NoButton()).click();
    });
  }
  ~WarnAnswers() { oxui::frmWarn::SetResponder(std::move(previous_)); }
  WarnAnswers(const WarnAnswers&) = delete;
  WarnAnswers& operator=(const WarnAnswers&) = delete;
  void Answer(bool yes) { yes_ = yes; }

  std::vector<std::string> reports;  // one per warning shown, in order

 private:
  bool yes_;
  oxui::frmWarn::Responder previous_;
};

// A data folder with the radiator matrix, which the options point at.
class DataFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    WriteRadiatorMatrix(dir.File("RAD.vkq"));
    ox::Options().DataPath = dir.path().string();
  }
  // Writes the small system to a file in the folder and returns its path.
  std::string SaveSmallSystem(const std::string& name = "small.csy", int speedSteps = 3, int heatSteps = 2) {
    const std::string path = dir.File(name);
    SmallSystem(speedSteps, heatSteps)->WriteData(path);
    return path;
  }
  TempDir dir;
};

// The main window after start-up: loaded, shown, splash closed, first layout done.
class MainWindowTest : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    window = std::make_unique<oxui::frmMain>();
    window->Load();
    // The tests tick the layout by hand: the real 100 ms timer would tick inside any
    // processEvents() at a moment of its own choosing and make their outcome a matter of
    // timing.
    EXPECT_TRUE(window->LayoutTimer().isActive());
    EXPECT_EQ(window->LayoutTimer().interval(), oxui::frmMain::kLayoutTickMs);
    window->LayoutTimer().stop();
    // Load read the options afresh; the tests' data folder stays in force.
    ox::Options().DataPath = dir.path().string();
    window->About().Unload();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    Settle();
  }
  void TearDown() override {
    window.reset();
    ox::App().CurrentSystem.reset();
  }
  // Two layout ticks: the second sees the size unchanged and lays out.
  void Settle() {
    QApplication::processEvents();
    window->LayoutTick();
    window->LayoutTick();
  }
  QAction* Menu(const char* name) { return window->MenuItem(name); }
  std::string Caption() const { return window->windowTitle().toStdString(); }
  // Which of the three views are visible, as "S", "R", "T" letters.
  std::string Visible() const {
    std::string v;
    if (window->System().isVisible()) v += 'S';
    if (window->RangePicture().isVisible()) v += 'R';
    if (window->Table().isVisible()) v += 'T';
    return v;
  }

  std::unique_ptr<oxui::frmMain> window;
};

}  // namespace oxtest
