/*
 * Holds the ambient conditions and sweep bounds of a cooling system document, checks them, prints
 * them, and moves them to and from a keyed data file under a section that the caller gives.
 * SpeedAxis and HeatAxis turn the percentage bounds into single-precision sweep axes that end at
 * the full value. IsValid runs SpeedAxis only to surface its overflow message. ReadData and
 * WriteData share the key names and the numbering of operating points from 1, so a block that was
 * written reads back with its points in order.
 */
#include "model/environment.h"

#include <cmath>
#include <limits>

#include "model/element.h"
#include "numerics/error.h"
#include "numerics/checked.h"
#include "numerics/numtext.h"
#include "store/data_file.h"

namespace ox {

// Example: AirSpeedMax 40 m/s with AirSpeedMinPC 25 gives 10 m/s. GetPrintData reads an OxError
// from here as a result too large to calculate with.
double CEnvironment::AirSpeedMin() const { return Finite(AirSpeedMinPC * AirSpeedMax / 100); }

namespace {

// Source name carried by every overflow error that the two axis functions raise.
constexpr const char* kAxisSource = "CCoolingSystem.Refresh";
// Operating point n's keys: section + this + n + ":NAME" and so on.
constexpr const char* kOperatingPointTag = ":OPERATING POINT ";

// The axes hold float, so a value beyond float's largest magnitude, or one that is no number,
// cannot be an axis point. It is used after an overflow to decide which field to blame.
bool FitsAxis(double x) { return std::isfinite(x) && std::fabs(x) <= std::numeric_limits<float>::max(); }

[[noreturn]] void TooLarge(const std::string& field, double value, const std::string& unit) {
  Raise(err::Overflow, kAxisSource, field + " " + FormatGeneral(value) + " " + unit + " is too large to calculate with");
}

}  // namespace

SweepAxis SpeedAxis(const CEnvironment& environment, int steps) {
  try {
    SweepAxis axis;
    // The span from the minimum to the maximum speed is split into equal steps. With 0 steps the
    // step is 0 and the axis is a single point at AirSpeedMax.
    axis.step = steps > 0 ? Sng(Div(environment.AirSpeedMax - environment.AirSpeedMin(), steps)) : 0.0f;
    // The first point is taken back from the maximum by the rounded step, not set to AirSpeedMin,
    // so the axis is anchored at the design point. Example: max 40, min 10 and 6 steps give step 5
    // and first 40 - 30 = 10.
    axis.first = Sng(environment.AirSpeedMax - double(axis.step) * steps);
    return axis;
  } catch (const OxError& e) {
    // Only an overflow becomes a named message; any other error goes on unchanged.
    if (e.Number() != err::Overflow) throw;
  }
  if (!FitsAxis(environment.AirSpeedMax)) TooLarge("Car velocity", environment.AirSpeedMax, "m/s");
  // A maximum that fits cannot have caused the overflow, so the range percentage is blamed.
  // TooLarge never returns, so control never falls off the end.
  TooLarge("Range car velocity", environment.AirSpeedMinPC, "% of car velocity");
}

SweepAxis HeatAxis(const CEnvironment& environment, double heatRejection, int steps) {
  try {
    SweepAxis axis;
    // The step is the part of heatRejection above its minimum percentage, split into steps.
    // Example: 50 kW with HeatRejectionMinPC 40 gives a span of 30 kW; 3 steps give step 10 and
    // first 50 - 30 = 20 kW, which is 40 %.
    axis.step = steps > 0 ? Sng(Div(Div(Finite(heatRejection * (100 - environment.HeatRejectionMinPC)), 100), steps))
                          : 0.0f;
    axis.first = Sng(heatRejection - double(axis.step) * steps);
    return axis;
  } catch (const OxError& e) {
    if (e.Number() != err::Overflow) throw;
  }
  // The same blame order as SpeedAxis: the circuit's value first, then the percentage.
  if (!FitsAxis(heatRejection)) TooLarge("Heat rejection", heatRejection, "kW");
  TooLarge("Min heat rejection", environment.HeatRejectionMinPC, "% of the circuits' heat rejection");
}

std::unique_ptr<CEnvironment> CEnvironment::Clone() const {
  // DuctsDrivenAtRest is not copied; the copy keeps its default false until the document sets it.
  auto copy = std::make_unique<CEnvironment>();
  copy->AirSpeedMax = AirSpeedMax;
  copy->AirSpeedMinPC = AirSpeedMinPC;
  copy->AirTemperature = AirTemperature;
  copy->HeatRejectionMinPC = HeatRejectionMinPC;
  copy->Description = Description;
  copy->RangeHeatSteps = RangeHeatSteps;
  copy->RangeSpeedSteps = RangeSpeedSteps;
  copy->OperatingPoints = OperatingPoints;
  return copy;
}

// Returns the typed copy as the base-class pointer that the CDocumentItem interface declares.
std::unique_ptr<CDocumentItem> CEnvironment::CloneItem() const { return Clone(); }

bool CEnvironment::IsValid(std::string& messages) {
  // Each problem adds one line to messages instead of stopping at the first, and the result is
  // true only when none was added.
  messages.clear();
  try {
    // The texts name the fields as the editor labels them.
    const auto number = [&messages](const char* label, double value) {
      if (std::isfinite(value)) return true;
      messages += std::string(label) + " is not a number" + kCrLf;
      return false;
    };
    if (number("Car velocity", AirSpeedMax)) {
      // Zero is accepted when fans move air at rest; a negative velocity is reported either way.
      if (AirSpeedMax == 0 && !DuctsDrivenAtRest)
        messages += std::string("Car velocity is 0 m/s: without air flow through the ducts no point of the range "
                                "has a solution") + kCrLf;
      else if (AirSpeedMax < 0)
        messages += std::string("Car velocity must be greater than 0") + kCrLf;
    }
    if (number("Air temperature", AirTemperature) &&
        (AirTemperature < kMinAirTemperature || AirTemperature > kMaxAirTemperature))
      messages += "Air temperature " + FormatGeneral(AirTemperature) + " deg C is outside the range " +
                  FormatGeneral(kMinAirTemperature) + " to " + FormatGeneral(kMaxAirTemperature) + " deg C" + kCrLf;
    // The percentages are only checked to be numbers here; a value too large to calculate with is
    // caught by the SpeedAxis test below.
    number("Range car velocity", AirSpeedMinPC);
    number("Range heat rejection", HeatRejectionMinPC);
    const std::string most = std::to_string(kMaxRangeSteps);
    if (RangeHeatSteps < 0)
      messages += std::string("The number of steps in the heat rejection range must be 0 or greater") + kCrLf;
    if (RangeHeatSteps > kMaxRangeSteps)
      messages += "The number of steps in the heat rejection range must not be greater than " + most + kCrLf;
    if (RangeSpeedSteps < 0)
      messages += std::string("The number of steps in the speed range must be 0 or greater") + kCrLf;
    if (RangeSpeedSteps > kMaxRangeSteps)
      messages += "The number of steps in the speed range must not be greater than " + most + kCrLf;
    // Each operating point is checked on every field, so one point can add several lines.
    for (const OperatingPoint& p : OperatingPoints) {
      const std::string name = "Operating point \"" + p.Name + "\"";
      if (p.Name.empty()) messages += std::string("An operating point has no name") + kCrLf;
      // Standing still is the hardest case of a car with fans, and without them the point
      // says why it has no solution.
      if (!std::isfinite(p.AirSpeed) || p.AirSpeed < 0) messages += name + ": car velocity must be 0 or more" + kCrLf;
      if (!std::isfinite(p.HeatRejectionPC) || p.HeatRejectionPC < 0)
        messages += name + ": heat rejection must be 0 % or more" + kCrLf;
      if (!std::isfinite(p.AirTemperature) || p.AirTemperature < kMinAirTemperature ||
          p.AirTemperature > kMaxAirTemperature)
        messages += name + ": air temperature must lie between " + FormatGeneral(kMinAirTemperature) + " and " +
                    FormatGeneral(kMaxAirTemperature) + " deg C" + kCrLf;
    }
    // A value that is no number is reported as such above.
    if (RangeSpeedSteps >= 0 && RangeSpeedSteps <= kMaxRangeSteps && std::isfinite(AirSpeedMax) &&
        std::isfinite(AirSpeedMinPC)) {
      try {
        // Called only for its error, and the axis itself is discarded. The heat axis is not tried
        // here because it needs a circuit's heat rejection.
        SpeedAxis(*this, RangeSpeedSteps);
      } catch (const OxError& e) {
        messages += e.Description() + kCrLf;
      }
    }
  } catch (...) {
    // Any unexpected failure marks the data invalid. The lines found so far stay ahead of this
    // one.
    messages += std::string(kValidityTestError) + kCrLf;
    return false;
  }
  return messages.empty();
}

void CEnvironment::GetPrintData(std::string& text) {
  try {
    // Built in a local string and appended only at the end, so a failure partway leaves text as it
    // was.
    std::string lines = std::string("Environment:") + kCrLf;
    lines += "\tDescription = " + Description + kCrLf;
    lines += "\tMax car velocity = " + FormatGeneral(AirSpeedMax) + " [m/s]" + kCrLf;
    lines += "\tAir temperature = " + FormatGeneral(AirTemperature) + " [deg C]" + kCrLf;
    // The sweep: what the Range chart and the Table are over, and the design point.
    std::string minSpeed;
    try {
      minSpeed = FormatGeneral(AirSpeedMin()) + " [m/s]";
    } catch (const OxError&) {
      minSpeed = "too large to calculate with";
    }
    lines += "\tAir speed range = " + minSpeed + " (" + FormatGeneral(AirSpeedMinPC) + " [%] of max car velocity) to " +
             FormatGeneral(AirSpeedMax) + " [m/s] in " + std::to_string(RangeSpeedSteps) + " steps" + kCrLf;
    lines += "\tHeat rejection range = " + FormatGeneral(HeatRejectionMinPC) +
             " to 100 [%] of each circuit's heat rejection in " + std::to_string(RangeHeatSteps) + " steps" + kCrLf;
    lines += "\tDesign point = full heat rejection at " + FormatGeneral(AirSpeedMax) + " [m/s]" + kCrLf;
    for (const OperatingPoint& p : OperatingPoints)
      lines += "\tOperating point " + p.Name + " = " + FormatGeneral(p.AirSpeed) + " [m/s], " +
               FormatGeneral(p.HeatRejectionPC) + " [% heat], " + FormatGeneral(p.AirTemperature) + " [deg C]" + kCrLf;
    text += lines;
  } catch (...) {
    PassOnAs("CEnvironment.GetPrintData");
  }
}

void CEnvironment::ReadData(const std::string& fileName, const std::string& section) {
  try {
    // A fresh store per call, so the file is loaded again for each section read.
    CDataFile store;
    store.InitialiseStore("", {});
    store.LoadFile(fileName);
    // The block's version is checked before any field is assigned.
    CheckBlockVersion(store, section, fileName, kVersion);
    // Fields are assigned one by one, so a failure partway leaves the earlier ones already
    // changed. DuctsDrivenAtRest is never read.
    AirSpeedMax = store.GetNumber(section + ":AIR SPEED MAX");
    AirSpeedMinPC = store.GetNumber(section + ":AIR SPEED MIN PC");
    AirTemperature = store.GetNumber(section + ":AIR TEMPERATURE");
    Description = store.GetText(section + ":DESCRIPTION");
    HeatRejectionMinPC = store.GetNumber(section + ":HEAT REJECTION MIN PC");
    RangeHeatSteps = store.GetInt16(section + ":RANGE HEAT STEPS");
    RangeSpeedSteps = store.GetInt16(section + ":RANGE SPEED STEPS");
    // Cleared first so that points from an earlier read do not remain.
    OperatingPoints.clear();
    for (int n = 1;; ++n) {
      const std::string point = section + kOperatingPointTag + std::to_string(n);
      // Points are numbered from 1 and the first missing NAME key ends the list: with points 1, 2
      // and 4 stored, only 1 and 2 are read.
      if (!store.HasKey(point + ":NAME")) break;
      OperatingPoint p;
      p.Name = store.GetText(point + ":NAME");
      p.AirSpeed = store.GetNumber(point + ":AIR SPEED");
      p.HeatRejectionPC = store.GetNumber(point + ":HEAT REJECTION PC");
      p.AirTemperature = store.GetNumber(point + ":AIR TEMPERATURE");
      OperatingPoints.push_back(std::move(p));
    }
  } catch (...) {
    PassOnAs("CEnvironment.ReadData");
  }
}

void CEnvironment::WriteData(const std::string& fileName, const std::string& section) {
  try {
    CDataFile store;
    store.InitialiseStore("", {});
    store.SetValue(section + ":FILEVERSION", kVersion);
    store.SetValue(section + ":AIR SPEED MAX", AirSpeedMax);
    store.SetValue(section + ":AIR SPEED MIN PC", AirSpeedMinPC);
    store.SetValue(section + ":AIR TEMPERATURE", AirTemperature);
    store.SetValue(section + ":DESCRIPTION", Description);
    store.SetValue(section + ":HEAT REJECTION MIN PC", HeatRejectionMinPC);
    // ReadData does not read KEY or NAME back.
    store.SetValue(section + ":KEY", Key());
    store.SetValue(section + ":NAME", Name());
    store.SetValue(section + ":RANGE HEAT STEPS", RangeHeatSteps);
    store.SetValue(section + ":RANGE SPEED STEPS", RangeSpeedSteps);
    int n = 0;
    for (const OperatingPoint& p : OperatingPoints) {
      // ++n numbers the points 1, 2, 3 without gaps, which matches ReadData's loop. With no
      // points, no point keys are written.
      const std::string point = section + kOperatingPointTag + std::to_string(++n);
      store.SetValue(point + ":NAME", p.Name);
      store.SetValue(point + ":AIR SPEED", p.AirSpeed);
      store.SetValue(point + ":HEAT REJECTION PC", p.HeatRejectionPC);
      store.SetValue(point + ":AIR TEMPERATURE", p.AirTemperature);
    }
    store.SaveFile(fileName, true);
  } catch (...) {
    PassOnAs("CEnvironment.WriteData");
  }
}

}  // namespace ox
