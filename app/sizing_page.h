#pragma once
// The rules of the Goal Seek and Study windows, free of any widget: which points an
// output may be asked at, the texts of a seek's answer, the range and target offered
// at first, and the coolant limit an output is held against.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/study.h"

namespace ox {

class CCoolingSystem;

// A number as the windows show it: six significant digits at most, "none" for no value.
std::string ReadableNumber(double value);
// A value with its unit as the windows show it ("105 °C", "0.42 m").
std::string WithUnit(double value, const std::string& unit);
// A unit as the windows show it: "deg C" is "°C", "deg" is "°".
std::string DisplayUnit(const std::string& unit);

// The points an output may be taken at, as offered: "design point", "worst over the
// grid", then the document's operating points by name.
std::vector<std::string> OutputPoints(CCoolingSystem& doc);
// The output's name at a point of OutputPoints (0: as it is).
std::string OutputAtPoint(CCoolingSystem& doc, const std::string& output, std::size_t point);

// The range a goal seek offers for a parameter at value: half to twice it, or from
// value - 1 to value + 1 around 0.
std::pair<double, double> SeekRangeAround(double value);
// The target offered for an output: its circuit's coolant limit where the output is a
// coolant temperature of a circuit with one, else 0 for the margin, else its value on
// the solved document (NaN without one).
double DefaultSeekTarget(CCoolingSystem& doc, const std::string& output);

// What the Goal Seek window says after Solve: the value found and the output reached,
// or why there is none, with the output at both ends of the range.
struct SeekQuestion {
  std::string parameter, parameterUnit;
  std::string output, outputUnit;
  double target = 0, from = 0, to = 0;
};
std::string SeekAnswerText(const SeekQuestion& question, const SeekResult& result);

// The coolant limit an output is held against in a variant. A coolant temperature (the
// hottest coolant, a coolant in or out channel) must stay at or below its circuit's
// limit; the margin at or above 0. The variant's parameter values count (a study may
// vary the limit itself). Nothing where the output has no limit.
struct OutputLimit {
  double value = 0;
  bool aboveIsBeyond = true;  // beyond the limit above it (temperatures) or below it (margin)
  std::string label;          // "limit 105 °C", "margin 0 K"
};
std::optional<OutputLimit> LimitOfOutput(CCoolingSystem& doc, const std::string& output,
                                         const std::vector<std::string>& parameters = {},
                                         const std::vector<double>& values = {});

}  // namespace ox
