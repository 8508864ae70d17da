/*
 * Implements the shared pieces of the element contract: the factory that builds an element from
 * the class name a cooling system file stores, the texts of solve faults and the faults error
 * numbers map to, validation and file-version checks, error re-raising under a caller's name, and
 * the drawing helpers every element symbol uses. The drawing helpers leave the colour they set on
 * the surface; only PrintName restores the struck-text mode it found.
 */
#include "model/element.h"

#include "numerics/numtext.h"

#include <cmath>
#include <exception>
#include <new>

#include "model/ducted_heat_exchanger.h"
#include "model/heat_source.h"
#include "model/intercooled_heat_exchanger.h"
#include "numerics/error.h"
#include "numerics/platform.h"
#include "store/data_file.h"

namespace ox {

namespace {
// Error numbers PassOnAs gives to standard exceptions that are not OxErrors.
constexpr int kOutOfMemory = 7;
constexpr int kInternalError = 51;
}  // namespace

// Exact, case-sensitive match on the stored class name; any other name yields nullptr, which the
// caller has to check.
std::unique_ptr<CElement> MakeElement(const std::string& className) {
  if (className == "CHeatSource") return std::make_unique<CHeatSource>();
  if (className == "CDuctedHeatExchanger") return std::make_unique<CDuctedHeatExchanger>();
  if (className == "CIntercooledHeatExchanger") return std::make_unique<CIntercooledHeatExchanger>();
  return nullptr;
}

const char* SolveFaultText(SolveFault fault) {
  switch (fault) {
    case SolveFault::None:
      return "";
    case SolveFault::NoCoolantFlow:
      return "no coolant flow (coolant mass flow or specific heat capacity is 0)";
    case SolveFault::NoAirSpeed:
      return "no air flow (car velocity is 0)";
    case SolveFault::NoSecondaryFlow:
      return "no intercooling fluid flow (its mass flow or specific heat capacity is 0)";
    case SolveFault::NoMatrixData:
      return "the matrix data cannot be used";
    case SolveFault::DivisionByZero:
      return "division by zero";
    case SolveFault::Overflow:
      return "a value beyond the range of numbers";
    case SolveFault::IterationLimit:
      return "the air flow did not converge within the root finder's iteration limit";
    case SolveFault::FanTooWeak:
      return "no air flow (the fan's pressure rise does not overcome the duct's losses)";
    case SolveFault::FrontFailed:
      return "no air (the exchanger in front of it in the duct has no solution)";
    // Other leaves the switch and takes the generic text below, as would any value the cases do
    // not name.
    case SolveFault::Other:
      break;
  }
  return "calculation error";
}

// Only these four error numbers map to a specific fault; every other number becomes Other.
SolveFault FaultOfError(int number) {
  switch (number) {
    case err::DivisionByZero:
      return SolveFault::DivisionByZero;
    case err::Overflow:
      return SolveFault::Overflow;
    case err::ExcessiveIteration:
      return SolveFault::IterationLimit;
    case err::SubscriptOutOfRange:
      return SolveFault::NoMatrixData;
    default:
      return SolveFault::Other;
  }
}

bool FiniteField(std::string& messages, const char* label, double value) {
  // Both NaN and the infinities fail. Each failure ends with kCrLf, so several checks collect one
  // message per line.
  if (std::isfinite(value)) return true;
  messages += std::string(label) + " is not a number" + kCrLf;
  return false;
}

std::string VersionMismatchMessage(const std::string& fileName, const std::string& versionText) {
  return "Cannot load " + fileName + " since file version does not match required version: " + versionText;
}

void CheckBlockVersion(const CDataFile& store, const std::string& section, const std::string& fileName,
                       const std::string& versionText) {
  // A mismatch only warns: nothing is thrown, and the caller reads the block on.
  if (store.GetText(section + ":FILEVERSION") != versionText)
    Platform().MessageBox(VersionMismatchMessage(fileName, versionText), MsgIcon::None, MsgButtons::OK);
}

void PassOnAs(const std::string& source) {
  try {
    // Rethrows the exception being handled, which is why this may only be called inside a catch
    // block.
    throw;
  } catch (const OxError& e) {
    throw e.WithSource(source);
  } catch (const std::bad_alloc&) {
    throw OxError(kOutOfMemory, source, "Out of memory");
  } catch (const std::exception& e) {
    throw OxError(kInternalError, source, e.what());
  }
}

void PrintAt(DrawingSurface& target, const std::string& text, double left, double top) {
  target.SetCurrentX(left);
  target.SetCurrentY(top);
  target.Print(text);
}

void DrawCoolantConnections(DrawingSurface& target, double x, double y, double size) {
  const double S = size;
  target.SetForeColor(kRed);
  // The two lines leave the middle half of the square free for the symbol. The two short lines
  // below meet at x + 0.25 size and form an arrow head pointing right.
  target.Line(x, y + 0.5 * S, x + 0.25 * S, y + 0.5 * S);
  target.Line(x + 0.75 * S, y + 0.5 * S, x + S, y + 0.5 * S);
  target.Line(x + 0.1 * S, y + 0.55 * S, x + 0.25 * S, y + 0.5 * S);
  target.Line(x + 0.1 * S, y + 0.45 * S, x + 0.25 * S, y + 0.5 * S);
}

void DrawWarningMark(DrawingSurface& target, double cx, double cy, double side) {
  // 0.866 is about √3 / 2, the height of an equilateral triangle. With side 10 the height is 8.66,
  // so the apex sits 4.33 above cy.
  const double h = side * 0.866;
  const double top = cy - h / 2, bottom = cy + h / 2;
  target.SetForeColor(kWarning);
  target.Line(cx, top, cx - side / 2, bottom);
  target.LineTo(cx + side / 2, bottom);
  target.LineTo(cx, top);
  target.Line(cx, top + 0.32 * h, cx, top + 0.68 * h);
  target.Line(cx, top + 0.8 * h, cx, top + 0.87 * h);
}

void DrawNoSolutionMark(DrawingSurface& target, double cx, double cy, double side) {
  const double r = side / 2;
  target.SetForeColor(kGrey);
  target.Circle(cx, cy, r);
  // Both ends lie at 0.7 r along each axis, about 0.99 r from the centre, so the stroke stays just
  // inside the circle.
  target.Line(cx - 0.7 * r, cy + 0.7 * r, cx + 0.7 * r, cy - 0.7 * r);
}

void PrintName(DrawingSurface& target, const std::string& name, double cx, double top) {
  const bool struck = target.TextStruck();
  target.SetTextStruck(false);
  target.SetFontBold(true);
  target.SetForeColor(kBlack);
  PrintAt(target, name, cx - target.TextWidth(name) / 2, top);
  target.SetFontBold(false);
  target.SetTextStruck(struck);
}

std::string ValueLabel(double value, const char* format, const std::string& unit, const double* reference) {
  std::string text = FormatNumber(value, format) + " " + unit;
  if (!reference) return text;
  // The same to the digits shown: said short, so that the cramped labels of neighbouring
  // elements keep apart and the values that differ stand out.
  const std::string theirs = FormatNumber(*reference, format);
  // The formatted texts are compared, not the numbers. With "0.0", a value of 25.04 against 25.01
  // gives "25.0 C (=)", and 98.34 against 96.1 gives "98.3 C (96.1)".
  text += theirs == FormatNumber(value, format) ? " (=)" : " (" + theirs + ")";
  return text;
}

void DrawOutletTemperature(DrawingSurface& target, double celsius, double x, double y, double size,
                           const double* reference) {
  const std::string t = ValueLabel(celsius, "0.0", "C", reference);
  target.SetForeColor(kRed);
  // The label is centred on the square's right edge. Its bottom sits 0.15 of a text height above y
  // + 0.45 size, clear of the outlet line at half height.
  PrintAt(target, t, (x + size) - target.TextWidth(t) / 2, (y + 0.45 * size) - 1.15 * target.TextHeight(t));
}

}  // namespace ox
