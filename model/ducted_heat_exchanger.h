#pragma once
// A radiator or oil cooler whose matrix sits in an air duct of the car. The hot fluid
// of the circuit (primary) passes its heat to the air (secondary) that the car's motion
// drives through the duct. The duct air flow is scaled from wind-tunnel model
// measurements; the matrix performance comes from two matrix data files: the car
// matrix (heat transfer and loss coefficients) and the model matrix (pressure drop).
//
// Results are computed lazily by two solutions, each with its own validity flag:
// the air flow (MassFlowSecondary, FaceVelocity, PressureDrop, Drag, VelocityRatio) and
// the heat (HeatTransferCoeff, HeatExchanged, TOutPrimary, TOutSecondary). The getters
// MassFlowSecondary, TOutPrimary and TOutSecondary bring them up to date; the other
// result getters return what the last solution left, so read TOutPrimary first.
// A failed solution beeps and keeps its flag cleared; only the root finder's iteration
// limit (OxError 10000) leaves the getters as an exception.
#include <cstdint>
#include <memory>
#include <optional>
#include <typeinfo>
#include <string>
#include <vector>

#include "model/extrapolation.h"
#include "model/matrix_heat_exchanger.h"
#include "numerics/checked.h"

namespace ox {

// One point of a fan curve: air volume flow through the matrix (m3/s) and the fan's
// static pressure rise at that flow (Pa), at the reference density kDensity.
struct FanPoint {
  double flow = 0;
  double rise = 0;
  bool operator==(const FanPoint&) const = default;
};

// When a duct fan runs.
enum FanMode : int32_t {
  kFanOff = 0,
  kFanAlwaysOn = 1,
  kFanBelowSpeed = 2,  // while the car's air speed is below SwitchSpeed
};

// A fan in a ducted exchanger's duct. Its pressure rise adds to the ram pressure that
// drives the air through the duct; at a given volume flow the rise scales with the air
// density, so the duct equation holds it as rise / (0.5 x kDensity).
struct DuctFan {
  static constexpr double kDensity = 1.2;        // kg/m3 the curve refers to
  static constexpr double kDefaultEfficiency = 0.35;
  std::vector<FanPoint> curve;  // flows ascending, at least two points
  double efficiency = kDefaultEfficiency;  // electrical power = rise x flow / efficiency
  int32_t mode = kFanOff;
  double switchSpeed = 0;  // m/s, for kFanBelowSpeed

  bool RunsAt(double carSpeed) const {
    return mode == kFanAlwaysOn || (mode == kFanBelowSpeed && carSpeed < switchSpeed);
  }
  // The pressure rise at a volume flow, linear between the points and held at the end
  // values outside them (the report says on which side); 0 for an empty curve.
  double Rise(double flow, ClampReport* clamp = nullptr) const;
  // Electrical power at a volume flow, kW.
  double Power(double flow) const { return Rise(flow) * flow / efficiency / 1000; }
  // The mode in words: "off", "always on", "on below 15 m/s".
  std::string ModeText() const;
  bool operator==(const DuctFan&) const = default;
};

class CDuctedHeatExchanger : public CMatrixHeatExchanger {
 public:
  CDuctedHeatExchanger* AsDucted() override { return this; }
  static constexpr const char* kVersion = "C DHE 1.0";
  // The fan's tags, written only for an exchanger with a fan.
  static constexpr const char* kTagFanCurve = ":FAN CURVE";
  static constexpr const char* kTagFanEfficiency = ":FAN EFFICIENCY";
  static constexpr const char* kTagFanMode = ":FAN MODE";
  static constexpr const char* kTagFanSwitchSpeed = ":FAN SWITCH SPEED";
  // Written only for an exchanger that sits behind another in its duct.
  static constexpr const char* kTagInDuctOf = ":IN DUCT OF";

  // Creates the eight output channels; every number 0, texts and tables empty.
  CDuctedHeatExchanger();

  const char* ClassName() const override { return "CDuctedHeatExchanger"; }

  // --- Operating point (set by the circuit and the range sweep) ---
  double AirSpeed() const { return airSpeed_; }          // m/s, car free-stream speed
  void SetAirSpeed(double metresPerSecond);
  double TInSecondary() const { return tInSecondary_; }  // deg C, air inlet
  void SetTInSecondary(double celsius);
  double TInPrimary() const override { return tInPrimary_; }
  void SetTInPrimary(double celsius) override;
  double MassFlowPrimary() const override { return massFlowPrimary_; }
  void SetMassFlowPrimary(double kgPerS) override;
  // The coolant type (CMatrixHeatExchanger) sets the specific heat capacity; so can this.
  void SetSpecificHeatCapacityPrimary(double cp);

  // --- Car matrix ---
  double Angle() const { return angle_; }  // degrees from normal to the car centreline, 0..90
  void SetAngle(double degrees);
  // Width and height (CMatrixHeatExchanger) set the area; so can this, on its own.
  void SetMatrixArea(double squareMetres);
  // Matrix file names without folder and extension; setting one loads the file.
  const std::string& VKQFilenameCar() const { return vkqFilenameCar_; }
  void SetVKQFilenameCar(const std::string& name);

  // --- Wind-tunnel model ---
  double ModelAirSpeed() const { return modelAirSpeed_; }  // m/s
  void SetModelAirSpeed(double metresPerSecond);
  double ModelAirTemperature() const { return modelAirTemperature_; }  // deg C
  void SetModelAirTemperature(double celsius);
  double ModelPressureFront() const { return modelPressureFront_; }  // Pa
  void SetModelPressureFront(double pascals);
  double ModelPressureFrontBlanked() const { return modelPressureFrontBlanked_; }  // Pa
  void SetModelPressureFrontBlanked(double pascals);
  double ModelPressureBack() const { return modelPressureBack_; }  // Pa
  void SetModelPressureBack(double pascals);
  const std::string& ModelVKQFilename() const { return modelVkqFilename_; }
  void SetModelVKQFilename(const std::string& name);

  // --- Fan ---
  // The duct's fan; none by default. Setting it marks the air flow stale.
  const std::optional<DuctFan>& Fan() const { return fan_; }
  void SetFan(std::optional<DuctFan> fan);
  // Whether the fan ran, and its electrical power (kW), in the stored air flow solution.
  bool FanOn() const { return fanOn_; }
  double FanPower() const { return fanPower_; }

  // --- Stack: exchangers one behind the other in one duct ---
  // The exchanger whose duct this one sits in, behind it, as "<circuit key>:<element
  // key>"; "" for an exchanger with a duct of its own. The duct (its model data and fan)
  // is the front exchanger's; CCoolingSystem::LinkStacks sets up what follows from it.
  const std::string& InDuctOf() const { return inDuctOf_; }
  void SetInDuctOf(const std::string& front);
  // Set by CCoolingSystem::LinkStacks for a line of exchangers that validation accepts:
  // whether this exchanger takes its air from the one in front of it, and for the one at
  // the head of a line, the loss coefficient tables of the exchangers behind it (in line
  // order), whose losses its duct equation adds to its own at the duct's face velocity.
  bool Stacked() const { return stacked_; }
  const std::vector<Table2D>& LossesBehind() const { return lossesBehind_; }
  void SetStackLinks(bool stacked, std::vector<Table2D> lossesBehind);
  // The air a stacked exchanger receives: the air mass flow and outlet temperature of the
  // exchanger in front of it at the same operating point, or no solution there.
  struct StackAir {
    bool solved = false;
    double massFlow = 0;     // kg/s
    double temperature = 0;  // deg C
  };
  // Set before every solve of a stacked exchanger; it becomes the air inlet temperature.
  void SetStackAir(const StackAir& air);
  // What the drawing and the printed data name the exchanger whose air this one takes and
  // the one that takes its air ("" for none); CCoolingSystem::Draw and GetPrintData set
  // them for the length of one drawing or print.
  void SetDrawAirFrom(const std::string& name) { drawAirFrom_ = name; }
  void SetDrawAirTo(const std::string& name) { drawAirTo_ = name; }

  // --- Results ---
  // Air mass flow through the matrix, kg/s; runs the air flow solution when stale.
  double MassFlowSecondary();
  void SetMassFlowSecondary(double kgPerS);
  // Hot fluid and air outlet temperatures; run the heat solution when stale.
  double TOutPrimary() override;
  double TOutSecondary();
  double FaceVelocity() const { return faceVelocity_; }          // m/s
  double VelocityRatio() const { return velocityRatio_; }        // % of AirSpeed
  double PressureDrop() const { return pressureDrop_; }          // car matrix loss coefficient
  double Drag() const { return drag_; }                          // N
  double HeatTransferCoeff() const { return heatTransferCoeff_; }  // kW/C.m2
  double HeatExchanged() const { return heatExchanged_; }        // kW

  // The stored results as they stand, without bringing anything up to date (drawings
  // and reports show these).
  double StoredMassFlowSecondary() const { return massFlowSecondary_; }
  double StoredTOutPrimary() const { return tOutPrimary_; }
  double StoredTOutSecondary() const { return tOutSecondary_; }
  bool AirFlowValid() const { return airFlowValid_; }
  bool HeatValid() const { return heatValid_; }

  // The tables as loaded from the matrix files (grid table; pairs tables).
  const Table2D& HeatTransferTable() const { return heatTransferTable_; }
  const Table2D& CoefficientTable() const { return coefficientTable_; }
  const Table2D& PressureTable() const { return pressureTable_; }

  // --- Extrapolated data: the model pressure drop, the car loss coefficient and the car
  // heat transfer lookups of the latest solutions ---
  std::vector<std::string> Extrapolation() const override;
  std::vector<std::string> ExtrapolationOf(ClampMask mask) const override;

  // --- Element contract ---
  // The clone shares this element's channel collection.
  void ClearResults() override;
  std::unique_ptr<CElement> Clone() const override;
  // A class derived from this one has state of its own: it offers no copy.
  std::unique_ptr<CElement> CopyForSweep() const override {
    return typeid(*this) == typeid(CDuctedHeatExchanger) ? std::make_unique<CDuctedHeatExchanger>(*this) : nullptr;
  }
  void TakeSweepState(const CElement& copy) override { *this = dynamic_cast<const CDuctedHeatExchanger&>(copy); }
  void GetPrintData(std::string& text) override;
  void Draw(DrawingSurface& target, float x, float y, float size) override;
  void ReadData(const std::string& fileName, const std::string& section) override;
  void WriteData(const std::string& fileName, const std::string& section) override;

 private:
  void SolveAirFlow();
  // A stacked exchanger's air flow: the front's mass flow through its own matrix.
  void SolveStackedAirFlow();
  // The loss coefficients of the exchangers behind this one at face velocity v.
  float LossBehind(float v);
  double DragAt(float rho) const;
  // The duct equation with the fan's rise: answers the face velocity, leaving k the car
  // matrix loss coefficient at it; fails the air flow (answering nullopt) where the fan
  // and the ram pressure together cannot drive air through the duct.
  std::optional<double> SolveFanDrivenVelocity(double cIn, double rModel, float& k);
  void SolveHeat();
  // Beep and mark the solution failed, for the error number that failed it.
  void FailAirFlow(int errorNumber);
  void FailHeat(int errorNumber);
  void ValidityChecks(std::string& messages) const override;
  const char* BlockVersion() const override { return kVersion; }
  void CoolantTypeChanged() override { heatValid_ = false; }
  // Width and height keep the area in step but leave the results alone; every solve is
  // preceded by the circuit setting AirSpeed and TInPrimary, which marks both solutions
  // stale anyway.
  void MatrixSizeChanged() override {}

  double massFlowPrimary_ = 0;
  double tInPrimary_ = 0;
  double tInSecondary_ = 0;
  double airSpeed_ = 0;
  double angle_ = 0;
  std::string vkqFilenameCar_;
  std::string modelVkqFilename_;
  double modelAirSpeed_ = 0;
  double modelAirTemperature_ = 0;
  double modelPressureFront_ = 0;
  double modelPressureFrontBlanked_ = 0;
  double modelPressureBack_ = 0;
  std::optional<DuctFan> fan_;
  std::string inDuctOf_;
  bool stacked_ = false;
  std::vector<Table2D> lossesBehind_;
  StackAir stackAir_;
  std::string drawAirFrom_, drawAirTo_;

  Table2D heatTransferTable_;  // car matrix: rows face velocity at 1.225 kg/m3, columns hot fluid flow
  Table2D coefficientTable_;   // car matrix: (face velocity, loss coefficient)
  Table2D pressureTable_;      // model matrix: (face velocity, pressure drop in Pa at 1.225 kg/m3)

  double massFlowSecondary_ = 0;
  double faceVelocity_ = 0;
  double velocityRatio_ = 0;
  double pressureDrop_ = 0;
  double drag_ = 0;
  double heatTransferCoeff_ = 0;
  double heatExchanged_ = 0;
  double tOutPrimary_ = 0;
  double tOutSecondary_ = 0;
  bool fanOn_ = false;
  double fanPower_ = 0;

  bool airFlowValid_ = false;
  bool heatValid_ = false;
  // The speed, air inlet temperature and matrix area the stored air flow was solved for,
  // while it is the solved one (SetAirSpeed keeps it for the same inputs).
  bool airFlowReusable_ = false;
  double solvedAirSpeed_ = 0, solvedTInSecondary_ = 0, solvedMatrixArea_ = 0;
};

}  // namespace ox
