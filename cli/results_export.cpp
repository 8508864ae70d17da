/*
 * Writes a solved document's range-sweep results as CSV, one row per circuit, element, channel,
 * air speed and heat point, after a header line. Circuits are walked in document order and
 * numbered from 1, and elements by position from 1. These numbers pick each channel's stored grid
 * and its extrapolation flags, while the circuit number alone picks the failure flags. Each
 * circuit's speed and heat axes are rebuilt from the environment with the sweep's own step rule.
 * Nothing is recomputed, and a grid that is missing or whose row count differs from the speed axis
 * is skipped.
 */
#include "cli/results_export.h"

#include <cmath>
#include <ostream>
#include <sstream>

#include "cli/report.h"
#include "model/channel.h"
#include "model/cooling_system.h"
#include "model/element.h"
#include "model/engine_circuit.h"
#include "model/environment.h"
#include "model/range_flags.h"
#include "numerics/checked.h"
#include "numerics/error.h"

namespace ox::cli {

namespace {

// Only the first environment item counts; null when the document has none.
const CEnvironment* FindEnvironment(const CCoolingSystem& doc) {
  for (const auto& item : doc.Items())
    if (const auto* env = dynamic_cast<const CEnvironment*>(item.get())) return env;
  return nullptr;
}

// Counts only circuit items, from 1, so 0 or a number past the last circuit gives null.
const CEngineCircuit* NthCircuit(const CCoolingSystem& doc, int circuitIndex) {
  int n = 0;
  for (const auto& item : doc.Items())
    if (const auto* circuit = dynamic_cast<const CEngineCircuit*>(item.get()))
      if (++n == circuitIndex) return circuit;
  return nullptr;
}

// The sweep's own rule: step i of an axis is i steps from the first value, in single
// precision.
std::vector<double> AxisValues(const SweepAxis& axis, int steps) {
  std::vector<double> values;
  // Gives steps + 1 values, e.g. first 20, step 2.5, steps 4 → 20, 22.5, 25, 27.5, 30.
  for (int i = 0; i <= steps; ++i) values.push_back(Sng(i * double(axis.step) + axis.first));
  return values;
}

bool FlagAt(const FlagGrid* grid, std::size_t i, std::size_t j) {
  // A null grid or a cell outside it reads as not flagged, so a missing flag grid prints false.
  return grid && static_cast<int>(i) < grid->Speeds() && static_cast<int>(j) < grid->Heats() &&
         grid->At(static_cast<int>(i), static_cast<int>(j)) != 0;
}

}  // namespace

const RangeGrid* FindGrid(const RangeResults& range, int circuit, int element, int channel) {
  // Any index outside the stored nesting gives null instead of throwing.
  if (circuit < 0 || static_cast<std::size_t>(circuit) >= range.size()) return nullptr;
  const auto& elements = range[static_cast<std::size_t>(circuit)];
  if (element < 0 || static_cast<std::size_t>(element) >= elements.size()) return nullptr;
  const auto& channels = elements[static_cast<std::size_t>(element)];
  if (channel < 0 || static_cast<std::size_t>(channel) >= channels.size()) return nullptr;
  return &channels[static_cast<std::size_t>(channel)];
}

GridAxes CircuitAxes(const CCoolingSystem& doc, int circuitIndex) {
  GridAxes axes;
  const CEnvironment* env = FindEnvironment(doc);
  const CEngineCircuit* circuit = NthCircuit(doc, circuitIndex);
  // Empty axes make every grid with rows fail the size check in WriteResultsCsv, so that circuit
  // writes no rows.
  if (!env || !circuit) return axes;
  try {
    axes.speeds = AxisValues(SpeedAxis(*env, env->RangeSpeedSteps), env->RangeSpeedSteps);
    axes.heats = AxisValues(HeatAxis(*env, circuit->HeatRejection, env->RangeHeatSteps), env->RangeHeatSteps);
  } catch (const OxError&) {
    // An axis that cannot be built drops both axes, not just the failing one.
    return {};
  }
  return axes;
}

std::string CsvField(const std::string& text) {
  // Quotes only text holding a comma, quote or line break; inner quotes are doubled, so a"b
  // becomes "a""b".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

void WriteResultsCsv(std::ostream& out, const CCoolingSystem& doc) {
  out << kResultsCsvHeader << '\n';
  std::string line;
  int circuitIndex = 0;
  for (const auto& item : doc.Items()) {
    const auto* circuit = dynamic_cast<const CEngineCircuit*>(item.get());
    if (!circuit) continue;
    ++circuitIndex;
    const GridAxes axes = CircuitAxes(doc, circuitIndex);
    const FlagGrid* failed = doc.FailedGrid(circuitIndex);
    int position = 0;
    for (const auto& element : circuit->Elements()) {
      ++position;
      if (!element->Channels()) continue;
      for (const auto& channel : *element->Channels()) {
        const RangeGrid* grid = FindGrid(doc.RangeData(), circuitIndex, position, channel->Index);
        // Rows must match the speed axis exactly, while each row's columns are cut to the shorter
        // of the heat axis and the row.
        if (!grid || grid->size() != axes.speeds.size()) continue;
        const FlagGrid* clamped = doc.ChannelExtrapolatedGrid(circuitIndex, position, channel->Index);
        const std::string names = CsvField(circuit->Name()) + ',' + CsvField(element->Name()) + ',' +
                                  CsvField(channel->Key) + ',' +
                                  CsvField(ChannelDisplayName(*channel, element->ClassName())) + ',' +
                                  CsvField(channel->Units) + ',';
        for (std::size_t i = 0; i < axes.speeds.size(); ++i) {
          const auto& row = (*grid)[i];
          for (std::size_t j = 0; j < axes.heats.size() && j < row.size(); ++j) {
            // One buffer is reused for every row so each row is a single stream write.
            line = names;
            AppendNumber(line, axes.speeds[i]);
            line += ',';
            AppendNumber(line, axes.heats[j]);
            line += ',';
            // A non-finite value leaves the field empty, but both flag columns are still written.
            if (std::isfinite(row[j])) AppendNumber(line, row[j]);  // empty where there is no number
            line += FlagAt(clamped, i, j) ? ",true" : ",false";
            line += FlagAt(failed, i, j) ? ",true\n" : ",false\n";
            out << line;
          }
        }
      }
    }
  }
}

// String form of WriteResultsCsv for callers that want the whole text.
std::string ResultsCsv(const CCoolingSystem& doc) {
  std::ostringstream out;
  WriteResultsCsv(out, doc);
  return out.str();
}

}  // namespace ox::cli
