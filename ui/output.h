#pragma once
// MOutput: what the three views show. RefreshOutput recomputes the document and
// redraws the System view, the Table and the Range chart with the selected channel.
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "app/comparison.h"
#include "model/channel.h"
#include "model/cooling_system.h"

class QWidget;

namespace oxui {

class frmMain;
class OutputGrid;
class RangeChart;

inline constexpr const char* kCalculateFailed = "The system could not be calculated.";
inline constexpr const char* kRedisplayFailed =
    "There was an error while trying to redisplay the system. Try selecting a different channel.";

// The grid of one channel with its axes: values[i][j] at speed step i, heat step j.
struct RangeInputs {
  const ox::RangeGrid* values = nullptr;
  float speedMin = 0, speedMax = 0;
  int speedSteps = 0;
  float heatMin = 0, heatMax = 0;
  int heatSteps = 0;
  const ox::CChannel* channel = nullptr;
  // What the sweep noted at each point: the element's clamped lookups and the circuit's
  // failures (either may be absent), and the element that reads the clamp bits.
  const ox::FlagGrid* extrapolated = nullptr;
  const ox::FlagGrid* failed = nullptr;
  const ox::CElement* element = nullptr;
  // The results the channel comes from, and its place in them: where there is a document,
  // the reasons of a clamped point name the elements whose lookups clamped (for a coolant
  // temperature any element of the loop); without one, the element's own clamp bits.
  const ox::CCoolingSystem* document = nullptr;
  int circuitIndex = 0, elementIndex = 0, channelIndex = 0;
  // The circuit's coolant limit (deg C) and its margin grid, where it has one: every
  // chart and table of the circuit marks where the limit is passed.
  const ox::RangeGrid* margin = nullptr;
  double limit = 0;
  // For the ambient limit channel: why a point has none (ox::AmbientMark per point).
  const ox::FlagGrid* ambientMarks = nullptr;
  // What the outputs are headed with: the circuit's and element's names, the channel in
  // plain words; empty where not known (the channel's long name stands for them).
  std::string circuitName, elementName, channelName;

  // The channel's name in plain words, and "Water Circuit · Left Radiator · Coolant out"
  // with (Heading) or without (Title) the unit.
  std::string ChannelName() const;
  std::string Title() const;
  std::string Heading() const;
  double SpeedStep() const;  // 0 without steps
  double HeatStep() const;
  // The value at speed step i and heat step j; a grid smaller than its step counts
  // raises a subscript error.
  double Value(int i, int j) const;
  // The notes at a point; 0 without a grid or outside it.
  uint16_t ExtrapolatedAt(int i, int j) const;
  uint16_t FailedAt(int i, int j) const;
};

// How the Table marks a value cell, with its reason as the tool tip.
enum class CellMark : uint8_t { kNone, kExtrapolated, kFailed };
inline constexpr const char* kOutsideMatrixData = "outside matrix data";
inline constexpr const char* kNoSolution = "no solution";
// The reason of a marked point at speed step i and heat step j: "No solution: ..."
// and/or "Outside matrix data: ...".
std::string MarkReason(const RangeInputs& in, int i, int j);

// The reasons of the marked points of one channel, each distinct text made once: a
// sweep of a million points has a handful of them.
class MarkReasons {
 public:
  explicit MarkReasons(const RangeInputs& in);
  // The reason at (i, j); "" where the point is not marked.
  const std::string& At(int i, int j);

 private:
  const RangeInputs& in_;
  std::vector<const ox::FlagGrid*> sources_;  // the grids the reasons depend on
  std::map<std::string, std::string> made_;
  std::string key_;
  const std::string none_;
};

// "limit 110 °C": the label of a coolant limit on charts.
std::string LimitLabel(double limit);
// "Beyond the coolant limit of 110 °C by 3.2 K".
std::string BeyondLimitText(double limit, double margin);

// The Table view's content: texts by row and column, the fixed rows and columns, and
// the column widths in twips.
struct TableContent {
  int rows = 0, cols = 0, fixedRows = 0, fixedCols = 0;
  std::vector<std::vector<std::string>> text;
  std::vector<double> widthTwips;
  std::vector<std::vector<CellMark>> mark;  // by row and column, like text
  std::vector<std::vector<std::string>> tip;
  std::vector<std::vector<bool>> beyondLimit;  // by row and column: the coolant limit is passed there
  const std::string& At(int row, int col) const { return text.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(col)); }
};

// Speed across (one column per speed step after the heading column), heat falling
// from the maximum in the top value row to the minimum in the bottom one. The speeds are
// in the unit the views show (ox::AirSpeedUnit), or in m/s for an export (`inMetresPerSecond`).
TableContent TableFill(const RangeInputs& in, bool inMetresPerSecond = false);
// The Table's values with every digit, tab-separated for a spreadsheet: the heading, then
// a row of the air speeds (m/s) and under it one row per heat rejection (kW, the maximum
// first, as on screen), each number the shortest text that reads back as the same double.
std::string FullPrecisionTable(const RangeInputs& in);
void FillTable(OutputGrid& grid, const RangeInputs& in);
// Fills the chart; a failure leaves it as it stands, without a message.
void FillChart(QWidget& picRange, RangeChart& chart, const RangeInputs& in);

// The name of the undo step of Fit Range to Results.
inline constexpr const char* kFitRangeStep = "Fit Range to Results";
// The values a fitted range must cover: every point with a solution (all where every
// point failed).
std::vector<double> FittedValues(const RangeInputs& in);

// The range inputs of the selected channel of a computed document; raises OxError when
// the selection names no circuit, element or channel of it.
RangeInputs SelectedRange(ox::CCoolingSystem& doc);
// The same for any channel: circuit 1 (water) or 2 (oil), element position, channel key.
RangeInputs ChannelRange(ox::CCoolingSystem& doc, int16_t circuitIndex, int16_t elementIndex, const std::string& key);

// The selected channel's range inputs as a comparison shows them: `in` (the current
// document's) for Current, the reference's for Reference, current - reference for
// Difference (kept in `comparison`, on a scale centred on 0). A view the channel does not
// allow falls back to Current: comparison.show is set so and `note` says why; otherwise
// `note` says what is shown.
RangeInputs ComparedRange(ox::CCoolingSystem& doc, ox::Comparison& comparison, const RangeInputs& in, std::string& note);

// What the user is told when a sweep fails: kCalculateFailed, then the error's own
// description, which names the input and what to change ("The number of steps in the
// speed range must not be greater than 1000").
std::string CalculateFailure(const std::exception& error);
// The same for changes an editor could not take into its copy of the document.
inline constexpr const char* kApplyFailed = "The changes could not be applied.";
std::string ApplyFailure(const std::exception& error);
// Computes a document that is not shown yet, before it replaces the current one. A failed
// sweep is told (CalculateFailure) and answers false, as does a sweep the user stopped
// (without a message); either way `doc` keeps what it had.
bool ComputeResults(ox::CCoolingSystem& doc);
// Redraws all three views from the current document's results as they stand.
void ShowResults(frmMain& main);
// The same on the program's main window (nothing without one).
void ShowResults();
// Recomputes the current document and redraws all three views (the one routine every
// change of the document or of the selected channel ends in).
void RefreshOutput(frmMain& main);
// The same on the program's main window (nothing without one).
void RefreshOutput();

}  // namespace oxui
