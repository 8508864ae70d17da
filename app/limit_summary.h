#pragma once
// The words of the coolant limit figures, shared by the System view, the print-out, the
// Operating Points window and oxtavel-cli: a circuit's design-point summary and the
// operating points' table.
#include <string>
#include <vector>

#include "model/design_limits.h"

namespace ox {

class CCoolingSystem;
class CEngineCircuit;

// A circuit's summary at the design point, one line per figure ("Coolant limit 105 °C",
// "Hottest coolant 103.3 °C", "Margin 1.7 K", ...); degree is the unit text of
// temperatures ("°C" on screen, "deg C" where plain text is wanted). Empty for a circuit
// without a limit or without figures.
std::vector<std::string> LimitSummaryLines(const CircuitLimits& limits, double topSpeed, const std::string& degree);
// Whether the summary is one of a limit that holds at the design point.
inline bool LimitHolds(const CircuitLimits& limits) { return limits.limit && limits.design.Holds(); }

// The operating points' table: a header row and one row per operating point and circuit,
// cells as text.
struct OperatingPointsTable {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  std::vector<bool> pass;  // per row
  // Tab-separated lines, header first: what a copy puts on the clipboard.
  std::string Text() const;
};
OperatingPointsTable MakeOperatingPointsTable(const std::vector<OperatingPointResult>& points, const std::string& degree);

// A temperature, a difference or a speed as the summaries show it: one decimal.
std::string OneDecimal(double value);

}  // namespace ox
