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

// The operating points' table: a header row and one row per operating point and circuit,
// cells as text.
struct OperatingPointsTable {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  std::vector<bool> pass;  // per row
  // Tab-separated lines, header first: what a copy puts on the clipboard.
  std::string Text() const;
};
// The report's opening text (lines ended by CRLF): each circuit with a coolant limit, its
// figures at the design point and whether it holds, then the operating points' table;
// "" when the document has no limit and no operating point results.
std::string LimitReportText(const CCoolingSystem& doc);

// An operating point in words: "Towing (25 m/s, 100 %, 45 deg C): FAIL", and a circuit's
// answer there: "Water Circuit: hottest coolant 169.9 deg C, limit 105 deg C, margin
// -64.9 K, ambient limit -8.9 deg C: FAIL".
std::string OperatingPointHeading(const OperatingPointResult& point, const std::string& degree);
std::string OperatingCircuitLine(const OperatingPointCircuit& circuit, const std::string& degree);

OperatingPointsTable MakeOperatingPointsTable(const std::vector<OperatingPointResult>& points, const std::string& degree);

}  // namespace ox
