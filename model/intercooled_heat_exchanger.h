#pragma once
// A fluid-to-fluid heat exchanger through which a stated heat load enters the circuit:
// the intercooling fluid (secondary, water or oil, called "coolant" in the element's own
// texts) gives up HeatRejection to the circuit's coolant (primary) across a matrix whose
// heat transfer coefficient comes from a matrix data file.
//
// Results are computed lazily (TOutPrimary and TOutSecondary run the solution when an
// input that clears the flag changed); TInSecondary and HeatTransferCoeff return what
// the last solution left. A failed solution beeps and keeps the flag cleared.
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <string>

#include "model/extrapolation.h"
#include "model/matrix_heat_exchanger.h"
#include "numerics/checked.h"

namespace ox {

class CIntercooledHeatExchanger : public CMatrixHeatExchanger {
 public:
  static constexpr const char* kVersion = "C INTERCOOLER 1.0";

  // Creates the four output channels, then takes oil as the intercooling fluid.
  CIntercooledHeatExchanger();

  const char* ClassName() const override { return "CIntercooledHeatExchanger"; }

  // 1 water, 2 oil: sets the intercooling fluid's specific heat capacity from the options
  // at that moment, as the coolant type (CMatrixHeatExchanger) does the coolant's.
  int32_t CoolantTypeSecondary() const { return coolantTypeSecondary_; }
  void SetCoolantTypeSecondary(int32_t type);
  double SpecificHeatCapacitySecondary() const { return specificHeatCapacitySecondary_; }  // kJ/kg.C

  // The mass flows do not mark the results stale (the circuit sets TInPrimary anyway).
  double MassFlowPrimary() const override { return massFlowPrimary_; }  // kg/s
  void SetMassFlowPrimary(double kgPerS) override;
  double MassFlowSecondary() const { return massFlowSecondary_; }  // kg/s, intercooling fluid
  void SetMassFlowSecondary(double kgPerS);
  double HeatRejection() const { return heatRejection_; }  // kW passed to the primary
  void SetHeatRejection(double kW);
  double TInPrimary() const override { return tInPrimary_; }
  void SetTInPrimary(double celsius) override;

  // Matrix file name without folder and extension; setting it loads the file.
  const std::string& VKQFilename() const { return vkqFilename_; }
  void SetVKQFilename(const std::string& name);

  // Results.
  double TOutPrimary() override;  // runs the solution when stale
  double TOutSecondary();         // runs the solution when stale
  double TInSecondary() const { return tInSecondary_; }
  double HeatTransferCoeff() const { return heatTransferCoeff_; }  // kW/C.m2
  double StoredTOutPrimary() const { return tOutPrimary_; }
  double StoredTOutSecondary() const { return tOutSecondary_; }
  bool ResultsValid() const { return resultsValid_; }

  const Table2D& HeatTransferTable() const { return heatTransferTable_; }

  // Extrapolated data: the heat transfer lookup of the latest solution.
  std::vector<std::string> Extrapolation() const override;
  std::vector<std::string> ExtrapolationOf(ClampMask mask) const override;

  // The clone keeps the channel collection it created for itself.
  void ClearResults() override;
  std::unique_ptr<CElement> Clone() const override;
  // A class derived from this one has state of its own: it offers no copy.
  std::unique_ptr<CElement> CopyForSweep() const override {
    return typeid(*this) == typeid(CIntercooledHeatExchanger) ? std::make_unique<CIntercooledHeatExchanger>(*this) : nullptr;
  }
  void TakeSweepState(const CElement& copy) override { *this = dynamic_cast<const CIntercooledHeatExchanger&>(copy); }
  void GetPrintData(std::string& text) override;
  void Draw(DrawingSurface& target, float x, float y, float size) override;
  void ReadData(const std::string& fileName, const std::string& section) override;
  void WriteData(const std::string& fileName, const std::string& section) override;

 private:
  void Solve();
  void Fail(int errorNumber);  // beeps and marks the solution failed
  void ValidityChecks(std::string& messages) const override;
  const char* BlockVersion() const override { return kVersion; }
  void CoolantTypeChanged() override { resultsValid_ = false; }
  void MatrixSizeChanged() override { resultsValid_ = false; }

  int32_t coolantTypeSecondary_ = 0;
  double specificHeatCapacitySecondary_ = 0;
  double massFlowPrimary_ = 0;
  double massFlowSecondary_ = 0;
  double heatRejection_ = 0;
  double tInPrimary_ = 0;
  std::string vkqFilename_;
  // Rows intercooling fluid flow, columns circuit coolant flow, values kW/C.m2.
  Table2D heatTransferTable_;

  double heatTransferCoeff_ = 0;
  double tOutPrimary_ = 0;
  double tInSecondary_ = 0;
  double tOutSecondary_ = 0;
  bool resultsValid_ = false;
};

}  // namespace ox
