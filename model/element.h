#pragma once
// The contract every circuit element (heat source, ducted heat exchanger, intercooled
// heat exchanger) fulfils. A circuit sets the primary inputs, writes TInPrimary and
// reads TOutPrimary; the element recomputes lazily on that read when an input changed.
// An arithmetic failure inside the computation beeps and keeps the previous value;
// only error 10000 ("Excessive iteration") leaves TOutPrimary as an exception.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/channel.h"
#include "model/drawing_surface.h"

namespace ox {

class CDataFile;
class CDuctedHeatExchanger;
class CHeatSource;

// Why an element's solution failed, in the terms a user can act on where the inputs tell.
enum class SolveFault : uint8_t {
  None,
  NoCoolantFlow,      // coolant mass flow or its specific heat capacity is 0
  NoAirSpeed,         // the car's air speed is 0
  NoSecondaryFlow,    // the intercooling fluid's mass flow or heat capacity is 0
  NoMatrixData,       // a matrix table is missing or unusable
  DivisionByZero,
  Overflow,
  IterationLimit,     // the root finder reached its iteration limit
  FanTooWeak,         // a duct fan alone cannot drive air through its duct
  FrontFailed,        // the exchanger in front of it in its duct has no solution
  Other,
};
// The fault in words ("no coolant flow"); "" for None.
const char* SolveFaultText(SolveFault fault);
// The fault an error number stands for, where the inputs do not tell more.
SolveFault FaultOfError(int number);

class CElement {
 public:
  virtual ~CElement() = default;

  // The element as the kind a circuit sets up before every solve, or null: a virtual
  // call where a dynamic_cast would search the class hierarchy at every grid point.
  virtual CDuctedHeatExchanger* AsDucted() { return nullptr; }
  virtual CHeatSource* AsHeatSource() { return nullptr; }

  // "CHeatSource", "CDuctedHeatExchanger" or "CIntercooledHeatExchanger": the type name
  // written to the file.
  virtual const char* ClassName() const = 0;

  const std::string& Key() const { return key_; }
  void SetKey(const std::string& key) { key_ = key; }
  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  const std::string& Description() const { return description_; }
  void SetDescription(const std::string& text) { description_ = text; }

  virtual double MassFlowPrimary() const = 0;
  virtual void SetMassFlowPrimary(double kgPerS) = 0;
  virtual int32_t CoolantTypePrimary() const = 0;
  virtual void SetCoolantTypePrimary(int32_t type) = 0;
  virtual double TInPrimary() const = 0;
  virtual void SetTInPrimary(double celsius) = 0;
  // Coolant temperature leaving the element for the inputs last written.
  virtual double TOutPrimary() = 0;

  // Which matrix lookups behind the stored results took a table's edge value: a set of
  // ClampBits (model/extrapolation.h), 0 when all lay inside the data. Elements without
  // a matrix never extrapolate.
  virtual uint16_t ExtrapolationMask() const { return 0; }
  // The reasons of the stored results, one text per clamped argument ("car heat transfer:
  // air face velocity 23.4 m/s above the data's 18.0 m/s"); empty when none.
  virtual std::vector<std::string> Extrapolation() const { return {}; }
  // The reasons a mask kept by the range sweep stands for, without the arguments (only
  // the bits are kept per grid point); the edges come from the tables as loaded now.
  virtual std::vector<std::string> ExtrapolationOf(uint16_t /*mask*/) const { return {}; }

  // Whether one of the element's solutions failed (beeped and kept earlier values) since
  // the circuit last cleared the mark, at the start of its solution; SolveFault says why
  // the first of them failed.
  bool SolveFailed() const { return solveFailed_; }
  SolveFault Fault() const { return fault_; }
  void ClearSolveFailed() {
    solveFailed_ = false;
    fault_ = SolveFault::None;
  }
  // Sets every result to 0 and marks it stale, as in an element just read from a file;
  // the failure mark stays. A circuit without a solution at a point leaves its elements
  // so, whatever earlier points left in them.
  virtual void ClearResults() {}

  const std::shared_ptr<CChannels>& Channels() const { return channels_; }
  void SetChannels(std::shared_ptr<CChannels> channels) { channels_ = std::move(channels); }

  virtual std::unique_ptr<CElement> Clone() const = 0;
  // An exact copy of the whole state (inputs, tables, results, validity flags) for the
  // range sweep to solve on another thread; unlike Clone it reads no file. nullptr when
  // the class offers none: the sweep then solves its circuit in place on one thread.
  virtual std::unique_ptr<CElement> CopyForSweep() const { return nullptr; }
  // Takes over the whole state of a CopyForSweep copy of this element.
  virtual void TakeSweepState(const CElement& copy) { (void)copy; }
  virtual bool IsValid(std::string& messages) = 0;
  virtual void GetPrintData(std::string& text) = 0;
  // Draws the symbol into the square with top-left corner (x, y) and side size.
  virtual void Draw(DrawingSurface& target, float x, float y, float size) = 0;
  // While a drawing compares the system with a reference: the reference's element of the
  // same name and kind, whose values Draw shows in brackets beside its own. The circuit
  // sets it for the length of one Draw.
  void SetDrawReference(const CElement* reference) { drawReference_ = reference; }
  virtual void ReadData(const std::string& fileName, const std::string& section) = 0;
  virtual void WriteData(const std::string& fileName, const std::string& section) = 0;

 protected:
  CElement() : channels_(std::make_shared<CChannels>()) {}

  std::string key_;
  std::string name_;
  std::string description_;
  std::shared_ptr<CChannels> channels_;
  const CElement* drawReference_ = nullptr;  // see SetDrawReference
  bool solveFailed_ = false;  // set where a solution beeps
  SolveFault fault_ = SolveFault::None;
  // Records a failed solution (the caller beeps); the first fault since the mark was
  // cleared is the one kept.
  void MarkSolveFailed(SolveFault fault) {
    if (!solveFailed_) fault_ = fault;
    solveFailed_ = true;
  }
};

// A new element of the class a cooling system file names ("CHeatSource",
// "CDuctedHeatExchanger", "CIntercooledHeatExchanger"); nullptr for any other name.
std::unique_ptr<CElement> MakeElement(const std::string& className);

// Pieces every element symbol shares, in the symbol's square with top-left corner
// (x, y) and side size.
// Prints text with its top-left corner at (left, top).
void PrintAt(DrawingSurface& target, const std::string& text, double left, double top);
// The coolant connections in red: in from the left with an arrow head, out to the right.
void DrawCoolantConnections(DrawingSurface& target, double x, double y, double size);
// The warning mark of an element whose results rest on extrapolated matrix data: an
// exclamation mark in a triangle of the given side, centred at (cx, cy).
void DrawWarningMark(DrawingSurface& target, double cx, double cy, double side);
// The mark of a circuit without a solution at the design point: a grey circle struck
// through, of the given diameter, centred at (cx, cy).
void DrawNoSolutionMark(DrawingSurface& target, double cx, double cy, double side);
// The element's name in bold black, centred on cx with its top at top. A name is never
// struck through, whatever the surface's text mode; the mode is kept.
void PrintName(DrawingSurface& target, const std::string& name, double cx, double top);
// A value label: the value in `format` ("0.0") and its unit, and where the reference has
// the value too, the reference's in brackets: "98.3 C (96.1)", or "25.0 C (=)" where the
// two read the same.
std::string ValueLabel(double value, const char* format, const std::string& unit, const double* reference = nullptr);
// The coolant outlet temperature in red, standing above the end of the outlet line.
void DrawOutletTemperature(DrawingSurface& target, double celsius, double x, double y, double size,
                           const double* reference = nullptr);

// A validation check of a typed number: appends "<label> is not a number" and answers
// false for a value that is not finite (no other check can say anything about it).
bool FiniteField(std::string& messages, const char* label, double value);

// Line break of messages and print lines.
inline constexpr const char* kCrLf = "\r\n";
// The validation fallback when a check itself fails.
inline constexpr const char* kValidityTestError = "An error occurred while testing input data for validity";
// Shown when a block's version text differs from the class's own.
std::string VersionMismatchMessage(const std::string& fileName, const std::string& versionText);

// Reads section + ":FILEVERSION" from a loaded store; when it is not versionText the
// mismatch message is shown (OK button only) and the caller reads on.
void CheckBlockVersion(const CDataFile& store, const std::string& section, const std::string& fileName,
                       const std::string& versionText);

// Inside a catch block: passes the error being handled on under the caller's name, with
// its number and description unchanged. Anything that is not an OxError becomes one
// (out of memory as error 7, other failures as error 51 with their text).
[[noreturn]] void PassOnAs(const std::string& source);

}  // namespace ox
