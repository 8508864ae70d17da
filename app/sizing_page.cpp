/*
 * Supports a search for the parameter value that brings an output to a target: it formats numbers
 * with units, lists the points an output can be taken at, names an output at a point with an "@"
 * suffix, picks a default range and target, and words the search's result. Output names are split
 * into path parts with the point suffix dropped, and the first part names the engine circuit.
 * OutputPoints and OutputAtPoint share one index: 0 is the design point, 1 the worst over the
 * grid, and from 2 on the environment's operating points in order. LimitOfOutput supplies
 * DefaultSeekTarget's first choice.
 */
#include "app/sizing_page.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "model/cooling_system.h"
#include "model/engine_circuit.h"
#include "model/environment.h"
#include "model/parameters.h"
#include "numerics/numtext.h"

namespace ox {

namespace {

constexpr const char* kDesignPoint = "design point";
constexpr const char* kWorst = "worst over the grid";

// The output's name without its point ("@..."), split into its parts.
std::vector<std::string> OutputParts(const std::string& output) {
  std::size_t end = output.size();
  for (std::size_t i = 0; i < output.size(); ++i) {
    // A backslash skips the character after it, so an escaped "@" inside a name does not end the
    // name. "A/margin@worst" splits as "A/margin".
    if (output[i] == '\\') {
      ++i;
    } else if (output[i] == '@') {
      end = i;
      break;
    }
  }
  return SplitPath(output.substr(0, end));
}

CEngineCircuit* CircuitNamed(CCoolingSystem& doc, const std::string& name) {
  // Items that are not engine circuits are skipped. The first circuit with that name is returned,
  // or nullptr when none has it.
  for (const auto& item : doc.Items())
    if (auto* circuit = dynamic_cast<CEngineCircuit*>(item.get()))
      if (circuit->Name() == name) return circuit;
  return nullptr;
}

bool IsCoolantTemperature(const std::vector<std::string>& parts) {
  // Two parts name the circuit's hottest coolant. With three parts, only the last must be
  // TOutPrimary or TInPrimary, and the middle part may be anything.
  if (parts.size() == 2) return parts[1] == "hottest_coolant";
  return parts.size() == 3 && (parts[2] == "TOutPrimary" || parts[2] == "TInPrimary");
}

}  // namespace

std::string ReadableNumber(double value) {
  if (!std::isfinite(value)) return "none";
  char text[32];
  // Rounding to six significant digits before FormatGeneral hides binary noise: 0.1 + 0.2 prints
  // as 0.3.
  std::snprintf(text, sizeof text, "%.6g", value);
  return FormatGeneral(std::strtod(text, nullptr));
}

std::string DisplayUnit(const std::string& unit) {
  if (unit == "deg C") return "\u00b0C";
  if (unit == "deg") return "\u00b0";
  return unit;
}

std::string WithUnit(double value, const std::string& unit) {
  const std::string shown = DisplayUnit(unit);
  // No unit follows an empty unit or a non-finite value, so "none" stands alone.
  return shown.empty() || !std::isfinite(value) ? ReadableNumber(value) : ReadableNumber(value) + " " + shown;
}

std::vector<std::string> OutputPoints(CCoolingSystem& doc) {
  std::vector<std::string> points = {kDesignPoint, kWorst};
  for (const OperatingPoint& point : doc.Environment().OperatingPoints)
    points.push_back(point.Name);
  return points;
}

std::string OutputAtPoint(CCoolingSystem& doc, const std::string& output, std::size_t point) {
  if (point == 0) return output;
  if (point == 1) return output + "@worst";
  const auto& points = doc.Environment().OperatingPoints;
  // An index past the operating points falls back to the plain output, the design point.
  if (point - 2 >= points.size()) return output;
  return output + "@" + EscapePathPart(points[point - 2].Name);
}

std::pair<double, double> SeekRangeAround(double value) {
  if (const auto range = DefaultSeekRange(value)) return *range;
  // Used only when DefaultSeekRange gives no range: 5 gives (4, 6), and a non-finite value gives
  // (0, 1).
  return std::isfinite(value) ? std::pair(value - 1, value + 1) : std::pair(0.0, 1.0);
}

double DefaultSeekTarget(CCoolingSystem& doc, const std::string& output) {
  if (const auto limit = LimitOfOutput(doc, output)) return limit->value;
  // With no limit, the target is the output's current value; any evaluation error gives NaN.
  try {
    return EvaluateOutput(doc, output).value;
  } catch (const std::exception&) {
    return std::nan("");
  }
}

std::string SeekAnswerText(const SeekQuestion& q, const SeekResult& r) {
  using Outcome = SeekResult::Outcome;
  switch (r.outcome) {
    case Outcome::Found:
      return q.parameter + " = " + WithUnit(r.value, q.parameterUnit) + "\n" + q.output + " = " +
             WithUnit(r.reached, q.outputUnit) + " (target " + WithUnit(q.target, q.outputUnit) + ")";
    case Outcome::Cancelled:
      return "The search was cancelled.";
    case Outcome::OutOfRange:
    case Outcome::NoSolution:
    case Outcome::Jumps:
      break;
  }
  // Jumps reports where the output leaps over the target; the other two outcomes name the whole
  // range. Every failure then adds the output at both ends of the range.
  const std::string what =
      r.outcome == Outcome::Jumps
          ? "The target cannot be reached: " + q.output + " jumps across " + WithUnit(q.target, q.outputUnit) +
                " near " + q.parameter + " = " + WithUnit(r.value, q.parameterUnit) + ", from " +
                WithUnit(r.before, q.outputUnit) + " to " + WithUnit(r.after, q.outputUnit)
          : std::string(r.outcome == Outcome::OutOfRange ? "The target cannot be reached"
                                                         : "No solution at an end of the range or on the way") +
                ": " + q.output + " = " + WithUnit(q.target, q.outputUnit) + " with " + q.parameter + " from " +
                WithUnit(q.from, q.parameterUnit) + " to " + WithUnit(q.to, q.parameterUnit);
  return what + ".\n" + "At " +
         WithUnit(q.from, q.parameterUnit) + ": " + WithUnit(r.atFrom, q.outputUnit) + "\n" + "At " +
         WithUnit(q.to, q.parameterUnit) + ": " + WithUnit(r.atTo, q.outputUnit);
}

std::optional<OutputLimit> LimitOfOutput(CCoolingSystem& doc, const std::string& output,
                                         const std::vector<std::string>& parameters,
                                         const std::vector<double>& values) {
  const std::vector<std::string> parts = OutputParts(output);
  // A name needs at least a circuit and a quantity. "margin" is held to 0 whatever the circuit.
  if (parts.size() < 2) return std::nullopt;
  CEngineCircuit* circuit = CircuitNamed(doc, parts[0]);
  if (!circuit) return std::nullopt;
  if (parts.size() == 2 && parts[1] == "margin") return OutputLimit{0, false, "margin 0 K"};
  if (!IsCoolantTemperature(parts)) return std::nullopt;
  std::optional<double> limit = circuit->CoolantLimit;
  const std::string limitPath = EscapePathPart(circuit->Name()) + "/CoolantLimit";
  // A value for "<circuit>/CoolantLimit" among the parameters replaces the circuit's own limit,
  // and the last match wins. Only as many entries as both lists hold are compared.
  for (std::size_t p = 0; p < parameters.size() && p < values.size(); ++p)
    if (parameters[p] == limitPath) limit = values[p];
  // No limit, or a non-finite one, means the output has no limit.
  if (!limit || !std::isfinite(*limit)) return std::nullopt;
  return OutputLimit{*limit, true, "limit " + WithUnit(*limit, "deg C")};
}

}  // namespace ox
