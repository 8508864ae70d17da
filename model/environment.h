#pragma once
// Ambient conditions and the bounds of the range sweep; always the document's first item.
#include <cstdint>
#include <string>
#include <vector>

#include "model/document_item.h"

namespace ox {

// A condition the design must meet: a car velocity, a share of each circuit's heat
// rejection and an ambient air temperature, solved directly (not read off the grid).
struct OperatingPoint {
  std::string Name;
  double AirSpeed = 0;          // m/s
  double HeatRejectionPC = 100; // % of each circuit's heat rejection
  double AirTemperature = 0;    // deg C
  bool operator==(const OperatingPoint&) const = default;
};

class CEnvironment : public CDocumentItem {
 public:
  static constexpr const char* kVersion = "C ENVIRONMENT 1.0";
  // Largest step count of either sweep axis.
  static constexpr int kMaxRangeSteps = 1000;
  // Ambient air temperatures the validation accepts without a warning (deg C): winter
  // and desert testing.
  static constexpr double kMinAirTemperature = -50;
  static constexpr double kMaxAirTemperature = 60;

  std::string Key() const override { return "Environment"; }
  std::string Name() const override { return "Environment"; }

  double AirSpeedMax = 0;        // m/s: top of the speed range and the design point
  double AirSpeedMinPC = 0;      // % of AirSpeedMax
  // Set by the document before it validates (not stored): whether every duct has a fan
  // that runs standing still, so that a car velocity of 0 still moves air.
  bool DuctsDrivenAtRest = false;
  double AirTemperature = 0;     // deg C
  std::string Description;
  double HeatRejectionMinPC = 0; // % of each circuit's heat rejection
  int16_t RangeHeatSteps = 0;
  int16_t RangeSpeedSteps = 0;
  // Stored in the environment's block only when there are any.
  std::vector<OperatingPoint> OperatingPoints;

  double AirSpeedMin() const;    // AirSpeedMinPC x AirSpeedMax / 100

  std::unique_ptr<CEnvironment> Clone() const;
  std::unique_ptr<CDocumentItem> CloneItem() const override;
  bool IsValid(std::string& messages) override;
  void GetPrintData(std::string& text) override;
  void ReadData(const std::string& fileName, const std::string& section) override;
  void WriteData(const std::string& fileName, const std::string& section) override;
};

// One axis of the range sweep in single precision: the first value and the step.
struct SweepAxis {
  float first = 0;
  float step = 0;
};

// The sweep's speed axis over steps steps (0 to kMaxRangeSteps), and a circuit's heat
// rejection axis. A value too large for the axis raises err::Overflow naming the field
// and its value ("Car velocity 1E+308 m/s is too large to calculate with").
SweepAxis SpeedAxis(const CEnvironment& environment, int steps);
SweepAxis HeatAxis(const CEnvironment& environment, double heatRejection, int steps);

}  // namespace ox
