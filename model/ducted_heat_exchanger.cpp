#include "model/ducted_heat_exchanger.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <exception>
#include <optional>

#include "model/extrapolation.h"
#include "model/matrix_file.h"
#include "numerics/error.h"
#include "numerics/kalto.h"
#include "numerics/numtext.h"
#include "numerics/platform.h"
#include "store/data_file.h"

namespace ox {

namespace {

// Matrix data refer to this air density (kg/m3).
constexpr double kReferenceDensity = 1.225;
// Relative tolerance of the duct coefficient match in the air flow iteration.
constexpr double kAirFlowTolerance = 0.001;
// The value of pi the drag has always been computed with; kept so results stay
// comparable with earlier studies.
constexpr double kPi = 3.1415926;

}  // namespace

double DuctFan::Rise(double flow, ClampReport* clamp) const {
  if (clamp) *clamp = ClampReport{};
  if (curve.empty()) return 0;
  const auto held = [&](const FanPoint& end, ClampReport::Side side) {
    if (clamp) {
      clamp->row = side;
      clamp->rowArg = flow;
      clamp->rowEdge = end.flow;
    }
    return end.rise;
  };
  if (flow < curve.front().flow) return held(curve.front(), ClampReport::kBelow);
  if (flow > curve.back().flow) return held(curve.back(), ClampReport::kAbove);
  for (std::size_t i = 1; i < curve.size(); ++i) {
    const FanPoint& a = curve[i - 1];
    const FanPoint& b = curve[i];
    if (flow > b.flow) continue;
    const double span = b.flow - a.flow;
    return span > 0 ? a.rise + (b.rise - a.rise) * (flow - a.flow) / span : b.rise;
  }
  return curve.back().rise;
}

std::string DuctFan::ModeText() const {
  switch (mode) {
    case kFanOff:
      return "off";
    case kFanAlwaysOn:
      return "always on";
    case kFanBelowSpeed:
      return "on below " + FormatGeneral(switchSpeed) + " m/s";
    default:
      return "mode " + std::to_string(mode);
  }
}

CDuctedHeatExchanger::CDuctedHeatExchanger() {
  channels_->Add("TOutPrimary", "TOutPrimary", "deg C", 80, 120, 2, 2);
  channels_->Add("TOutAir", "TOutAir", "deg C", 80, 120, 2, 3);
  channels_->Add("HeatTransferCoeff", "HeatTransferCoeff", "kW/C.m2", 0, 20, 1, 6);
  channels_->Add("HeatRejected", "HeatRejected", "kW", 0, 400, 10, 1);
  channels_->Add("VAir", "VAir", "m/s", 0, 50, 2, 4);
  channels_->Add("VRatio", "VRatio", "%", 10, 30, 2, 8);
  channels_->Add("PressureDrop", "PressureDrop", "Cp", 0, 20, 1, 5);
  channels_->Add("Drag", "Drag", "N", 0, 200, 10, 7);
}

// ---------------------------------------------------------------------------------------
// Setters: each stores its value, then marks stale what the value feeds.

void CDuctedHeatExchanger::SetAirSpeed(double metresPerSecond) {
  // A circuit sets the speed before every solve. Within a row of the range sweep it is
  // the same speed every time; the air flow solved for it is kept when nothing it rests
  // on has changed since (every other input's setter marks it stale), so the result is
  // the same to the bit as solving it again.
  const auto same = [](double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); };
  const bool keep = airFlowValid_ && airFlowReusable_ && same(metresPerSecond, solvedAirSpeed_) &&
                    same(tInSecondary_, solvedTInSecondary_) && same(matrixArea_, solvedMatrixArea_);
  airSpeed_ = metresPerSecond;
  if (!keep) airFlowValid_ = false;
}

void CDuctedHeatExchanger::SetAngle(double degrees) {
  angle_ = degrees;
  airFlowValid_ = false;
}

void CDuctedHeatExchanger::SetModelAirSpeed(double metresPerSecond) {
  modelAirSpeed_ = metresPerSecond;
  airFlowValid_ = false;
}

void CDuctedHeatExchanger::SetModelAirTemperature(double celsius) {
  modelAirTemperature_ = celsius;
  airFlowValid_ = false;
}

void CDuctedHeatExchanger::SetModelPressureFront(double pascals) {
  modelPressureFront_ = pascals;
  airFlowValid_ = false;
}

void CDuctedHeatExchanger::SetModelPressureFrontBlanked(double pascals) {
  modelPressureFrontBlanked_ = pascals;
  airFlowValid_ = false;
}

void CDuctedHeatExchanger::SetModelPressureBack(double pascals) {
  modelPressureBack_ = pascals;
  airFlowValid_ = false;
}

void CDuctedHeatExchanger::SetFan(std::optional<DuctFan> fan) {
  fan_ = std::move(fan);
  airFlowValid_ = false;
}

void CDuctedHeatExchanger::SetInDuctOf(const std::string& front) {
  inDuctOf_ = front;
  airFlowValid_ = false;
  heatValid_ = false;
}

void CDuctedHeatExchanger::SetStackLinks(bool stacked, std::vector<Table2D> lossesBehind) {
  // Linked again at every build: only a change marks the solutions stale.
  if (stacked == stacked_ && lossesBehind == lossesBehind_) return;
  stacked_ = stacked;
  lossesBehind_ = std::move(lossesBehind);
  airFlowValid_ = false;
  heatValid_ = false;
}

void CDuctedHeatExchanger::SetStackAir(const StackAir& air) {
  stackAir_ = air;
  if (air.solved) tInSecondary_ = air.temperature;
  airFlowValid_ = false;
  heatValid_ = false;
}

void CDuctedHeatExchanger::SetMassFlowPrimary(double kgPerS) {
  massFlowPrimary_ = kgPerS;
  heatValid_ = false;
}

void CDuctedHeatExchanger::SetMassFlowSecondary(double kgPerS) {
  massFlowSecondary_ = kgPerS;
  airFlowReusable_ = false;  // the stored air flow is no longer the solved one
  heatValid_ = false;
}

void CDuctedHeatExchanger::SetSpecificHeatCapacityPrimary(double cp) {
  specificHeatCapacityPrimary_ = cp;
  heatValid_ = false;
}

void CDuctedHeatExchanger::SetTInPrimary(double celsius) {
  tInPrimary_ = celsius;
  heatValid_ = false;
}

void CDuctedHeatExchanger::SetTInSecondary(double celsius) {
  tInSecondary_ = celsius;
  heatValid_ = false;
}

void CDuctedHeatExchanger::SetMatrixArea(double squareMetres) {
  matrixArea_ = squareMetres;
  airFlowValid_ = false;
  heatValid_ = false;
}

void CDuctedHeatExchanger::SetVKQFilenameCar(const std::string& name) {
  vkqFilenameCar_ = name;
  // Only the car matrix's heat transfer and loss coefficients are kept; its pressure
  // curve is the model matrix's business.
  LoadMatrix(name, &heatTransferTable_, nullptr, &coefficientTable_);
  airFlowValid_ = false;
  heatValid_ = false;
}

void CDuctedHeatExchanger::SetModelVKQFilename(const std::string& name) {
  modelVkqFilename_ = name;
  // Only the model matrix's pressure curve is kept.
  LoadMatrix(name, nullptr, &pressureTable_, nullptr);
  airFlowValid_ = false;
  heatValid_ = false;
}

// ---------------------------------------------------------------------------------------
// Lazy result getters.

double CDuctedHeatExchanger::MassFlowSecondary() {
  if (!airFlowValid_) SolveAirFlow();
  return massFlowSecondary_;
}

double CDuctedHeatExchanger::TOutPrimary() {
  if (!heatValid_) SolveHeat();
  return tOutPrimary_;
}

double CDuctedHeatExchanger::TOutSecondary() {
  if (!heatValid_) SolveHeat();
  return tOutSecondary_;
}

// Air flow through duct and matrix. The duct's total loss, referred to the free-stream
// dynamic pressure, is taken to be the same in the car as in the wind-tunnel model; the
// car matrix's own loss follows its face velocity. So the face velocity V solves
//   (V / U)^2 (1 + C_in + K(V)) = R_m,
// where C_in is the loss ahead of the matrix and R_m the model's duct coefficient.
// Intermediates are held in single precision, as the matrix data themselves are.
// A running fan adds its rise to the ram pressure (SolveFanDrivenVelocity).
void CDuctedHeatExchanger::SolveAirFlow() {
  if (airFlowValid_) return;
  if (stacked_) return SolveStackedAirFlow();
  fanOn_ = fan_ && fan_->RunsAt(airSpeed_);
  fanPower_ = 0;
  try {
    std::string lookupStatus;
    ClampReport clamp;
    clamps_.Reset(LookupAxis::kModelDrop);
    clamps_.Reset(LookupAxis::kCarCoefficient);
    clamps_.Reset(LookupAxis::kFanCurve);
    const float rhoModel = AirDensity(Sng(modelAirTemperature_));
    const float dpModel = Sng(modelPressureFront_ - modelPressureBack_);
    // A missing matrix file leaves its tables empty, and a grid of it fails at every
    // point: such a solution fails here without the cost of an exception.
    if (pressureTable_.Empty()) return FailAirFlow(err::SubscriptOutOfRange);
    // Face velocity at which the model matrix loses the measured drop at tunnel density.
    const float vModel = VelocityFromPressureDrop(dpModel, rhoModel, pressureTable_, lookupStatus, &clamp);
    clamps_.TakeRow(LookupAxis::kModelDrop, clamp);
    const float qModel = Sng(std::pow(static_cast<double>(vModel), 2) * (static_cast<double>(rhoModel) * 0.5));
    const float cIn = Sng(Div(modelPressureFrontBlanked_ - modelPressureFront_ - qModel, qModel));
    const float cModel = Sng(Div(modelPressureFront_ - modelPressureBack_, qModel));
    const float rModel =
        Sng(std::pow(Div(vModel, modelAirSpeed_), 2) * static_cast<double>(Sng(Sng(cIn + 1.0) + cModel)));

    float k = 0;
    if (fanOn_) {
      const std::optional<double> v = SolveFanDrivenVelocity(cIn, rModel, k);
      if (!v) return;
      faceVelocity_ = *v;
    } else {
      // Start from the model's velocity ratio applied to the car's speed.
      faceVelocity_ = Finite(Div(vModel, modelAirSpeed_) * airSpeed_);

      std::string status = kBisectionNotStarted;
      for (;;) {
        // The coefficient kept is that of the last velocity tried, and so is its record.
        if (coefficientTable_.Empty()) return FailAirFlow(err::SubscriptOutOfRange);
        k = Sng(InterpolateTable(Sng(faceVelocity_), coefficientTable_, lookupStatus, &clamp));
        clamps_.TakeRow(LookupAxis::kCarCoefficient, clamp);
        // The duct's loss: this matrix's and, in a stack, those of the matrices behind it.
        const float kDuct = lossesBehind_.empty() ? k : Sng(double(k) + LossBehind(Sng(faceVelocity_)));
        const float r =
            Sng(std::pow(Div(faceVelocity_, airSpeed_), 2) * static_cast<double>(Sng(Sng(cIn + 1.0) + kDuct)));
        const float residual = Sng(static_cast<double>(r) - rModel);
        // The field takes the next guess even on the pass that converges: it ends one
        // secant step beyond the velocity that met the tolerance.
        NextGuessInterpolate(faceVelocity_, residual, status);
        const float relative = DivF(std::fabs(residual), rModel);
        if (relative <= static_cast<float>(kAirFlowTolerance)) break;
      }
    }

    float rho = AirDensity(Sng(tInSecondary_));
    massFlowSecondary_ = Finite(faceVelocity_ * matrixArea_ * static_cast<double>(rho));
    pressureDrop_ = k;
    rho = AirDensity(Sng(tInSecondary_));
    drag_ = DragAt(rho);
    // Standing still, only the fan moves the air: there is no ratio to the car's speed.
    velocityRatio_ = fanOn_ && airSpeed_ == 0 ? 0 : Finite(Div(faceVelocity_, airSpeed_) * 100);
    airFlowValid_ = true;
    airFlowReusable_ = true;
    solvedAirSpeed_ = airSpeed_;
    solvedTInSecondary_ = tInSecondary_;
    solvedMatrixArea_ = matrixArea_;
  } catch (const OxError& e) {
    if (e.Number() == err::ExcessiveIteration) {
      MarkSolveFailed(SolveFault::IterationLimit);
      throw;
    }
    FailAirFlow(e.Number());
  } catch (const std::exception&) {
    MarkSolveFailed(SolveFault::Other);
    Platform().Beep();
  }
}

// The duct equation with a running fan, in the face velocity V:
//   V^2 (1 + C_in + K(V)) = R_m U^2 + dp_f(V A) / (0.5 x 1.2),
// the fan's rise at the matrix's volume flow scaled to the duct's air density, which then
// cancels. The left side less the right is negative at V = 0 wherever the fan or the ram
// pressure drives air at all; the root is bracketed by doubling an upper bound and found
// by bisection, which needs no slope of the tabulated coefficient or the fan curve.
std::optional<double> CDuctedHeatExchanger::SolveFanDrivenVelocity(double cIn, double rModel, float& k) {
  constexpr double kHalfFanDensity = 0.5 * DuctFan::kDensity;
  const double ram = rModel * airSpeed_ * airSpeed_;
  std::string lookupStatus;
  ClampReport carClamp, fanClamp;
  const auto excess = [&](double v) {
    k = Sng(InterpolateTable(Sng(v), coefficientTable_, lookupStatus, &carClamp));
    const double rise = fan_->Rise(v * matrixArea_, &fanClamp);
    const double behind = lossesBehind_.empty() ? 0.0 : LossBehind(Sng(v));
    return Finite(v * v * (1 + cIn + k + behind) - ram - rise / kHalfFanDensity);
  };
  if (coefficientTable_.Empty()) {
    FailAirFlow(err::SubscriptOutOfRange);
    return std::nullopt;
  }
  if (!(matrixArea_ > 0)) {
    FailAirFlow(err::DivisionByZero);
    return std::nullopt;
  }
  if (excess(0) >= 0) {
    // Nothing drives the air: the fan's rise at no flow does not even meet the ram's
    // shortfall (or both are nil).
    MarkSolveFailed(SolveFault::FanTooWeak);
    Platform().Beep();
    return std::nullopt;
  }
  double lo = 0;
  double hi = std::max(1.0, std::fabs(airSpeed_));
  // The losses grow with V^2 and the rise is held beyond the curve, so a bound is found
  // unless the losses themselves are not positive.
  constexpr int kMaxDoublings = 64;
  for (int doublings = 0; excess(hi) <= 0; ++doublings) {
    if (doublings == kMaxDoublings) {
      FailAirFlow(err::Overflow);
      return std::nullopt;
    }
    lo = hi;
    hi *= 2;
  }
  // Halving down to the last representable step ends within about a hundred passes.
  for (int pass = 0; pass < 200 && hi - lo > 1e-12 * hi; ++pass) {
    const double mid = 0.5 * (lo + hi);
    if (mid <= lo || mid >= hi) break;
    (excess(mid) <= 0 ? lo : hi) = mid;
  }
  const double v = 0.5 * (lo + hi);
  excess(v);  // the coefficient and the records of the velocity kept
  clamps_.TakeRow(LookupAxis::kCarCoefficient, carClamp);
  clamps_.TakeRow(LookupAxis::kFanCurve, fanClamp);
  fanPower_ = Finite(fan_->Power(v * matrixArea_));
  return v;
}

// The matrix's drag along the car at the stored face velocity and loss coefficient.
double CDuctedHeatExchanger::DragAt(float rho) const {
  const double theta = angle_ / 360 * 2 * kPi;
  return Finite(std::pow(faceVelocity_, 2) * (static_cast<double>(rho) * 0.5) * pressureDrop_ * matrixArea_ *
                std::cos(theta));
}

float CDuctedHeatExchanger::LossBehind(float v) {
  double sum = 0;
  std::string lookupStatus;
  for (const Table2D& table : lossesBehind_) {
    if (table.Empty()) throw OxError(err::SubscriptOutOfRange, "CDuctedHeatExchanger.LossBehind", "No loss data");
    sum += Sng(InterpolateTable(v, table, lookupStatus));
  }
  return Sng(sum);
}

// Behind another exchanger in its duct, the air is the front's: its mass flow, at the
// front's outlet temperature (SetStackAir). The face velocity follows from this matrix's
// own inlet density and area, and the loss, drag and velocity ratio from that velocity.
void CDuctedHeatExchanger::SolveStackedAirFlow() {
  fanOn_ = false;
  fanPower_ = 0;
  clamps_.Reset(LookupAxis::kModelDrop);
  clamps_.Reset(LookupAxis::kCarCoefficient);
  clamps_.Reset(LookupAxis::kFanCurve);
  if (!stackAir_.solved) {
    MarkSolveFailed(SolveFault::FrontFailed);
    Platform().Beep();
    return;
  }
  try {
    if (coefficientTable_.Empty()) return FailAirFlow(err::SubscriptOutOfRange);
    const float rho = AirDensity(Sng(tInSecondary_));
    massFlowSecondary_ = stackAir_.massFlow;
    faceVelocity_ = Finite(Div(Div(massFlowSecondary_, rho), matrixArea_));
    std::string lookupStatus;
    ClampReport clamp;
    pressureDrop_ = Sng(InterpolateTable(Sng(faceVelocity_), coefficientTable_, lookupStatus, &clamp));
    clamps_.TakeRow(LookupAxis::kCarCoefficient, clamp);
    drag_ = DragAt(rho);
    velocityRatio_ = airSpeed_ == 0 ? 0 : Finite(Div(faceVelocity_, airSpeed_) * 100);
    airFlowValid_ = true;
    airFlowReusable_ = false;
  } catch (const OxError& e) {
    FailAirFlow(e.Number());
  } catch (const std::exception&) {
    MarkSolveFailed(SolveFault::Other);
    Platform().Beep();
  }
}

void CDuctedHeatExchanger::FailAirFlow(int number) {
  MarkSolveFailed(airSpeed_ == 0 && !fanOn_ && !stacked_ ? SolveFault::NoAirSpeed : FaultOfError(number));
  Platform().Beep();
}

void CDuctedHeatExchanger::FailHeat(int number) {
  MarkSolveFailed(specificHeatCapacityPrimary_ * massFlowPrimary_ == 0 ? SolveFault::NoCoolantFlow
                  : airSpeed_ == 0 && !fanOn_ && !stacked_          ? SolveFault::NoAirSpeed
                                                                    : FaultOfError(number));
  Platform().Beep();
}

// Heat passed from the hot fluid to the air: the tabulated coefficient (per unit face
// area and per degree of inlet temperature difference) at the face velocity that the air
// mass flow gives back, referred to standard density.
void CDuctedHeatExchanger::SolveHeat() {
  if (heatValid_) return;
  clamps_.Reset(LookupAxis::kHeatTransferRow);
  clamps_.Reset(LookupAxis::kHeatTransferCol);
  try {
    const float rho = AirDensity(Sng(tInSecondary_));
    const double airMassFlow = MassFlowSecondary();
    const float velocity = Sng(Div(Div(airMassFlow, rho), matrixArea_));
    std::string lookupStatus;
    ClampReport clamp;
    heatTransferCoeff_ = HeatTransferLookup(massFlowPrimary_, velocity, heatTransferTable_, lookupStatus, rho, &clamp);
    clamps_.TakeRow(LookupAxis::kHeatTransferRow, clamp);
    clamps_.TakeCol(LookupAxis::kHeatTransferCol, clamp);
    heatExchanged_ = Finite((tInPrimary_ - tInSecondary_) * matrixArea_ * heatTransferCoeff_);
    // No coolant flow and no air flow are expected failures, checked before the
    // divisions so that they fail without the cost of an exception.
    const double coolantCapacity = specificHeatCapacityPrimary_ * massFlowPrimary_;
    if (const int fault = DivFault(heatExchanged_, coolantCapacity)) return FailHeat(fault);
    tOutPrimary_ = Finite(tInPrimary_ - Div(heatExchanged_, coolantCapacity));
    // The air flow read above, not a second solve: a failed air flow is reported once.
    const double airCapacity = Options().CpAir * airMassFlow;
    if (const int fault = DivFault(heatExchanged_, airCapacity)) return FailHeat(fault);
    tOutSecondary_ = Finite(Div(heatExchanged_, airCapacity) + tInSecondary_);
    heatValid_ = true;
  } catch (const OxError& e) {
    if (e.Number() == err::ExcessiveIteration)
      throw OxError(err::ExcessiveIteration, "NextGuessInterpolate", "Excessive iteration");
    FailHeat(e.Number());
  } catch (const std::exception&) {
    MarkSolveFailed(SolveFault::Other);
    Platform().Beep();
  }
}

void CDuctedHeatExchanger::ClearResults() {
  massFlowSecondary_ = faceVelocity_ = velocityRatio_ = pressureDrop_ = drag_ = 0;
  heatTransferCoeff_ = heatExchanged_ = tOutPrimary_ = tOutSecondary_ = 0;
  fanOn_ = false;
  fanPower_ = 0;
  airFlowValid_ = heatValid_ = airFlowReusable_ = false;
  clamps_.ResetAll();
}

// ---------------------------------------------------------------------------------------
// Extrapolated matrix data.

namespace {

const AxisName kModelDropName{"model pressure drop", "measured drop", "Pa"};
const AxisName kCoefficientName{"car pressure coefficient", "air face velocity", "m/s"};
// The heat transfer table's velocities, and the lookup's argument, refer to 1.225 kg/m3.
const AxisName kHeatRowName{"car heat transfer", "air face velocity (referred to 1.225 kg/m3)", "m/s"};
const AxisName kHeatColName{"car heat transfer", "coolant flow", "kg/s"};
const AxisName kFanName{"fan curve", "air volume flow", "m3/s"};
const AxisName* const kAxisNames[kLookupAxes] = {&kModelDropName, &kCoefficientName, &kHeatRowName, &kHeatColName,
                                                 &kFanName};

}  // namespace

std::vector<std::string> CDuctedHeatExchanger::Extrapolation() const { return ClampReasons(clamps_, kAxisNames); }

std::vector<std::string> CDuctedHeatExchanger::ExtrapolationOf(ClampMask mask) const {
  std::vector<std::string> reasons;
  for (int a = 0; a < kLookupAxes; ++a) {
    const auto axis = static_cast<LookupAxis>(a);
    for (const auto side : {ClampReport::kBelow, ClampReport::kAbove}) {
      if (!(mask & ClampBit(axis, side))) continue;
      double edge = 0;
      try {
        switch (axis) {
          case LookupAxis::kModelDrop: {
            // The model curve's drops, referred to the tunnel's air density as the lookup did.
            const int row = side == ClampReport::kBelow ? 1 : pressureTable_.UBound1();
            edge = pressureTable_.At(row, 1) * AirDensity(Sng(modelAirTemperature_)) / kReferenceDensity;
            break;
          }
          case LookupAxis::kCarCoefficient:
            edge = TableEdge(coefficientTable_, true, side);
            break;
          case LookupAxis::kHeatTransferRow:
            edge = TableEdge(heatTransferTable_, true, side);
            break;
          case LookupAxis::kHeatTransferCol:
            edge = TableEdge(heatTransferTable_, false, side);
            break;
          case LookupAxis::kFanCurve:
            if (!fan_ || fan_->curve.empty()) throw OxError(err::SubscriptOutOfRange, "ExtrapolationOf", "no fan curve");
            edge = side == ClampReport::kBelow ? fan_->curve.front().flow : fan_->curve.back().flow;
            break;
        }
      } catch (const OxError&) {
        // A table that has gone since the sweep: the text names the side alone.
        reasons.push_back(ClampReason(*kAxisNames[a], side));
        continue;
      }
      reasons.push_back(ClampReason(*kAxisNames[a], side, edge));
    }
  }
  return reasons;
}

// ---------------------------------------------------------------------------------------

std::unique_ptr<CElement> CDuctedHeatExchanger::Clone() const {
  auto copy = std::make_unique<CDuctedHeatExchanger>();
  copy->SetName(name_);
  copy->SetKey(key_);
  copy->SetDescription(description_);
  copy->SetAirSpeed(airSpeed_);
  copy->SetAngle(angle_);
  copy->SetChannels(channels_);
  copy->SetMassFlowSecondary(massFlowSecondary_);
  copy->SetMassFlowPrimary(massFlowPrimary_);
  copy->SetMatrixArea(matrixArea_);
  copy->SetMatrixHeight(matrixHeight_);
  copy->SetMatrixWidth(matrixWidth_);
  copy->SetModelAirSpeed(modelAirSpeed_);
  copy->SetModelAirTemperature(modelAirTemperature_);
  copy->SetModelPressureBack(modelPressureBack_);
  copy->SetModelPressureFront(modelPressureFront_);
  copy->SetModelPressureFrontBlanked(modelPressureFrontBlanked_);
  copy->SetModelVKQFilename(modelVkqFilename_);
  copy->SetSpecificHeatCapacityPrimary(specificHeatCapacityPrimary_);
  copy->SetTInSecondary(tInSecondary_);
  copy->SetTInPrimary(tInPrimary_);
  copy->SetVKQFilenameCar(vkqFilenameCar_);
  copy->SetFan(fan_);
  copy->SetInDuctOf(inDuctOf_);
  copy->SetStackLinks(stacked_, lossesBehind_);
  copy->SetStackAir(stackAir_);
  copy->SetTInSecondary(tInSecondary_);
  return copy;
}

namespace {

void FanChecks(const DuctFan& fan, std::string& messages) {
  auto fail = [&messages](const char* text) {
    messages += text;
    messages += kCrLf;
  };
  bool numbers = true;
  for (const FanPoint& p : fan.curve) numbers = numbers && std::isfinite(p.flow) && std::isfinite(p.rise);
  if (!numbers) fail("Fan curve values must be numbers");
  if (fan.curve.size() < 2) fail("The fan curve needs at least two points");
  bool ascending = true;
  for (std::size_t i = 1; i < fan.curve.size(); ++i) ascending = ascending && fan.curve[i].flow > fan.curve[i - 1].flow;
  if (numbers && !ascending) fail("Fan curve flows must be ascending");
  if (numbers && !fan.curve.empty() && fan.curve.front().flow < 0) fail("Fan curve flows must not be negative");
  if (FiniteField(messages, "Fan efficiency", fan.efficiency) && !(fan.efficiency > 0 && fan.efficiency <= 1))
    fail("Fan efficiency must be greater than 0 and not more than 1");
  if (fan.mode < kFanOff || fan.mode > kFanBelowSpeed) fail("Fan mode must be off, always on or on below a speed");
  if (FiniteField(messages, "Fan switch speed", fan.switchSpeed) && fan.mode == kFanBelowSpeed &&
      !(fan.switchSpeed > 0))
    fail("Fan switch speed must be greater than 0");
}

}  // namespace

void CDuctedHeatExchanger::ValidityChecks(std::string& messages) const {
  auto fail = [&messages](const char* text) {
    messages += text;
    messages += kCrLf;
  };
  // The texts name the fields as the editor labels them. A field that is not a number is
  // told as such; the checks of its value are left out.
  const bool angle = FiniteField(messages, "Angle", angle_);
  const bool height = FiniteField(messages, "Height", matrixHeight_);
  const bool width = FiniteField(messages, "Width", matrixWidth_);
  // Behind another exchanger, the duct's model data are the front's: this one's own stay
  // in the file unused, and are not checked.
  std::string unused;
  std::string& modelMessages = stacked_ ? unused : messages;
  const bool tunnelSpeed = FiniteField(modelMessages, "Tunnel velocity", modelAirSpeed_) && !stacked_;
  const bool tunnelTemperature = FiniteField(modelMessages, "Tunnel air temperature", modelAirTemperature_) && !stacked_;
  const bool front = FiniteField(modelMessages, "Front pressure", modelPressureFront_) && !stacked_;
  FiniteField(modelMessages, "Rear pressure", modelPressureBack_);
  const bool blanked = FiniteField(modelMessages, "Blanked front pressure", modelPressureFrontBlanked_) && !stacked_;
  if (angle && (angle_ < 0 || angle_ > 90)) fail("Angle must be between 0 and 90 degrees");
  // Without a file there is no table to scan: the missing choice is the one problem.
  const bool noCar = NoMatrixSelected(vkqFilenameCar_);
  if (noCar) fail("No car pressure drop file is selected");
  for (int i = 1; !noCar && i <= heatTransferTable_.UBound1(); ++i) {
    for (int j = 1; j <= heatTransferTable_.UBound2(); ++j) {
      if (heatTransferTable_.At(i, j) <= 0) {
        fail("All heat transfer coefficient and face velocity values in the matrix data file must be greater than 0");
        break;
      }
    }
  }
  if (massFlowPrimary_ <= 0) fail("Hot fluid mass flow must be greater than 0");
  // Height times width can leave the numbers (1e308 mm by 1e308 mm).
  if (height && width && FiniteField(messages, "Face area", matrixArea_) && !(matrixArea_ > 0))
    fail("Face area must be greater than 0");
  const bool noModel = !stacked_ && NoMatrixSelected(modelVkqFilename_);
  if (noModel) fail("No model pressure drop file is selected");
  for (int i = 1; !noModel && !stacked_ && i <= pressureTable_.UBound1(); ++i) {
    for (int j = 0; j <= 1; ++j) {
      if (pressureTable_.At(i, j) <= 0) {
        fail("All pressure drop and face velocity values in the matrix data file must be greater than 0");
        break;
      }
    }
  }
  if (blanked && modelPressureFrontBlanked_ <= 0) fail("Blanked front pressure must be greater than 0");
  if (front && modelPressureFront_ <= 0) fail("Front pressure must be greater than 0");
  if (front && blanked && modelPressureFront_ > modelPressureFrontBlanked_)
    fail("Front pressure must be less than or equal to blanked front pressure");
  if (tunnelTemperature && modelAirTemperature_ <= 0) fail("Tunnel air temperature must be greater than 0");
  if (tunnelSpeed && modelAirSpeed_ <= 0) fail("Tunnel velocity must be greater than 0");
  if (specificHeatCapacityPrimary_ <= 0) fail("Specific heat capacity of hot fluid must be greater than 0");
  if (fan_ && !stacked_) FanChecks(*fan_, messages);
}

void CDuctedHeatExchanger::GetPrintData(std::string& text) {
  try {
    AddLine(text, "\t" + name_ + ":");
    AddLine(text, "\t\tDescription = " + description_);
    AddLine(text, "\t\tCar data:");
    AddLine(text, "\t\t\tMatrix data file = " + vkqFilenameCar_);
    AddLine(text, "\t\t\tAngle = " + FormatGeneral(angle_) + " [deg]");
    AddMatrixSizeLines(text);
    // By name where the line is linked; as stored where it is not (validation says why).
    if (!inDuctOf_.empty()) AddLine(text, "\t\tIn the duct of = " + (drawAirFrom_.empty() ? inDuctOf_ : drawAirFrom_));
    AddLine(text, "\t\tModel data:");
    AddLine(text, "\t\t\tTunnel velocity = " + FormatGeneral(modelAirSpeed_) + " [m/s]");
    AddLine(text, "\t\t\tTunnel air temperature = " + FormatGeneral(modelAirTemperature_) + " [deg C]");
    AddLine(text, "\t\t\tBlanked front pressure = " + FormatNumber(modelPressureFrontBlanked_, "0.0") + " [Pa]");
    AddLine(text, "\t\t\tFront pressure = " + FormatNumber(modelPressureFront_, "0.0") + " [Pa]");
    AddLine(text, "\t\t\tRear pressure = " + FormatNumber(modelPressureBack_, "0.0") + " [Pa]");
    AddLine(text, "\t\t\tMatrix data file = " + modelVkqFilename_);
    if (fan_) {
      AddLine(text, "\t\tFan:");
      std::string curve;
      for (const FanPoint& p : fan_->curve)
        curve += (curve.empty() ? "" : "; ") + FormatGeneral(p.flow) + " m3/s " + FormatGeneral(p.rise) + " Pa";
      AddLine(text, "\t\t\tCurve = " + curve);
      AddLine(text, "\t\t\tEfficiency = " + FormatGeneral(fan_->efficiency));
      AddLine(text, "\t\t\tMode = " + fan_->ModeText());
      AddLine(text, "\t\t\tAt the design point = " +
                        (fanOn_ ? "on, " + FormatNumber(fanPower_, "0.00") + " [kW]" : std::string("off")));
    }
  } catch (...) {
    PassOnAs("CDuctedHeatExchanger.GetPrintData");
  }
}

void CDuctedHeatExchanger::Draw(DrawingSurface& target, float x, float y, float size) {
  const double S = size;
  auto px = [&](double a) { return x + a * S; };
  auto py = [&](double b) { return y + b * S; };
  auto printAt = [&target](const std::string& text, double left, double top) { PrintAt(target, text, left, top); };

  // The matrix in its duct.
  target.SetForeColor(kBlue);
  target.Box(px(0.25), py(0.25), px(0.75), py(0.75));

  // Coolant in from the left, out to the right.
  DrawCoolantConnections(target, x, y, S);

  // Air in from the top, out at the bottom.
  target.SetForeColor(kBlue);
  target.Line(px(0.5), py(0), px(0.5), py(0.25));
  target.Line(px(0.5), py(0.75), px(0.5), py(1));
  target.Line(px(0.45), py(0.85), px(0.5), py(1));
  target.Line(px(0.55), py(0.85), px(0.5), py(1));

  PrintName(target, name_, px(0.5), py(1.1));

  // The reference's values in brackets, where the drawing compares.
  const auto* ref = dynamic_cast<const CDuctedHeatExchanger*>(drawReference_);
  auto refOf = [ref](double CDuctedHeatExchanger::*value) { return ref ? &(ref->*value) : nullptr; };
  DrawOutletTemperature(target, tOutPrimary_, x, y, S, refOf(&CDuctedHeatExchanger::tOutPrimary_));
  std::string t;

  target.SetForeColor(kBlue);
  t = ValueLabel(tInSecondary_, "0.0", "C", refOf(&CDuctedHeatExchanger::tInSecondary_));
  printAt(t, px(0.6), py(0.05));
  t = ValueLabel(tOutSecondary_, "0.0", "C", refOf(&CDuctedHeatExchanger::tOutSecondary_));
  printAt(t, px(0.6), py(0.8));

  target.SetForeColor(kBlack);
  // An air temperature the density cannot be computed for leaves its label out; the
  // drawing itself must never fail.
  try {
    const double density = AirDensity(Sng(tInSecondary_));
    std::optional<double> refDensity;
    try {
      if (ref) refDensity = AirDensity(Sng(ref->tInSecondary_));
    } catch (const OxError&) {
    }
    t = ValueLabel(density, "0.00", "kg/m3", refDensity ? &*refDensity : nullptr);
    printAt(t, px(0.4) - target.TextWidth(t), py(0.8));
  } catch (const OxError&) {
  }
  const double speed = ShownAirSpeed(airSpeed_), refSpeed = ref ? ShownAirSpeed(ref->airSpeed_) : 0;
  t = ValueLabel(speed, "0.0", AirSpeedUnit(), ref ? &refSpeed : nullptr);
  printAt(t, px(0.4) - target.TextWidth(t), py(0.05));
  t = ValueLabel(heatExchanged_, "0.0", "kW", refOf(&CDuctedHeatExchanger::heatExchanged_));
  printAt(t, px(0.5) - target.TextWidth(t) / 2, py(0.25));
  t = ValueLabel(faceVelocity_, "0.0", "m/s", refOf(&CDuctedHeatExchanger::faceVelocity_));
  printAt(t, px(0.5) - target.TextWidth(t) / 2, py(0.75) - target.TextHeight(t));

  // Results beyond the matrix data: the mark in the middle of the matrix.
  if (ExtrapolationMask() != 0) DrawWarningMark(target, px(0.5), py(0.5), 0.2 * S);

  // The duct's fan behind the matrix, on the air outlet: blue with its blades where it
  // runs at the drawn point, grey where it stands. An exchanger behind another has the
  // front's duct, and with it the front's fan.
  if (fan_ && !stacked_) {
    const double cx = px(0.5), cy = py(0.8), radius = 0.05 * S;
    target.SetForeColor(fanOn_ ? kBlue : kGrey);
    target.Circle(cx, cy, radius);
    if (fanOn_) {
      const double blade = 0.7 * radius;
      target.Line(cx - blade, cy - blade, cx + blade, cy + blade);
      target.Line(cx - blade, cy + blade, cx + blade, cy - blade);
    }
  }
  // A line of exchangers in one duct: where the air comes from, above the inlet
  // temperature (which is the air between the two), and where it goes, below the outlet
  // temperature. Like the name, they stand where the values are struck through.
  if (drawAirFrom_.empty() && drawAirTo_.empty()) return;
  const bool struck = target.TextStruck();
  target.SetTextStruck(false);
  target.SetForeColor(kBlue);
  if (!drawAirFrom_.empty()) printAt("from " + drawAirFrom_, px(0.6), py(0.05) - target.TextHeight("X"));
  if (!drawAirTo_.empty()) printAt("to " + drawAirTo_, px(0.6), py(0.8) + target.TextHeight("X"));
  target.SetTextStruck(struck);
}

void CDuctedHeatExchanger::WriteData(const std::string& fileName, const std::string& section) {
  try {
    CDataFile store;
    StartBlock(store, section);
    store.SetValue(section + kTagDescription, description_);
    store.SetValue(section + ":AIRSPEED", airSpeed_);
    store.SetValue(section + ":ANGLE", angle_);
    store.SetValue(section + kTagCoolantTypePrimary, coolantTypePrimary_);
    store.SetValue(section + kTagKey, key_);
    store.SetValue(section + ":MASS FLOW PRIME", massFlowPrimary_);
    store.SetValue(section + kTagMatrixHeight, matrixHeight_);
    store.SetValue(section + kTagMatrixWidth, matrixWidth_);
    store.SetValue(section + ":MODEL AIR SPEED", modelAirSpeed_);
    store.SetValue(section + ":MODEL AIR TEMPERATURE", modelAirTemperature_);
    store.SetValue(section + ":MODEL PRESSURE BACK", modelPressureBack_);
    store.SetValue(section + ":MODEL PRESSURE FRONT", modelPressureFront_);
    store.SetValue(section + ":MODEL PRESSURE FRONT BLANKED", modelPressureFrontBlanked_);
    store.SetValue(section + ":MODEL VKQ FILENAME", modelVkqFilename_);
    store.SetValue(section + kTagName, name_);
    store.SetValue(section + ":T IN COLD", tInSecondary_);
    store.SetValue(section + ":T IN HOT", tInPrimary_);
    store.SetValue(section + ":VKQ FILENAME CAR", vkqFilenameCar_);
    if (fan_) {
      // As the matrix files store their tables: a row per point, [flow, pressure rise].
      Table2D curve;
      if (!fan_->curve.empty()) {
        curve = Table2D(static_cast<int>(fan_->curve.size()) - 1, 1);
        for (std::size_t i = 0; i < fan_->curve.size(); ++i) {
          curve.At(static_cast<int>(i), 0) = fan_->curve[i].flow;
          curve.At(static_cast<int>(i), 1) = fan_->curve[i].rise;
        }
      }
      store.SetArray(section + kTagFanCurve, curve);
      store.SetValue(section + kTagFanEfficiency, fan_->efficiency);
      store.SetValue(section + kTagFanMode, fan_->mode);
      store.SetValue(section + kTagFanSwitchSpeed, fan_->switchSpeed);
    }
    if (!inDuctOf_.empty()) store.SetValue(section + kTagInDuctOf, inDuctOf_);
    FinishBlock(store, fileName, section);
  } catch (...) {
    PassOnAs("CDuctedHeatExchange.WriteData");
  }
}

void CDuctedHeatExchanger::ReadData(const std::string& fileName, const std::string& section) {
  try {
    CDataFile store;
    ReadSharedTags(store, fileName, section);
    SetAirSpeed(store.GetNumber(section + ":AIRSPEED"));
    SetAngle(store.GetNumber(section + ":ANGLE"));
    SetMassFlowPrimary(store.GetNumber(section + ":MASS FLOW PRIME"));
    SetModelAirSpeed(store.GetNumber(section + ":MODEL AIR SPEED"));
    SetModelAirTemperature(store.GetNumber(section + ":MODEL AIR TEMPERATURE"));
    SetModelPressureBack(store.GetNumber(section + ":MODEL PRESSURE BACK"));
    SetModelPressureFront(store.GetNumber(section + ":MODEL PRESSURE FRONT"));
    SetModelPressureFrontBlanked(store.GetNumber(section + ":MODEL PRESSURE FRONT BLANKED"));
    SetModelVKQFilename(store.GetText(section + ":MODEL VKQ FILENAME"));
    SetTInSecondary(store.GetNumber(section + ":T IN COLD"));
    SetTInPrimary(store.GetNumber(section + ":T IN HOT"));
    SetVKQFilenameCar(store.GetText(section + ":VKQ FILENAME CAR"));
    std::optional<DuctFan> fan;
    if (store.HasKey(section + kTagFanCurve) || store.HasKey(section + kTagFanMode)) {
      fan.emplace();
      const Table2D curve = store.GetArray(section + kTagFanCurve);
      for (int i = 0; !curve.Empty() && i <= curve.UBound1(); ++i)
        fan->curve.push_back({curve.At(i, 0), curve.UBound2() >= 1 ? curve.At(i, 1) : 0});
      fan->efficiency = store.GetNumber(section + kTagFanEfficiency, DuctFan::kDefaultEfficiency);
      fan->mode = store.GetInt32(section + kTagFanMode);
      fan->switchSpeed = store.GetNumber(section + kTagFanSwitchSpeed);
    }
    SetFan(std::move(fan));
    SetInDuctOf(store.HasKey(section + kTagInDuctOf) ? store.GetText(section + kTagInDuctOf) : std::string());
    channels_->ReadData(fileName, section);
  } catch (...) {
    PassOnAs("CDuctedHeatExchange.ReadData");
  }
}

}  // namespace ox
