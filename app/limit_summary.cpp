/*
 * Puts coolant limit results into words. LimitReportText walks the document's items twice: first
 * for the environment's top air speed, then once per engine circuit, pairing each with its limits
 * by a count that starts at 1. It then adds each operating point's heading and circuit lines,
 * built by OperatingPointHeading and OperatingCircuitLine. MakeOperatingPointsTable gives the same
 * figures as cells, with a pass flag per row, and Text joins them with tabs.
 */
#include "app/limit_summary.h"

#include <cmath>

#include "model/cooling_system.h"
#include "model/element.h"
#include "numerics/numtext.h"

namespace ox {

OperatingPointsTable MakeOperatingPointsTable(const std::vector<OperatingPointResult>& points, const std::string& degree) {
  OperatingPointsTable table;
  table.header = {"Operating point", "Speed [m/s]", "Heat [%]", "Air [" + degree + "]", "Circuit",
                  "Hottest coolant [" + degree + "]", "Limit [" + degree + "]", "Margin [K]",
                  "Ambient limit [" + degree + "]", "Result"};
  for (const OperatingPointResult& p : points) {
    // One row per circuit of each point. A point with three circuits gives three rows, each
    // repeating its name, speed, heat and air temperature.
    for (const OperatingPointCircuit& c : p.circuits) {
      const LimitFigures& f = c.figures;
      std::vector<std::string> row = {p.name, FormatGeneral(p.airSpeed), FormatGeneral(p.heatRejectionPC),
                                      FormatGeneral(p.airTemperature), c.name};
      // A cell that needs a solution or a limit stays empty without one, rather than showing a
      // number with no meaning. Without a limit the result reads "no limit", whether or not the
      // circuit was solved.
      row.push_back(f.solved ? OneDecimal(f.hottest) : "no solution");
      row.push_back(c.limit ? FormatGeneral(*c.limit) : "");
      row.push_back(f.solved && c.limit ? OneDecimal(f.margin) : "");
      row.push_back(!f.solved || !c.limit ? ""
                    : f.ambientMark == AmbientMark::None ? OneDecimal(f.ambientLimit)
                                                         : AmbientMarkText(f.ambientMark));
      row.push_back(!c.limit ? "no limit" : c.Pass() ? "pass" : "FAIL");
      table.rows.push_back(std::move(row));
      // pass runs parallel to rows, one entry per row at the same index.
      table.pass.push_back(c.Pass());
    }
  }
  return table;
}

std::string LimitReportText(const CCoolingSystem& doc) {
  std::string text;
  int index = 0;
  double topSpeed = 0;
  for (const auto& item : doc.Items())
    if (const auto* env = dynamic_cast<const CEnvironment*>(item.get())) topSpeed = env->AirSpeedMax;
  for (const auto& item : doc.Items()) {
    const auto* circuit = dynamic_cast<const CEngineCircuit*>(item.get());
    if (!circuit) continue;
    // Counts engine circuits only, incremented before the check, so the first circuit asks for
    // Limits(1). A circuit without a limit still uses up its number.
    const CircuitLimits* limits = doc.Limits(++index);
    if (!limits || !limits->limit) continue;
    text += circuit->Name() + ": " + (limits->design.Holds() ? "holds" : "DOES NOT HOLD") + " at the design point" + kCrLf;
    for (const std::string& line : LimitSummaryLines(*limits, topSpeed, "deg C")) text += "\t" + line + kCrLf;
    text += kCrLf;
  }
  if (!doc.OperatingResults().empty()) {
    text += std::string("Operating points:") + kCrLf;
    for (const OperatingPointResult& point : doc.OperatingResults()) {
      text += "\t" + OperatingPointHeading(point, "deg C") + kCrLf;
      for (const OperatingPointCircuit& c : point.circuits) text += "\t\t" + OperatingCircuitLine(c, "deg C") + kCrLf;
    }
  }
  return text;
}

std::string OperatingPointHeading(const OperatingPointResult& point, const std::string& degree) {
  return point.name + " (" + FormatGeneral(point.airSpeed) + " m/s, " + FormatGeneral(point.heatRejectionPC) + " %, " +
         FormatGeneral(point.airTemperature) + " " + degree + "): " + (point.Pass() ? "pass" : "FAIL");
}

std::string OperatingCircuitLine(const OperatingPointCircuit& c, const std::string& degree) {
  const LimitFigures& f = c.figures;
  std::string line = c.name + ": ";
  // An unsolved circuit shows its failure in brackets, and FAIL is added only when it has a limit
  // to fail.
  if (!f.solved) return line + "no solution (" + f.failure + ")" + (c.limit ? ": FAIL" : "");
  line += "hottest coolant " + OneDecimal(f.hottest) + " " + degree;
  if (!c.limit) return line;
  line += ", limit " + FormatGeneral(*c.limit) + " " + degree + ", margin " + OneDecimal(f.margin) + " K, ambient limit ";
  // The ambient limit is a number only when there is no mark; otherwise the mark's own text stands
  // in its place.
  line += f.ambientMark == AmbientMark::None ? OneDecimal(f.ambientLimit) + " " + degree : AmbientMarkText(f.ambientMark);
  return line + (c.Pass() ? ": pass" : ": FAIL");
}

std::string OperatingPointsTable::Text() const {
  std::string text;
  const auto line = [&text](const std::vector<std::string>& cells) {
    // A tab goes before every cell but the first. Lines end in "\n" alone, unlike the CRLF of
    // LimitReportText.
    for (std::size_t i = 0; i < cells.size(); ++i) text += (i ? "\t" : "") + cells[i];
    text += "\n";
  };
  line(header);
  for (const auto& row : rows) line(row);
  return text;
}

}  // namespace ox
