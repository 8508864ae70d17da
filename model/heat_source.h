#pragma once
// A heat source in a circuit: an engine block or another source of heat.
#include <typeinfo>

#include "model/element.h"

namespace ox {

class CHeatSource : public CElement {
 public:
  CHeatSource* AsHeatSource() override { return this; }
  static constexpr const char* kVersion = "C HEAT SOURCE 1.0";
  CHeatSource();

  const char* ClassName() const override { return "CHeatSource"; }

  int32_t CoolantTypePrimary() const override { return coolantTypePrimary_; }
  void SetCoolantTypePrimary(int32_t type) override;
  double SpecificHeatCapacityPrime() const { return specificHeatCapacityPrime_; }
  void SetSpecificHeatCapacityPrime(double cp);
  double MassFlowPrimary() const override { return massFlowPrimary_; }
  void SetMassFlowPrimary(double kgPerS) override;
  double HeatRejection() const { return heatRejection_; }
  void SetHeatRejection(double kW);
  double TInPrimary() const override { return tInPrimary_; }
  void SetTInPrimary(double celsius) override;
  double TOutPrimary() override;          // computes when an input changed
  double StoredTOutPrimary() const { return tOutPrimary_; }
  bool IsEngine() const { return isEngine_; }
  void SetIsEngine(bool engine) { isEngine_ = engine; }

  void ClearResults() override;
  std::unique_ptr<CElement> Clone() const override;
  // A class derived from this one has state of its own: it offers no copy.
  std::unique_ptr<CElement> CopyForSweep() const override {
    return typeid(*this) == typeid(CHeatSource) ? std::make_unique<CHeatSource>(*this) : nullptr;
  }
  void TakeSweepState(const CElement& copy) override { *this = dynamic_cast<const CHeatSource&>(copy); }
  bool IsValid(std::string& messages) override;
  void GetPrintData(std::string& text) override;
  void Draw(DrawingSurface& target, float x, float y, float size) override;
  void ReadData(const std::string& fileName, const std::string& section) override;
  void WriteData(const std::string& fileName, const std::string& section) override;

 private:
  void Calculate();
  void Fail(int errorNumber);  // beeps and marks the solution failed

  int16_t coolantTypePrimary_ = 0;
  double specificHeatCapacityPrime_ = 0;
  double massFlowPrimary_ = 0;
  double heatRejection_ = 0;
  double tInPrimary_ = 0;
  double tOutPrimary_ = 0;
  bool isEngine_ = false;
  bool isCalculated_ = false;
};

}  // namespace ox
