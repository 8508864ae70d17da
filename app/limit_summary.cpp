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

std::string LimitReportText(const CCoolingSystem& doc) {
  std::string text;
  int index = 0;
  double topSpeed = 0;
  for (const auto& item : doc.Items())
    if (const auto* env = dynamic_cast<const CEnvironment*>(item.get())) topSpeed = env->AirSpeedMax;
  for (const auto& item : doc.Items()) {
    const auto* circuit = dynamic_cast<const CEngineCircuit*>(item.get());
    if (!circuit) continue;
    const CircuitLimits* limits = doc.Limits(++index);
    if (!limits || !limits->limit) continue;
    text += circuit->Name() + ": " + (limits->design.Holds() ? "holds" : "DOES NOT HOLD") + " at the design point" + kCrLf;
    for (const std::string& line : LimitSummaryLines(*limits, topSpeed, "deg C")) text += "\t" + line + kCrLf;
    text += kCrLf;
  }
  if (!doc.OperatingResults().empty()) {
    const OperatingPointsTable table = MakeOperatingPointsTable(doc.OperatingResults(), "deg C");
    text += std::string("Operating points:") + kCrLf;
    std::string lines = table.Text();
    for (std::size_t at; (at = lines.find('\n')) != std::string::npos; lines.erase(0, at + 1))
      text += "\t" + lines.substr(0, at) + kCrLf;
  }
  return text;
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
