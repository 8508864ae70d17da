#pragma once
// Small matrix data files for the heat exchanger tests, written with the program's own
// store into a temporary data folder that the options point at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/ducted_heat_exchanger.h"
#include "numerics/checked.h"
#include "numerics/platform.h"
#include "store/data_file.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace oxtest {

inline ox::Table2D Grid(const std::vector<std::vector<double>>& rows) {
  ox::Table2D t(static_cast<int>(rows.size()) - 1, static_cast<int>(rows[0].size()) - 1);
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::size_t j = 0; j < rows[i].size(); ++j) t.At(static_cast<int>(i), static_cast<int>(j)) = rows[i][j];
  return t;
}

// A radiator: face velocity 2..30 m/s by coolant flow 0.5..4 kg/s, loss coefficients
// falling with velocity.
inline const ox::Table2D kRadiatorHeatTransfer = Grid({{0, 0.5, 1, 2, 4},
                                                       {2, 0.4, 0.5, 0.6, 0.7},
                                                       {5, 0.7, 0.9, 1.1, 1.2},
                                                       {10, 1.1, 1.4, 1.7, 1.9},
                                                       {20, 1.6, 2.0, 2.4, 2.7},
                                                       {30, 1.9, 2.4, 2.9, 3.2}});
inline const ox::Table2D kRadiatorLoss = Grid({{2, 12}, {5, 10}, {10, 8}, {20, 7}, {30, 6.5}});

// A matrix with a heat transfer coefficient of 1 everywhere and a small constant loss.
inline const ox::Table2D kFlatHeatTransfer = Grid({{0, 0.5, 4}, {2, 1, 1}, {30, 1, 1}});
inline const ox::Table2D kFlatLoss = Grid({{2, 0.5}, {30, 0.5}});

// An intercooler: intercooling fluid flow (rows) by circuit coolant flow (columns).
inline const ox::Table2D kIntercoolerHeatTransfer =
    Grid({{0, 0.5, 1, 2}, {0.25, 1.0, 1.5, 2.5}, {0.5, 1.5, 2.0, 3.0}, {1, 2.0, 2.5, 3.5}});

// Non-positive values in two rows of the grid and one row of the loss table.
inline const ox::Table2D kBadHeatTransfer = Grid({{0, 0.5, 1}, {2, 0, -1}, {5, 1, 1}, {10, 1, 0}});
inline const ox::Table2D kBadLoss = Grid({{2, 1}, {5, 0}, {10, 1}});

inline void WriteMatrixFile(const std::string& path, const ox::Table2D& heatTransfer, const ox::Table2D* loss) {
  ox::CDataFile file;
  file.InitialiseStore("MATRIX 1.0");
  file.SetValue("DESCRIPTION", "test matrix");
  file.SetArray("HTData", heatTransfer);
  if (loss) file.SetArray("PDData", *loss);
  file.SaveFile(path, false);
}

// A data folder holding RAD, FLAT, IC and BAD matrix files.
class MatrixFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    WriteMatrixFile(dir.File("RAD.vkq"), kRadiatorHeatTransfer, &kRadiatorLoss);
    WriteMatrixFile(dir.File("FLAT.vkq"), kFlatHeatTransfer, &kFlatLoss);
    WriteMatrixFile(dir.File("IC.vkq"), kIntercoolerHeatTransfer, nullptr);
    WriteMatrixFile(dir.File("BAD.vkq"), kBadHeatTransfer, &kBadLoss);
    ox::Options().DataPath = dir.path().string();
  }

  TempDir dir;
};

// The radiator of the ducted exchanger tests: a 0.5 x 0.4 m matrix at the given car speed
// with 1 kg/s of water at 100 deg C and air at 20 deg C, whose wind-tunnel model (20 m/s,
// 15 deg C, where air has the reference density 1.225) loses 490 Pa across its matrix:
// exactly the RAD matrix's tabulated drop at 10 m/s.
inline void ConfigureRadiator(ox::CDuctedHeatExchanger& dhe, const std::string& car, const std::string& model,
                              double speed = 20) {
  dhe.SetName("Radiator");
  dhe.SetMatrixWidth(0.5);
  dhe.SetMatrixHeight(0.4);
  dhe.SetVKQFilenameCar(car);
  dhe.SetModelVKQFilename(model);
  dhe.SetModelAirSpeed(20);
  dhe.SetModelAirTemperature(15);
  dhe.SetModelPressureFront(500);
  dhe.SetModelPressureBack(10);
  dhe.SetModelPressureFrontBlanked(700);
  dhe.SetCoolantTypePrimary(ox::kCoolantWater);
  dhe.SetMassFlowPrimary(1);
  dhe.SetTInPrimary(100);
  dhe.SetTInSecondary(20);
  dhe.SetAirSpeed(speed);
}

// The shared test radiator's wind-tunnel model by hand: at 15 deg C (the reference
// density) the RAD model matrix loses its tabulated 490 Pa at exactly 10 m/s, so
//   q = 0.5 x 1.225 x 10^2, C_in = (700 - 500 - q) / q, R_m = (10 / 20)^2 (1 + C_in + 490 / q).
// The FLAT car matrix has a loss coefficient of 0.5 at every velocity.
namespace hand {
inline constexpr double kQModel = 0.5 * 1.225 * 100;
inline const double kCIn = (700 - 500 - kQModel) / kQModel;
inline const double kRModel = 0.25 * (1 + kCIn + 490 / kQModel);
inline constexpr double kFlatK = 0.5;
inline constexpr double kArea = 0.5 * 0.4;
}  // namespace hand

// The lines of a message or print text, split at CRLF (the text must end with one).
inline std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
    lines.push_back(text.substr(start, at - start));
  EXPECT_EQ(start, text.size()) << "text does not end with CRLF";
  return lines;
}

}  // namespace oxtest
