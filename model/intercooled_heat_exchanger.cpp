#include "model/intercooled_heat_exchanger.h"

#include <exception>

#include "model/matrix_file.h"
#include "numerics/error.h"
#include "numerics/kalto.h"
#include "numerics/numtext.h"
#include "numerics/platform.h"
#include "store/data_file.h"

namespace ox {

namespace {

// The heat transfer table is indexed by mass flows, not air velocities: passing the
// reference density as the air density makes the lookup's density correction vanish.
constexpr double kReferenceDensity = 1.225;

}  // namespace

CIntercooledHeatExchanger::CIntercooledHeatExchanger() {
  channels_->Add("TOutPrimary", "TOutPrimary", "deg C", 80, 120, 2, 2);
  channels_->Add("TOutSecondary", "TOutSecondary", "deg C", 80, 120, 2, 3);
  channels_->Add("HeatRejected", "HeatRejected", "kW", 0, 200, 10, 1);
  channels_->Add("HeatTransferCoeff", "HeatTransferCoeff", "kW/C.m2", 0, 20, 1, 6);
  SetCoolantTypeSecondary(kCoolantOil);
}

void CIntercooledHeatExchanger::SetCoolantTypeSecondary(int32_t type) {
  coolantTypeSecondary_ = type;
  specificHeatCapacitySecondary_ = SpecificHeatOf(type, specificHeatCapacitySecondary_);
  resultsValid_ = false;
}

void CIntercooledHeatExchanger::SetMassFlowPrimary(double kgPerS) { massFlowPrimary_ = kgPerS; }

void CIntercooledHeatExchanger::SetMassFlowSecondary(double kgPerS) { massFlowSecondary_ = kgPerS; }

void CIntercooledHeatExchanger::SetHeatRejection(double kW) {
  heatRejection_ = kW;
  resultsValid_ = false;
}

void CIntercooledHeatExchanger::SetTInPrimary(double celsius) {
  tInPrimary_ = celsius;
  resultsValid_ = false;
}

void CIntercooledHeatExchanger::SetVKQFilename(const std::string& name) {
  vkqFilename_ = name;
  // Only the heat transfer table is used; the pressure drop data of the file are not.
  LoadMatrix(name, &heatTransferTable_, nullptr, nullptr);
  resultsValid_ = false;
}

double CIntercooledHeatExchanger::TOutPrimary() {
  if (!resultsValid_) Solve();
  return tOutPrimary_;
}

double CIntercooledHeatExchanger::TOutSecondary() {
  if (!resultsValid_) Solve();
  return tOutSecondary_;
}

// The heat load is given, so there is nothing to iterate: the circuit's coolant takes up
// the whole of it, and the matrix coefficient (per unit face area, referred to the
// difference between the intercooling fluid's outlet and the coolant inlet) places the
// intercooling fluid's temperatures around it. The intercooling fluid enters hotter and
// leaves at TOutSecondary, having given up the heat.
void CIntercooledHeatExchanger::Solve() {
  if (resultsValid_) return;
  clamps_.ResetAll();
  try {
    const double q = heatRejection_;
    // No flow and no matrix data are expected failures, checked before the divisions so
    // that they fail without the cost of an exception.
    const double coolantCapacity = specificHeatCapacityPrimary_ * massFlowPrimary_;
    if (const int fault = DivFault(q, coolantCapacity)) return Fail(fault);
    tOutPrimary_ = Finite(tInPrimary_ + Div(q, coolantCapacity));
    std::string lookupStatus;
    ClampReport clamp;
    heatTransferCoeff_ = HeatTransferLookup(massFlowPrimary_, massFlowSecondary_, heatTransferTable_, lookupStatus,
                                            kReferenceDensity, &clamp);
    clamps_.TakeRow(LookupAxis::kHeatTransferRow, clamp);
    clamps_.TakeCol(LookupAxis::kHeatTransferCol, clamp);
    const double conductance = heatTransferCoeff_ * matrixArea_;
    if (const int fault = DivFault(q, conductance)) return Fail(fault);
    tOutSecondary_ = Finite(tInPrimary_ + Div(q, conductance));
    const double secondaryCapacity = specificHeatCapacitySecondary_ * massFlowSecondary_;
    if (const int fault = DivFault(q, secondaryCapacity)) return Fail(fault);
    tInSecondary_ = Finite(tOutSecondary_ + Div(q, secondaryCapacity));
    resultsValid_ = true;
  } catch (const OxError& e) {
    Fail(e.Number());
  } catch (const std::exception&) {
    MarkSolveFailed(SolveFault::Other);
    Platform().Beep();
  }
}

void CIntercooledHeatExchanger::Fail(int number) {
  MarkSolveFailed(specificHeatCapacityPrimary_ * massFlowPrimary_ == 0           ? SolveFault::NoCoolantFlow
                  : specificHeatCapacitySecondary_ * massFlowSecondary_ == 0 ? SolveFault::NoSecondaryFlow
                                                                             : FaultOfError(number));
  Platform().Beep();
}

void CIntercooledHeatExchanger::ClearResults() {
  tOutPrimary_ = tOutSecondary_ = tInSecondary_ = heatTransferCoeff_ = 0;
  resultsValid_ = false;
  clamps_.ResetAll();
}

namespace {

const AxisName kHeatRowName{"intercooler heat transfer", "intercooling fluid flow", "kg/s"};
const AxisName kHeatColName{"intercooler heat transfer", "coolant flow", "kg/s"};
const AxisName* const kAxisNames[kLookupAxes] = {nullptr, nullptr, &kHeatRowName, &kHeatColName, nullptr};

}  // namespace

std::vector<std::string> CIntercooledHeatExchanger::Extrapolation() const { return ClampReasons(clamps_, kAxisNames); }

std::vector<std::string> CIntercooledHeatExchanger::ExtrapolationOf(ClampMask mask) const {
  std::vector<std::string> reasons;
  for (const auto axis : {LookupAxis::kHeatTransferRow, LookupAxis::kHeatTransferCol}) {
    const AxisName& name = *kAxisNames[static_cast<int>(axis)];
    for (const auto side : {ClampReport::kBelow, ClampReport::kAbove}) {
      if (!(mask & ClampBit(axis, side))) continue;
      try {
        reasons.push_back(
            ClampReason(name, side, TableEdge(heatTransferTable_, axis == LookupAxis::kHeatTransferRow, side)));
      } catch (const OxError&) {
        reasons.push_back(ClampReason(name, side));
      }
    }
  }
  return reasons;
}

std::unique_ptr<CElement> CIntercooledHeatExchanger::Clone() const {
  auto copy = std::make_unique<CIntercooledHeatExchanger>();
  copy->SetCoolantTypePrimary(coolantTypePrimary_);
  copy->SetCoolantTypeSecondary(coolantTypeSecondary_);
  copy->SetDescription(description_);
  copy->SetHeatRejection(heatRejection_);
  copy->SetVKQFilename(vkqFilename_);
  copy->SetKey(key_);
  copy->SetMassFlowPrimary(massFlowPrimary_);
  copy->SetMassFlowSecondary(massFlowSecondary_);
  copy->SetMatrixHeight(matrixHeight_);
  copy->SetMatrixWidth(matrixWidth_);
  copy->SetName(name_);
  return copy;
}

void CIntercooledHeatExchanger::ValidityChecks(std::string& messages) const {
  auto fail = [&messages](const char* text) {
    messages += text;
    messages += kCrLf;
  };
  // Without a file there is no table to scan: the missing choice is the one problem.
  const bool noFile = NoMatrixSelected(vkqFilename_);
  if (noFile) fail("No car heat transfer file is selected");
  for (int i = 1; !noFile && i <= heatTransferTable_.UBound1(); ++i) {
    for (int j = 1; j <= heatTransferTable_.UBound2(); ++j) {
      if (heatTransferTable_.At(i, j) <= 0) {
        fail("All values in the matrix data file must be greater than 0");
        break;
      }
    }
  }
  // The texts name the fields as the editor labels them.
  if (FiniteField(messages, "Intercooling fluid flow rate", massFlowSecondary_) && massFlowSecondary_ <= 0)
    fail("Intercooling fluid flow rate must be greater than 0");
  const bool height = FiniteField(messages, "Height", matrixHeight_);
  const bool width = FiniteField(messages, "Width", matrixWidth_);
  if (height && width && FiniteField(messages, "Face area", matrixArea_) && !(matrixArea_ > 0))
    fail("Face area must be greater than 0");
  if (FiniteField(messages, "Heat rejection to coolant", heatRejection_) && heatRejection_ <= 0)
    fail("Heat rejection to coolant must be greater than 0");
}

void CIntercooledHeatExchanger::GetPrintData(std::string& text) {
  try {
    AddLine(text, "\t" + name_ + ":");
    AddLine(text, "\t\tDescription = " + description_);
    AddLine(text, "\t\tCar data:");
    AddLine(text, "\t\t\tMatrix data file = " + vkqFilename_);
    AddLine(text, "\t\t\tIntercooling fluid flow rate = " + FormatGeneral(massFlowSecondary_) + " [kg/s]");
    AddMatrixSizeLines(text);
    AddLine(text, "\t\tHeat rejection to coolant = " + FormatGeneral(heatRejection_) + " [kW]");
    if (coolantTypeSecondary_ == kCoolantOil) AddLine(text, "\t\tIntercooling fluid = Oil");
    else if (coolantTypeSecondary_ == kCoolantWater) AddLine(text, "\t\tIntercooling fluid = Water");
  } catch (...) {
    PassOnAs("CIntercooledHeatExchanger.GetPrintData");
  }
}

void CIntercooledHeatExchanger::Draw(DrawingSurface& target, float x, float y, float size) {
  const double S = size;
  auto px = [&](double a) { return x + a * S; };
  auto py = [&](double b) { return y + b * S; };
  auto printAt = [&target](const std::string& text, double left, double top) { PrintAt(target, text, left, top); };

  // The exchanger, split between the coolant (top) and the intercooling fluid (bottom).
  target.SetForeColor(kMagenta);
  target.Box(px(0.25), py(0.35), px(0.75), py(0.85));
  target.Line(px(0.25), py(0.6), px(0.75), py(0.6));

  DrawCoolantConnections(target, x, y, S);

  // The intercooling fluid's loop through its pump.
  target.SetForeColor(kMagenta);
  target.Circle(px(0.5), py(1.25), 0.15 * S);
  target.Line(px(0.03), py(0.7), px(0.25), py(0.7));
  target.Line(px(0.75), py(0.7), px(0.97), py(0.7));
  target.Line(px(0.03), py(0.7), px(0.03), py(1.25));
  target.Line(px(0.97), py(0.7), px(0.97), py(1.25));
  target.Line(px(0.03), py(1.25), px(0.35), py(1.25));
  target.Line(px(0.65), py(1.25), px(0.97), py(1.25));
  target.Line(px(0.1), py(0.75), px(0.25), py(0.7));
  target.Line(px(0.1), py(0.65), px(0.25), py(0.7));

  PrintName(target, name_, px(0.5), py(0.1));

  // The reference's values in brackets, where the drawing compares.
  const auto* ref = dynamic_cast<const CIntercooledHeatExchanger*>(drawReference_);
  auto refOf = [ref](double CIntercooledHeatExchanger::*value) { return ref ? &(ref->*value) : nullptr; };
  DrawOutletTemperature(target, tOutPrimary_, x, y, S, refOf(&CIntercooledHeatExchanger::tOutPrimary_));
  std::string t;

  // The fluid rises up the left leg into the exchanger (the arrow at its inlet) and leaves
  // by the right one: each temperature stands beside the leg it belongs to.
  target.SetForeColor(kMagenta);
  t = ValueLabel(tInSecondary_, "0.0", "C", refOf(&CIntercooledHeatExchanger::tInSecondary_));
  printAt(t, px(0.05), py(1) - target.TextHeight(t) / 2);
  t = ValueLabel(tOutSecondary_, "0.0", "C", refOf(&CIntercooledHeatExchanger::tOutSecondary_));
  printAt(t, px(0.95) - target.TextWidth(t), py(1) - target.TextHeight(t) / 2);

  target.SetForeColor(kBlack);
  t = ValueLabel(heatRejection_, "0.0", "kW", refOf(&CIntercooledHeatExchanger::heatRejection_));
  printAt(t, px(0.5) - target.TextWidth(t) / 2, py(0.5) - target.TextHeight(t) / 2);
  t = ValueLabel(massFlowSecondary_, "0.0", "kg/s", refOf(&CIntercooledHeatExchanger::massFlowSecondary_));
  printAt(t, px(0.5) - target.TextWidth(t) / 2, py(0.75) - target.TextHeight(t) / 2);

  // Results beyond the matrix data: the mark at the cell's top right.
  if (ExtrapolationMask() != 0) DrawWarningMark(target, px(0.87), py(0.15), 0.18 * S);
}

void CIntercooledHeatExchanger::WriteData(const std::string& fileName, const std::string& section) {
  try {
    CDataFile store;
    StartBlock(store, section);
    store.SetValue(section + kTagCoolantTypePrimary, coolantTypePrimary_);
    store.SetValue(section + ":COOLANT TYPE SECOND", coolantTypeSecondary_);
    store.SetValue(section + kTagDescription, description_);
    store.SetValue(section + ":HEAT REJECTION", heatRejection_);
    store.SetValue(section + ":VKQ FILENAME", vkqFilename_);
    store.SetValue(section + kTagKey, key_);
    store.SetValue(section + ":MASS FLOW RATE PRIME", massFlowPrimary_);
    store.SetValue(section + ":MASS FLOW RATE SECOND", massFlowSecondary_);
    store.SetValue(section + kTagMatrixHeight, matrixHeight_);
    store.SetValue(section + kTagMatrixWidth, matrixWidth_);
    store.SetValue(section + kTagName, name_);
    FinishBlock(store, fileName, section);
  } catch (...) {
    PassOnAs("CIntercooledHeatExchanger.WriteData");
  }
}

void CIntercooledHeatExchanger::ReadData(const std::string& fileName, const std::string& section) {
  try {
    CDataFile store;
    ReadSharedTags(store, fileName, section);
    SetCoolantTypeSecondary(store.GetInt16(section + ":COOLANT TYPE SECOND"));
    SetHeatRejection(store.GetNumber(section + ":HEAT REJECTION"));
    SetVKQFilename(store.GetText(section + ":VKQ FILENAME"));
    SetMassFlowPrimary(store.GetNumber(section + ":MASS FLOW RATE PRIME"));
    SetMassFlowSecondary(store.GetNumber(section + ":MASS FLOW RATE SECOND"));
    channels_->ReadData(fileName, section);
  } catch (...) {
    PassOnAs("CIntercooledHeatExchanger.ReadData");
  }
}

}  // namespace ox
