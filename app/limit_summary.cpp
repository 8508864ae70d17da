#include "app/limit_summary.h"

#include <cmath>

#include "numerics/numtext.h"

namespace ox {

std::string OneDecimal(double value) { return FormatNumber(value, "0.0"); }

std::vector<std::string> LimitSummaryLines(const CircuitLimits& limits, double topSpeed, const std::string& degree) {
  std::vector<std::string> lines;
  if (!limits.limit) return lines;
  const LimitFigures& d = limits.design;
  lines.push_back("Coolant limit " + FormatGeneral(*limits.limit) + " " + degree);
  if (!d.solved) {
    lines.push_back("No solution at the design point");
  } else {
    lines.push_back("Hottest coolant " + OneDecimal(d.hottest) + " " + degree);
    lines.push_back("Margin " + OneDecimal(d.margin) + " K");
    lines.push_back(d.ambientMark == AmbientMark::None ? "Ambient limit " + OneDecimal(d.ambientLimit) + " " + degree
                                                       : "Ambient limit: " + AmbientMarkText(d.ambientMark));
  }
  if (limits.holdingSpeedFullHeat)
    lines.push_back("Holds at full heat from " + OneDecimal(*limits.holdingSpeedFullHeat) + " m/s");
  else if (!limits.holding.empty())
    lines.push_back("Full heat: " + HoldingFlagText(limits.holding.back().flag));
  lines.push_back("Cooling drag " + FormatNumber(limits.drag, "0") + " N, " + OneDecimal(limits.dragPower) + " kW at " +
                  FormatGeneral(topSpeed) + " m/s");
  return lines;
}

OperatingPointsTable MakeOperatingPointsTable(const std::vector<OperatingPointResult>& points, const std::string& degree) {
  OperatingPointsTable table;
  table.header = {"Operating point", "Speed [m/s]", "Heat [%]", "Air [" + degree + "]", "Circuit",
                  "Hottest coolant [" + degree + "]", "Limit [" + degree + "]", "Margin [K]",
                  "Ambient limit [" + degree + "]", "Result"};
  for (const OperatingPointResult& p : points) {
    for (const OperatingPointCircuit& c : p.circuits) {
      const LimitFigures& f = c.figures;
      std::vector<std::string> row = {p.name, FormatGeneral(p.airSpeed), FormatGeneral(p.heatRejectionPC),
                                      FormatGeneral(p.airTemperature), c.name};
      row.push_back(f.solved ? OneDecimal(f.hottest) : "no solution");
      row.push_back(c.limit ? FormatGeneral(*c.limit) : "");
      row.push_back(f.solved && c.limit ? OneDecimal(f.margin) : "");
      row.push_back(!f.solved || !c.limit ? ""
                    : f.ambientMark == AmbientMark::None ? OneDecimal(f.ambientLimit)
                                                         : AmbientMarkText(f.ambientMark));
      row.push_back(!c.limit ? "no limit" : c.Pass() ? "pass" : "FAIL");
      table.rows.push_back(std::move(row));
      table.pass.push_back(c.Pass());
    }
  }
  return table;
}

std::string OperatingPointsTable::Text() const {
  std::string text;
  const auto line = [&text](const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) text += (i ? "\t" : "") + cells[i];
    text += "\n";
  };
  line(header);
  for (const auto& row : rows) line(row);
  return text;
}

}  // namespace ox
