#pragma once
// Every result of a solved document in one table that a spreadsheet, pandas or R reads
// without help: CSV in long form, one row per grid point and channel, with the axes and
// values at full precision (the shortest text that reads back as the same double).
#include <iosfwd>
#include <string>
#include <vector>

#include "model/cooling_system.h"

namespace ox::cli {

// The points a circuit's range was solved at: air speeds in m/s (speed index first) and
// heat rejections in kW, as the sweep used them. Empty when the document's environment
// makes no axis (a value too large to calculate with).
struct GridAxes {
  std::vector<double> speeds, heats;
};
GridAxes CircuitAxes(const CCoolingSystem& doc, int circuitIndex);

// The grid of one channel (circuit and element 1-based, channel number), or nullptr when
// the sweep never made it.
const RangeGrid* FindGrid(const RangeResults& range, int circuit, int element, int channel);

// The header row of the results CSV.
inline constexpr const char* kResultsCsvHeader =
    "circuit,element,channel_key,channel_name,unit,air_speed_m_s,heat_rejection_kW,value,extrapolated,no_solution";

// Writes the CSV (UTF-8, decimal point, lines ended by \n): the header, then for every
// circuit, element, channel (in document order), air speed and heat rejection one row.
// Elements whose range the sweep did not make write no rows.
void WriteResultsCsv(std::ostream& out, const CCoolingSystem& doc);
std::string ResultsCsv(const CCoolingSystem& doc);

// A text as one CSV field: quoted (inner quotes doubled) when it holds a comma, a quote
// or a line break.
std::string CsvField(const std::string& text);

}  // namespace ox::cli
