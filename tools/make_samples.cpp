// oxtavel-make-samples: writes the bundled sample data with the program's own writers.
//
//   oxtavel-make-samples REPO
//
// writes REPO/data/*.vkq (matrix data files) and REPO/examples/*.csy (cooling systems),
// then reads every example back, validates it and runs its range sweep; it fails (exit
// status 1) when an example is not valid, shows a message or beeps. docs/sample-data.md
// describes what the files represent.
//
// The matrix tables come from simple correlations rather than from one measured core,
// so that every value is explained and the tables stay smooth (the solutions interpolate
// in them). They are rounded to two decimals, as a typed-in table would be.
#include <cmath>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/settings.h"
#include "model/channel.h"
#include "model/cooling_system.h"
#include "model/ducted_heat_exchanger.h"
#include "model/engine_circuit.h"
#include "model/environment.h"
#include "model/heat_source.h"
#include "model/intercooled_heat_exchanger.h"
#include "model/matrix_file.h"
#include "numerics/error.h"
#include "numerics/platform.h"
#include "store/data_file.h"

namespace {

using ox::Table2D;

// --- Matrix data -------------------------------------------------------------------

constexpr double kStandardAirDensity = 1.225;  // kg/m3, the reference of every table
constexpr double kCpAirTables = 1.0;           // kJ/kg.C, as the program's default

double Round2(double x) { return std::round(x * 100.0) / 100.0; }

// Air face velocities (m/s at 1.225 kg/m3): the row axis of the ducted matrices.
const std::vector<double> kFaceVelocities = {2, 4, 6, 8, 10, 12.5, 15, 20, 25, 30};
// Circuit coolant mass flows (kg/s): the column axis of every matrix.
const std::vector<double> kCoolantFlows = {0.5, 1, 2, 3, 4.5, 6};
// Intercooling fluid mass flows (kg/s): the row axis of the intercooler matrix.
const std::vector<double> kIntercoolingFlows = {0.25, 0.5, 0.75, 1, 1.5, 2, 3};

// Heat transfer coefficient per unit face area and per degree of inlet temperature
// difference (kW/C.m2) of an air-cooled core, by the effectiveness of a cross-flow core
// whose air stream is the smaller heat capacity flow: h = C (1 - exp(-UA / C)) with
// C = rho_ref x V x cp_air the air's capacity flow per face area and UA the core's
// conductance per face area, an air-side film (airSide x V^0.6) in series with a
// coolant-side film (coolantSide x m^0.8). h rises with both flows and never exceeds
// the air's capacity flow (the air cannot leave hotter than the coolant enters).
double AirCooledCoefficient(double airSide, double coolantSide, double velocity, double coolantFlow) {
  const double conductance = 1.0 / (1.0 / (airSide * std::pow(velocity, 0.6)) +
                                    1.0 / (coolantSide * std::pow(coolantFlow, 0.8)));
  const double capacity = kStandardAirDensity * velocity * kCpAirTables;
  return capacity * (1.0 - std::exp(-conductance / capacity));
}

// Loss coefficient of a finned core: a constant part and a part that falls with the
// Reynolds number (K = a + b / sqrt(V)).
double LossCoefficient(double constant, double viscous, double velocity) {
  return constant + viscous / std::sqrt(velocity);
}

struct MatrixDesign {
  std::string name;  // file name without folder and extension
  std::string description;
  std::vector<double> rows, columns;
  std::function<double(double row, double column)> coefficient;
  std::function<double(double row)> loss;
};

void WriteMatrix(const std::string& folder, const MatrixDesign& design) {
  const int nRows = static_cast<int>(design.rows.size());
  const int nCols = static_cast<int>(design.columns.size());
  Table2D ht(nRows, nCols);
  for (int j = 1; j <= nCols; ++j) ht.At(0, j) = design.columns[static_cast<std::size_t>(j - 1)];
  for (int i = 1; i <= nRows; ++i) {
    const double row = design.rows[static_cast<std::size_t>(i - 1)];
    ht.At(i, 0) = row;
    for (int j = 1; j <= nCols; ++j)
      ht.At(i, j) = Round2(design.coefficient(row, design.columns[static_cast<std::size_t>(j - 1)]));
  }
  Table2D pd(nRows - 1, 1);
  for (int i = 0; i < nRows; ++i) {
    const double row = design.rows[static_cast<std::size_t>(i)];
    pd.At(i, 0) = row;
    pd.At(i, 1) = Round2(design.loss(row));
  }

  ox::CDataFile file;
  file.InitialiseStore(ox::kMatrixFileVersion, {});
  file.SetValue("DESCRIPTION", design.description);
  file.SetArray("HTData", ht);
  file.SetArray("PDData", pd);
  file.SaveFile(folder + "/" + design.name + ".vkq", false);
}

std::vector<MatrixDesign> Matrices() {
  return {
      {"water-radiator",
       "Water radiator: brazed aluminium core, 40 mm deep, louvred fins. Rows: air face velocity at "
       "1.225 kg/m3 [m/s]; columns: water mass flow [kg/s]; values: heat transfer coefficient "
       "[kW/C.m2 of face area]. Pressure drop: loss coefficient K at each face velocity.",
       kFaceVelocities, kCoolantFlows,
       [](double v, double m) { return AirCooledCoefficient(5.0, 4.5, v, m); },
       [](double v) { return LossCoefficient(5.5, 10.0, v); }},
      {"oil-cooler",
       "Engine oil cooler: aluminium bar-and-plate core, 50 mm deep, turbulators on the oil side. Rows: "
       "air face velocity at 1.225 kg/m3 [m/s]; columns: oil mass flow [kg/s]; values: heat transfer "
       "coefficient [kW/C.m2 of face area]. Pressure drop: loss coefficient K at each face velocity.",
       kFaceVelocities, kCoolantFlows,
       [](double v, double m) { return AirCooledCoefficient(4.0, 3.0, v, m); },
       [](double v) { return LossCoefficient(6.0, 12.0, v); }},
      {"intercooler",
       "Oil-to-oil intercooler: stacked-plate core. Rows: intercooling fluid mass flow [kg/s]; "
       "columns: circuit coolant mass flow [kg/s]; values: heat transfer coefficient [kW/C.m2 of face "
       "area]. Pressure drop: loss coefficient at each intercooling fluid flow (not used in the "
       "calculation).",
       kIntercoolingFlows, kCoolantFlows,
       // Two film coefficients in series, each growing with its own flow as m^0.8.
       [](double secondary, double primary) {
         return 1.0 / (1.0 / (10.0 * std::pow(secondary, 0.8)) + 1.0 / (14.0 * std::pow(primary, 0.8)));
       },
       [](double secondary) { return LossCoefficient(4.0, 3.0, secondary); }},
      {"condenser",
       "Condenser-style oil cooler: a thin full-face core, 16 mm deep, flat multiport tubes and louvred "
       "fins, built like an air-conditioning condenser; the oil's film in the small tubes limits it. Rows: "
       "air face velocity at 1.225 kg/m3 [m/s]; columns: oil mass flow [kg/s]; values: heat transfer "
       "coefficient [kW/C.m2 of face area]. Pressure drop: loss coefficient K at each face velocity.",
       kFaceVelocities, kCoolantFlows,
       [](double v, double m) { return AirCooledCoefficient(1.2, 0.8, v, m); },
       [](double v) { return LossCoefficient(2.0, 4.0, v); }},
      {"tunnel-model",
       "Wind-tunnel model matrix: the core fitted to the duct models when their pressures were measured. "
       "Rows: air face velocity at 1.225 kg/m3 [m/s]; columns: coolant mass flow [kg/s]; values: heat "
       "transfer coefficient [kW/C.m2]. Pressure drop: loss coefficient K at each face velocity; the "
       "duct air flow solution uses only this table.",
       kFaceVelocities, kCoolantFlows,
       [](double v, double m) { return AirCooledCoefficient(4.5, 4.5, v, m); },
       [](double v) { return LossCoefficient(6.5, 11.0, v); }},
  };
}

// --- Cooling systems ---------------------------------------------------------------

constexpr const char* kWater = "Water Circuit";
constexpr const char* kOil = "Oil Circuit";

// Wind-tunnel measurements of a duct model (40 m/s, 20 deg C), pressures in Pa.
struct DuctModel {
  double pressureFrontBlanked, pressureFront, pressureBack;
};

std::unique_ptr<ox::CHeatSource> EngineBlock(const std::string& name, const std::string& description) {
  auto engine = std::make_unique<ox::CHeatSource>();
  engine->SetIsEngine(true);
  engine->SetName(name);
  engine->SetDescription(description);
  return engine;
}

// An engine block whose coolant outlet channel spans min..max deg C in contours of 5 K.
std::unique_ptr<ox::CHeatSource> EngineBlock(const std::string& name, const std::string& description, double min,
                                             double max) {
  auto engine = EngineBlock(name, description);
  ox::CChannel& out = engine->Channels()->Item("TOutPrimary");
  out.Min = min;
  out.Max = max;
  out.ContourStep = 5;
  return engine;
}

// A circuit of the document with its coolant, flow and full heat, at the top speed.
ox::CEngineCircuit& Coolant(ox::CCoolingSystem& doc, const char* key, const std::string& description,
                            int32_t coolant, double massFlow, double heat) {
  ox::CEngineCircuit& circuit = doc.Circuit(key);
  circuit.SetDescription(description);
  circuit.SetCoolantType(coolant);
  circuit.MassFlowPrimary = massFlow;
  circuit.HeatRejection = heat;
  circuit.AirSpeed = doc.Environment().AirSpeedMax;
  return circuit;
}

std::unique_ptr<ox::CDuctedHeatExchanger> Duct(const std::string& name, const std::string& description,
                                                const std::string& matrix, double width, double height,
                                                double angle, const DuctModel& model) {
  auto duct = std::make_unique<ox::CDuctedHeatExchanger>();
  duct->SetName(name);
  duct->SetDescription(description);
  duct->SetVKQFilenameCar(matrix);
  duct->SetMatrixWidth(width);
  duct->SetMatrixHeight(height);
  duct->SetAngle(angle);
  duct->SetModelVKQFilename("tunnel-model");
  duct->SetModelAirSpeed(40);
  duct->SetModelAirTemperature(20);
  duct->SetModelPressureFrontBlanked(model.pressureFrontBlanked);
  duct->SetModelPressureFront(model.pressureFront);
  duct->SetModelPressureBack(model.pressureBack);
  return duct;
}

std::unique_ptr<ox::CCoolingSystem> RaceCar() {
  auto doc = ox::CCoolingSystem::MakeDefault();
  ox::CEnvironment& env = doc->Environment();
  env.Description = "Race car on a warm day: 25 deg C air, 70 m/s (252 km/h) top speed";
  env.AirTemperature = 25;
  env.AirSpeedMax = 70;
  env.AirSpeedMinPC = 40;  // 28 m/s, the slowest corners
  env.RangeSpeedSteps = 6;
  env.HeatRejectionMinPC = 50;
  env.RangeHeatSteps = 5;

  Coolant(*doc, kWater,
    "Engine water: 140 kW at full power, 3 kg/s, two sidepod radiators in series",
    ox::kCoolantWater, 3.0, 140);
  const DuctModel sidepod{900, 700, 100};
  doc->AddHex(kWater, EngineBlock("Engine", "Engine block and heads, water jacket"));
  doc->AddHex(kWater, Duct("Left Radiator", "Left sidepod radiator, 400 x 350 mm, inclined 25 deg",
                           "water-radiator", 0.40, 0.35, 25, sidepod));
  doc->AddHex(kWater, Duct("Right Radiator", "Right sidepod radiator, 400 x 350 mm, inclined 25 deg",
                           "water-radiator", 0.40, 0.35, 25, sidepod));

  Coolant(*doc, kOil,
    "Engine oil: 30 kW at full power, 1.5 kg/s; the gearbox oil adds 8 kW through the intercooler",
    ox::kCoolantOil, 1.5, 30);
  doc->AddHex(kOil, EngineBlock("Engine", "Engine bearings, pistons and valve train"));
  doc->AddHex(kOil, Duct("Oil Cooler", "Oil cooler in the left sidepod, 400 x 300 mm", "oil-cooler", 0.40, 0.30, 0,
                         DuctModel{880, 640, 60}));
  auto intercooler = std::make_unique<ox::CIntercooledHeatExchanger>();
  intercooler->SetName("Intercooler");
  intercooler->SetDescription("Gearbox oil to engine oil, 260 x 260 mm plate core");
  intercooler->SetCoolantTypeSecondary(ox::kCoolantOil);
  intercooler->SetMassFlowSecondary(0.8);
  intercooler->SetHeatRejection(8);
  intercooler->SetVKQFilename("intercooler");
  intercooler->SetMatrixWidth(0.26);
  intercooler->SetMatrixHeight(0.26);
  doc->AddHex(kOil, std::move(intercooler));
  return doc;
}

std::unique_ptr<ox::CCoolingSystem> Minimal() {
  auto doc = ox::CCoolingSystem::MakeDefault();
  ox::CEnvironment& env = doc->Environment();
  env.Description = "Road car: 25 deg C air, 45 m/s (162 km/h)";
  env.AirTemperature = 25;
  env.AirSpeedMax = 45;
  env.AirSpeedMinPC = 50;  // 22.5 m/s
  env.RangeSpeedSteps = 3;
  env.HeatRejectionMinPC = 60;
  env.RangeHeatSteps = 2;

  Coolant(*doc, kWater, "Engine water: 75 kW, 2 kg/s", ox::kCoolantWater, 2.0, 75);
  doc->AddHex(kWater, EngineBlock("Engine", "Engine block and head"));
  doc->AddHex(kWater, Duct("Radiator", "Front radiator, 500 x 400 mm", "water-radiator", 0.50, 0.40, 0,
                           DuctModel{900, 700, 100}));
  return doc;
}

// A road car's front end: the oil circuit's full-face oil cooler sits where a condenser
// sits, in front of the water radiator in one duct, and the duct's fan runs below 15 m/s
// so that the car cools crawling in traffic and standing still. The sweep starts at 0 m/s.
std::unique_ptr<ox::CCoolingSystem> RoadCar() {
  auto doc = ox::CCoolingSystem::MakeDefault();
  ox::CEnvironment& env = doc->Environment();
  env.Description = "Road car on a hot day: 35 deg C air, 50 m/s (180 km/h) top speed, from standing still";
  env.AirTemperature = 35;
  env.AirSpeedMax = 50;
  env.AirSpeedMinPC = 0;  // standing still in traffic
  env.RangeSpeedSteps = 10;
  env.HeatRejectionMinPC = 50;
  env.RangeHeatSteps = 5;
  env.OperatingPoints = {
      {"Traffic", 3, 40, 35},
      {"Motorway", 36, 60, 35},
      {"Top speed", 50, 100, 35},
  };

  // Both cores cover the whole 700 x 450 mm opening behind the grille.
  const double width = 0.70, height = 0.45;
  const DuctModel grille{900, 700, 100};

  ox::CEngineCircuit& water = Coolant(*doc, kWater,
    "Engine water: 78 kW at full power, 2 kg/s, the radiator behind the oil cooler",
    ox::kCoolantWater, 2.0, 78);
  water.CoolantLimit = 115;
  // The engine outlets' ranges span the sweep from standing still (the default 80 to 120
  // deg C would clip both ends).
  doc->AddHex(kWater, EngineBlock("Engine", "Engine block and head", 60, 150));
  auto radiator = Duct("Radiator", "Front radiator, 700 x 450 mm, behind the oil cooler in the grille duct",
                       "water-radiator", width, height, 0, grille);
  radiator->SetInDuctOf(std::string(kOil) + ":Duct 1");
  doc->AddHex(kWater, std::move(radiator));

  ox::CEngineCircuit& oil = Coolant(*doc, kOil,
    "Engine oil: 14 kW at full power, 0.8 kg/s, through the full-face oil cooler in front",
    ox::kCoolantOil, 0.8, 14);
  oil.CoolantLimit = 140;
  doc->AddHex(kOil, EngineBlock("Engine", "Engine bearings, pistons and valve train", 70, 140));
  auto cooler = Duct("Oil Cooler",
                     "Condenser-style oil cooler, 700 x 450 mm, in front of the radiator; the duct's fans behind",
                     "condenser", width, height, 0, grille);
  // Two electric fans behind the radiator: their curve at 1.2 kg/m3, from shut-off to
  // free delivery.
  ox::DuctFan fan;
  fan.curve = {{0, 300}, {0.5, 280}, {1.0, 250}, {1.5, 205}, {2.0, 150}, {2.5, 80}, {3.0, 0}};
  fan.efficiency = 0.35;
  fan.mode = ox::kFanBelowSpeed;
  fan.switchSpeed = 15;
  cooler->SetFan(fan);
  doc->AddHex(kOil, std::move(cooler));
  return doc;
}

// --- Checking ------------------------------------------------------------------------

// Records everything the model shows, so a sample that is not clean is noticed.
class RecordingPlatform : public ox::PlatformServices {
 public:
  ox::MsgResult MessageBox(const std::string& text, ox::MsgIcon, ox::MsgButtons, const std::string&) override {
    messages.push_back(text);
    return ox::MsgResult::OK;
  }
  void Beep() override { ++beeps; }
  std::vector<std::string> messages;
  int beeps = 0;
};

bool Clean(const RecordingPlatform& platform, const std::string& what) {
  for (const auto& text : platform.messages) std::cerr << what << ": message: " << text << "\n";
  if (platform.beeps > 0) std::cerr << what << ": " << platform.beeps << " beep(s)\n";
  return platform.messages.empty() && platform.beeps == 0;
}

// Reads an example back as File Open does, validates and solves it, and prints its
// design point.
bool Check(const std::string& path) {
  RecordingPlatform platform;
  ox::SetPlatform(&platform);
  auto doc = ox::CCoolingSystem::MakeDefault();
  doc->ReadData(path);
  std::string messages;
  const bool valid = doc->IsValid(messages);
  if (!valid) std::cerr << path << ": not valid:\n" << messages;
  doc->Refresh();
  ox::SetPlatform(nullptr);
  const bool clean = Clean(platform, path);

  std::cout << path << "\n";
  for (const auto& item : doc->Items()) {
    auto* circuit = dynamic_cast<ox::CEngineCircuit*>(item.get());
    if (!circuit) continue;
    for (const auto& element : circuit->Elements()) {
      std::cout << "  " << circuit->Name() << " / " << element->Name() << ": in " << element->TInPrimary()
                << " deg C, out " << element->TOutPrimary() << " deg C\n";
    }
  }
  return valid && clean;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "Usage: oxtavel-make-samples REPO\n"
                 "Writes REPO/data/*.vkq and REPO/examples/*.csy and checks that every example solves.\n";
    return 2;
  }
  const std::string repo = argv[1];
  const std::string dataFolder = repo + "/data";
  const std::string examplesFolder = repo + "/examples";

  // The capacities and the data folder the samples are made and checked with: the
  // program's defaults, not whatever a user has saved.
  ox::MemorySettings settings;
  ox::SetSettings(&settings);
  ox::ReadSettings();
  ox::Options().DataPath = dataFolder;

  try {
    std::filesystem::create_directories(dataFolder);
    std::filesystem::create_directories(examplesFolder);
    for (const MatrixDesign& design : Matrices()) WriteMatrix(dataFolder, design);

    struct Example {
      std::string name;
      std::unique_ptr<ox::CCoolingSystem> (*make)();
    };
    const std::vector<Example> examples = {{"race-car", RaceCar}, {"minimal", Minimal}, {"road-car", RoadCar}};
    bool ok = true;
    for (const Example& example : examples) {
      RecordingPlatform platform;
      ox::SetPlatform(&platform);
      auto doc = example.make();
      // Saved as a user saves a solved system: the inlet temperatures are the design point's.
      doc->Refresh();
      const std::string path = examplesFolder + "/" + example.name + ".csy";
      doc->WriteData(path);
      ox::SetPlatform(nullptr);
      ok = Clean(platform, example.name) && ok;
      ok = Check(path) && ok;
    }
    return ok ? 0 : 1;
  } catch (const ox::OxError& e) {
    std::cerr << "oxtavel-make-samples: " << e.Description() << " (" << e.Number() << ", " << e.Source() << ")\n";
  } catch (const std::exception& e) {
    std::cerr << "oxtavel-make-samples: " << e.what() << "\n";
  }
  return 1;
}
