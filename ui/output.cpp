/*
 * Turns a solved cooling system document into what the main window shows for one channel.
 * ChannelRange gathers a RangeInputs: the sweep's speed and heat axes, pointers into the
 * document's value, extrapolation, failure and limit grids, and the indices MarkReason needs to
 * word each mark. ComparedRange may swap these for a reference system's values or a difference
 * grid held in the Comparison. TableFill lays the values out with speeds across and heat falling
 * down the rows; FillTable and FillChart then pass them to the grid and chart widgets.
 * RefreshOutput reruns the sweep before showing; ShowResults only redraws.
 */
#include "ui/output.h"

#include <QWidget>
#include <cmath>
#include <exception>
#include <map>
#include <new>

#include "app/app_state.h"
#include "app/channel_selection.h"
#include "cli/report.h"
#include "cli/results_export.h"
#include "model/engine_circuit.h"
#include "model/environment.h"
#include "model/intercooled_heat_exchanger.h"
#include "numerics/checked.h"
#include "numerics/error.h"
#include "numerics/numtext.h"
#include "numerics/platform.h"
#include "ui/contour.h"
#include "ui/frm_main.h"
#include "ui/output_grid.h"
#include "ui/range_chart.h"

namespace oxui {

// An explicit channelName wins; otherwise the name comes from the channel and the element's class
// name, and is empty without a channel.
std::string RangeInputs::ChannelName() const {
  if (!channelName.empty()) return channelName;
  return channel ? ox::ChannelDisplayName(*channel, element ? element->ClassName() : "") : std::string();
}

// Without a circuit or element name the title is the channel name alone.
std::string RangeInputs::Title() const {
  if (circuitName.empty() && elementName.empty()) return ChannelName();
  return ox::ChannelHeading(circuitName, elementName, ChannelName(), "");
}

std::string RangeInputs::Heading() const {
  const std::string units = channel ? channel->Units : std::string();
  // For example, a channel named "Outlet" with units "K" gives "Outlet [K]"; without units, just
  // "Outlet".
  if (circuitName.empty() && elementName.empty()) return units.empty() ? ChannelName() : ChannelName() + " [" + units + "]";
  return ox::ChannelHeading(circuitName, elementName, ChannelName(), units);
}

double RangeInputs::SpeedStep() const {
  // With zero steps the step is 0, not a division by zero; speeds 10 to 40 in 3 steps give 10.
  return speedSteps > 0 ? (static_cast<double>(speedMax) - speedMin) / speedSteps : 0.0;
}

double RangeInputs::HeatStep() const {
  return heatSteps > 0 ? (static_cast<double>(heatMax) - heatMin) / heatSteps : 0.0;
}

double RangeInputs::Value(int i, int j) const {
  // Without a values grid, a subscript error is raised rather than a null being read.
  if (!values) ox::RaiseSubscript("MOutput");
  return ox::At(ox::At(*values, i), j);
}

namespace {
uint16_t FlagAt(const ox::FlagGrid* grid, int i, int j) {
  // A null grid, or an index outside it, reads as 0, which means no flag.
  if (!grid || i < 0 || j < 0 || i >= grid->Speeds() || j >= grid->Heats()) return 0;
  return grid->At(i, j);
}
}  // namespace

uint16_t RangeInputs::ExtrapolatedAt(int i, int j) const { return FlagAt(extrapolated, i, j); }
uint16_t RangeInputs::FailedAt(int i, int j) const { return FlagAt(failed, i, j); }

// Builds a point's tool tip: the failure first, then "Outside matrix data" on a new line, its
// reasons joined as ": a; b".
std::string MarkReason(const RangeInputs& in, int i, int j) {
  const uint16_t extrapolated = in.ExtrapolatedAt(i, j), failed = in.FailedAt(i, j);
  std::string text;
  // The sweep keeps a failure's kind at every point, its words (the elements and why)
  // at the design point.
  const std::string design = failed && in.document && i == in.speedSteps && j == in.heatSteps
                                 ? in.document->DesignPointFailure(in.circuitIndex)
                                 : std::string();
  if (failed) text = "No solution: " + (design.empty() ? ox::CEngineCircuit::SolveFailureText(failed) : design);
  if (extrapolated) {
    if (!text.empty()) text += "\n";
    text += "Outside matrix data";
    // Reasons come from the document when it is known, else from the element's own clamp bits,
    // else there are none.
    const std::vector<std::string> reasons =
        in.document ? in.document->ChannelExtrapolationAt(in.circuitIndex, in.elementIndex, in.channelIndex, i, j)
        : in.element ? in.element->ExtrapolationOf(extrapolated)
                     : std::vector<std::string>{};
    for (std::size_t r = 0; r < reasons.size(); ++r) text += (r ? "; " : ": ") + reasons[r];
  }
  return text;
}

MarkReasons::MarkReasons(const RangeInputs& in) : in_(in) {
  // The source grids are fetched once; At then reads each point's flags from them.
  if (in.document) sources_ = in.document->ChannelExtrapolationSources(in.circuitIndex, in.elementIndex, in.channelIndex);
}

// Equal keys share one text, so MarkReason runs once per distinct combination of flags. Entries
// are never erased, so the returned reference lives as long as this object, and FillChart uses its
// address to tell texts apart.
const std::string& MarkReasons::At(int i, int j) {
  const uint16_t clamped = in_.ExtrapolatedAt(i, j), failed = in_.FailedAt(i, j);
  if (!clamped && !failed) return none_;
  // The point's failure bits and every clamp bit its reasons are made of.
  key_.assign(1, static_cast<char>(failed));
  key_ += static_cast<char>(clamped);
  // The design point gets its own key because its failure is worded from the document.
  key_ += static_cast<char>(i == in_.speedSteps && j == in_.heatSteps);  // the design point's own words
  for (const ox::FlagGrid* grid : sources_)
    key_ += static_cast<char>(i < grid->Speeds() && j < grid->Heats() ? grid->At(i, j) : 0);
  auto found = made_.find(key_);
  if (found == made_.end()) found = made_.emplace(key_, MarkReason(in_, i, j)).first;
  return found->second;
}

std::string LimitLabel(double limit) { return "limit " + ox::FormatGeneral(limit) + " \u00b0C"; }

// The margin is negative past the limit, so it is negated and shown as a positive excess with one
// decimal.
std::string BeyondLimitText(double limit, double margin) {
  return "Beyond the coolant limit of " + ox::FormatGeneral(limit) + " \u00b0C by " + ox::FormatNumber(-margin, "0.0") +
         " K";
}

TableContent TableFill(const RangeInputs& in, bool inMetresPerSecond) {
  // Without a channel, or with negative step counts, a subscript error is raised.
  if (!in.channel || in.speedSteps < 0 || in.heatSteps < 0) ox::RaiseSubscript("MOutput.FillTable");
  TableContent t;
  // One heading column plus a column per speed, and two heading rows plus a row per heat: 4 speed
  // and 3 heat steps give 6 columns and 6 rows.
  t.cols = in.speedSteps + 2;
  t.rows = in.heatSteps + 3;
  t.fixedRows = 2;
  t.fixedCols = 1;
  t.text.assign(static_cast<std::size_t>(t.rows), std::vector<std::string>(static_cast<std::size_t>(t.cols)));
  t.widthTwips.assign(static_cast<std::size_t>(t.cols), 800.0);
  t.mark.assign(static_cast<std::size_t>(t.rows), std::vector<CellMark>(static_cast<std::size_t>(t.cols)));
  t.tip.assign(static_cast<std::size_t>(t.rows), std::vector<std::string>(static_cast<std::size_t>(t.cols)));
  MarkReasons reasons(in);
  // The heading column is wider, at 1000 twips, for the title and the heat labels.
  t.widthTwips[0] = 1000.0;
  auto cell = [&t](int r, int c) -> std::string& {
    return t.text[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
  };
  cell(0, 0) = in.Title();
  cell(1, 0) = " [" + in.channel->Units + "] ";
  const double speedStep = in.SpeedStep(), heatStep = in.HeatStep();
  // Whole numbers where the axis runs in whole steps from a whole number; a tenth
  // otherwise, so that neighbouring headings do not read the same.
  auto whole = [](double first, double step) { return first == std::floor(first) && step == std::floor(step); };
  // The speeds in the unit the user chose to see them in.
  auto shown = [inMetresPerSecond](double speed) { return inMetresPerSecond ? speed : ox::ShownAirSpeed(speed); };
  // Headings are counted down from the maximum, so the last column reads exactly the maximum.
  const double shownMax = shown(in.speedMax), shownStep = shown(speedStep);
  const std::string speedUnit = std::string("[") + (inMetresPerSecond ? "m/s" : ox::AirSpeedUnit()) + "]";
  const char* speedFormat = whole(shownMax, shownStep) ? "0" : "0.0";
  const char* heatFormat = whole(in.heatMax, heatStep) ? "#" : "0.0";
  for (int i = 0; i <= in.speedSteps; ++i) {
    // Column i + 1 shows max - (steps - i) * step: a maximum of 40, 3 steps and a step of 10 give
    // 10, 20, 30, 40.
    cell(0, i + 1) = ox::FormatNumber(shownMax - (in.speedSteps - i) * shownStep, speedFormat);
    cell(1, i + 1) = speedUnit;
  }
  for (int r = 0; r <= in.heatSteps; ++r) {
    const double heat = in.heatMax - r * heatStep;
    cell(r + 2, 0) = ox::FormatNumber(heat, heat == 0 ? "#" : heatFormat) + "  [kW]";  // no digits for none
  }
  for (int i = 0; i <= in.speedSteps; ++i)
    for (int r = 0; r <= in.heatSteps; ++r) {
      // Row r shows heat index heatSteps - r, so the top data row is the highest heat.
      const double value = in.Value(i, in.heatSteps - r);
      // A circuit's figure without a value (no ambient limit there) is left empty, with why.
      if (std::isnan(value)) {
        const uint16_t mark = in.ambientMarks ? FlagAt(in.ambientMarks, i, in.heatSteps - r) : 0;
        // Only a point that did not fail gets the ambient reason; a failed one takes its failure
        // text in the next pass.
        if (mark && !in.FailedAt(i, in.heatSteps - r)) t.tip[static_cast<std::size_t>(r + 2)][static_cast<std::size_t>(i + 1)] =
            "No ambient limit: " + ox::AmbientMarkText(static_cast<ox::AmbientMark>(mark));
        continue;
      }
      cell(r + 2, i + 1) = ox::FormatNumber(value, "0.0");
    }
  // Second pass: a failure outranks an extrapolation for the mark, and the reason comes from the
  // shared cache.
  for (int i = 0; i <= in.speedSteps; ++i)
    for (int r = 0; r <= in.heatSteps; ++r) {
      const uint16_t clamped = in.ExtrapolatedAt(i, in.heatSteps - r), failed = in.FailedAt(i, in.heatSteps - r);
      if (!clamped && !failed) continue;
      const auto row = static_cast<std::size_t>(r + 2), col = static_cast<std::size_t>(i + 1);
      t.mark[row][col] = failed ? CellMark::kFailed : CellMark::kExtrapolated;
      if (!t.tip[row][col].empty()) continue;  // a circuit figure's own reason
      t.tip[row][col] = reasons.At(i, in.heatSteps - r);
    }
  // Sized in every case, so FillTable can index it even when no limit applies.
  t.beyondLimit.assign(static_cast<std::size_t>(t.rows), std::vector<bool>(static_cast<std::size_t>(t.cols)));
  if (in.margin)
    for (int i = 0; i <= in.speedSteps; ++i)
      for (int r = 0; r <= in.heatSteps; ++r) {
        const auto I = static_cast<std::size_t>(i), J = static_cast<std::size_t>(in.heatSteps - r);
        // Points outside a smaller margin grid are skipped.
        if (I >= in.margin->size() || J >= (*in.margin)[I].size()) continue;
        const double margin = (*in.margin)[I][J];
        if (!(margin < 0)) continue;  // a NaN (no solution) is no pass of the limit
        const auto row = static_cast<std::size_t>(r + 2), col = static_cast<std::size_t>(i + 1);
        t.beyondLimit[row][col] = true;
        std::string& tip = t.tip[row][col];
        // The limit text is appended under any mark reason already in the tip.
        tip += (tip.empty() ? "" : "\n") + BeyondLimitText(in.limit, margin);
      }
  return t;
}

// Tab-separated text of every value at full precision: a heading, a row of speeds, then one row
// per heat from the highest down.
std::string FullPrecisionTable(const RangeInputs& in) {
  if (!in.channel || in.speedSteps < 0 || in.heatSteps < 0) ox::RaiseSubscript("MOutput.FullPrecisionTable");
  // The axes as the sweep solved at them, where the document is known.
  ox::cli::GridAxes axes;
  if (in.document) axes = ox::cli::CircuitAxes(*in.document, in.circuitIndex);
  // The document's axes are used only when they match the sweep's size; otherwise they are rebuilt
  // from minimum, maximum and step, as the table headings are.
  if (axes.speeds.size() != static_cast<std::size_t>(in.speedSteps) + 1 ||
      axes.heats.size() != static_cast<std::size_t>(in.heatSteps) + 1) {
    axes = {};
    for (int i = 0; i <= in.speedSteps; ++i) axes.speeds.push_back(in.speedMax - (in.speedSteps - i) * in.SpeedStep());
    for (int j = 0; j <= in.heatSteps; ++j) axes.heats.push_back(in.heatMax - (in.heatSteps - j) * in.HeatStep());
  }
  std::string text = in.Heading() + "\n" + "Heat rejection [kW] \\ Car speed [m/s]";
  for (double speed : axes.speeds) {
    text += '\t';
    ox::cli::AppendNumber(text, speed);
  }
  text += '\n';
  for (int j = in.heatSteps; j >= 0; --j) {
    ox::cli::AppendNumber(text, axes.heats[static_cast<std::size_t>(j)]);
    for (int i = 0; i <= in.speedSteps; ++i) {
      text += '\t';
      // Speeds here are written unconverted, as the header's m/s says.
      ox::cli::AppendNumber(text, in.Value(i, j));
    }
    text += '\n';
  }
  return text;
}

void FillTable(OutputGrid& grid, const RangeInputs& in) {
  const TableContent t = TableFill(in);
  // Updates stay off while every cell is set, so the grid repaints once when they are turned back
  // on.
  grid.setUpdatesEnabled(false);
  grid.Reset(t.rows, t.cols, t.fixedRows, t.fixedCols);
  for (int c = 0; c < t.cols; ++c) grid.SetColumnWidthTwips(c, t.widthTwips[static_cast<std::size_t>(c)]);
  // Neighbouring cells mostly share their reason, a text of some hundred characters where
  // a loop's elements are named: each run of one text is converted once.
  std::string lastTip;
  QString tip;
  for (int r = 0; r < t.rows; ++r)
    for (int c = 0; c < t.cols; ++c) {
      grid.SetText(r, c, QString::fromStdString(t.At(r, c)));
      const CellMark mark = t.mark[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      const std::string& reason = t.tip[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      const bool beyond = t.beyondLimit[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      if (mark == CellMark::kNone && !beyond) continue;
      // lastTip starts empty, so the null check makes the first reason convert even when it is the
      // empty string.
      if (reason != lastTip || tip.isNull()) {
        lastTip = reason;
        tip = QString::fromStdString(reason);
      }
      // The tip is passed for both the mark and the limit, so a cell with both shows one combined
      // text.
      if (mark != CellMark::kNone) grid.SetMark(r, c, mark == CellMark::kFailed, tip);
      if (beyond) grid.SetBeyondLimit(r, c, tip);
    }
  grid.setUpdatesEnabled(true);
  grid.setVisible(true);
}

namespace {
// A note under the chart is one text element, which does not wrap by itself: lines of
// about this many characters fit the window's and the printed chart's width.
constexpr std::size_t kNoteLineChars = 110;

// Greedy wrap: with a width of 10, "aa bbb cccc dd" gives "aa bbb" and "cccc dd", since 6 + 1 + 4
// exceeds 10. A word longer than the width stays whole on its own line; an empty text gives an
// empty result.
QString WrappedAtWords(const std::string& text, std::size_t width) {
  std::string out, line;
  std::size_t at = 0;
  // The loop runs one step past the last space, so the last word is taken.
  while (at <= text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += line + "\n";
      line = word;
    } else {
      line += (line.empty() ? "" : " ") + word;
    }
    at = end + 1;
  }
  return QString::fromStdString(out + line);
}
}  // namespace

void FillChart(QWidget& picRange, RangeChart& chart, const RangeInputs& in) {
  try {
    if (!in.channel) return;
    // The picture stays hidden while the chart is rebuilt, and is shown again once the levels are
    // set.
    picRange.setVisible(false);
    std::vector<std::vector<double>> values(static_cast<std::size_t>(in.speedSteps + 1),
                                            std::vector<double>(static_cast<std::size_t>(in.heatSteps + 1)));
    for (int i = 0; i <= in.speedSteps; ++i)
      for (int j = 0; j <= in.heatSteps; ++j)
        values[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = in.Value(i, j);
    // Without steps the sweep solves at the maximum speed and heat alone; the point is
    // shown where it was computed.
    chart.SetGrid(values, ox::ShownAirSpeed(in.speedSteps > 0 ? in.speedMin : in.speedMax), ox::ShownAirSpeed(in.SpeedStep()),
                  in.heatSteps > 0 ? in.heatMin : in.heatMax, in.HeatStep());
    std::vector<std::vector<bool>> clamped(values.size(), std::vector<bool>(values.empty() ? 0 : values[0].size()));
    std::vector<std::vector<bool>> failed = clamped;
    // The reason of each marked point for its tool tip: the distinct texts, and per point
    // the number of its text (0 for none).
    std::vector<QString> texts;
    // Keyed by the address of MarkReasons' cached text: equal reasons are one string object, so
    // each distinct text gets one number, counted from 1.
    std::map<const std::string*, uint16_t> numbers;
    std::vector<std::vector<uint16_t>> reasonOf(values.size(), std::vector<uint16_t>(values.empty() ? 0 : values[0].size()));
    MarkReasons reasons(in);
    for (int i = 0; i <= in.speedSteps; ++i)
      for (int j = 0; j <= in.heatSteps; ++j) {
        const auto si = static_cast<std::size_t>(i), sj = static_cast<std::size_t>(j);
        clamped[si][sj] = in.ExtrapolatedAt(i, j) != 0;
        failed[si][sj] = in.FailedAt(i, j) != 0;
        if (!clamped[si][sj] && !failed[si][sj]) continue;
        const std::string& reason = reasons.At(i, j);
        auto found = numbers.find(&reason);
        if (found == numbers.end()) {
          // Numbers are uint16_t, so past 0xFFFF texts a new reason is left at 0.
          if (texts.size() >= 0xFFFF) continue;  // more than any sweep makes: the mark's name alone
          texts.push_back(QString::fromStdString(reason));
          found = numbers.emplace(&reason, static_cast<uint16_t>(texts.size())).first;
        }
        reasonOf[si][sj] = found->second;
      }
    chart.SetMarks(clamped, failed, kOutsideMatrixData, kNoSolution);
    chart.SetMarkReasons(std::move(texts), std::move(reasonOf));
    // Without limits, an empty margin grid is passed.
    chart.SetLimit(in.margin ? *in.margin : std::vector<std::vector<double>>{}, QString::fromStdString(LimitLabel(in.limit)));
    std::string refusal;
    const ox::CChannel& channel = *in.channel;
    // A refusal from ContourLevels takes precedence over the empty-levels note.
    const std::vector<double> levels = ContourLevels(channel.Min, channel.Max, channel.ContourStep, &refusal);
    QString note;
    if (!refusal.empty())
      note = "No contour levels: " + QString::fromStdString(refusal) + ".";
    else if (levels.empty())
      note = "No contour levels: the channel's minimum is not below its maximum.";
    // Grey alone does not say why: the count, and the design point's reason where it has
    // no solution either.
    const int failedPoints = in.failed ? in.failed->Count() : 0;
    if (failedPoints > 0) {
      std::string why = "No solution at " + std::to_string(failedPoints) + " of " +
                        std::to_string((in.speedSteps + 1) * (in.heatSteps + 1)) + " points";
      const std::string design = in.document ? in.document->DesignPointFailure(in.circuitIndex) : std::string();
      if (!design.empty()) why += "; at the design point: " + design;
      // The failure sentence is wrapped and goes before any contour note.
      note = WrappedAtWords(why + ".", kNoteLineChars) + (note.isEmpty() ? QString() : "\n" + note);
    }
    chart.SetLevels(levels, channel.Min, note);
    picRange.setVisible(true);
    chart.SetAxisTitles(QString("Car speed [%1]").arg(ox::AirSpeedUnit()), "Heat rejection [kW]");
    chart.SetSpeedUnit(ox::AirSpeedUnit());
    chart.SetHeader(QString::fromStdString(in.Heading()));
    chart.SetValueLabel(QString::fromStdString(in.Title()), QString::fromStdString(channel.Units));
    chart.Rebuild();
  } catch (const std::exception&) {
    // The chart keeps what it had; the table and the drawing carry on.
  }
}

// Values of the solved points; if none solved, every value, so the result is empty only when the
// sweep has no point.
std::vector<double> FittedValues(const RangeInputs& in) {
  std::vector<double> solved, all;
  for (int i = 0; i <= in.speedSteps; ++i)
    for (int j = 0; j <= in.heatSteps; ++j) {
      const double v = in.Value(i, j);
      all.push_back(v);
      if (!in.FailedAt(i, j)) solved.push_back(v);
    }
  return solved.empty() ? all : solved;
}

RangeInputs SelectedRange(ox::CCoolingSystem& doc) {
  return ChannelRange(doc, ox::Selection().CircuitIndex(doc), ox::Selection().ElementIndex(doc),
                      ox::Selection().ChannelKey(doc));
}

RangeInputs ChannelRange(ox::CCoolingSystem& doc, int16_t circuitIndex, int16_t elementIndex, const std::string& key) {
  // Index 1 is the water circuit and 2 the oil circuit; any other raises ItemNotFound.
  const char* circuitKey = circuitIndex == 1 ? "Water Circuit" : circuitIndex == 2 ? "Oil Circuit" : nullptr;
  if (!circuitKey) ox::Raise(ox::err::ItemNotFound, "MOutput.RefreshOutput", "No circuit is selected");
  ox::CEngineCircuit& circuit = doc.Circuit(circuitKey);
  ox::CEnvironment& environment = doc.Environment();
  RangeInputs in;
  in.speedMin = ox::Sng(environment.AirSpeedMin());
  in.speedMax = ox::Sng(environment.AirSpeedMax);
  in.speedSteps = environment.RangeSpeedSteps;
  in.heatSteps = environment.RangeHeatSteps;
  in.heatMax = ox::Sng(circuit.HeatRejection);
  // The lowest heat is a percentage of the design heat: 80 kW at 25% gives 20 kW.
  in.heatMin = ox::Sng(circuit.HeatRejection * environment.HeatRejectionMinPC / 100);
  if (elementIndex == ox::kCircuitChannels) {
    // One of the circuit's own channels: its figures rest on the whole loop.
    const ox::CChannel& channel = circuit.Channels()->Item(key);
    in.channel = &channel;
    in.circuitName = circuit.Name();
    in.channelName = ox::ChannelDisplayName(channel);
    in.values = doc.CircuitGrid(circuitIndex, channel.Index);
    if (!in.values) ox::Raise(ox::err::ItemNotFound, "MOutput.RefreshOutput", "The circuit has no " + channel.LongName);
    // A circuit channel's extrapolation marks are those of element 1's coolant temperature.
    in.extrapolated = doc.ChannelExtrapolatedGrid(circuitIndex, 1, ox::CCoolingSystem::kCoolantTemperatureChannel);
    in.failed = doc.FailedGrid(circuitIndex);
    // Its marks are those of the loop's coolant temperatures, and say so in the same words.
    if (circuit.Count() > 0) {
      in.document = &doc;
      in.circuitIndex = circuitIndex;
      in.elementIndex = 1;
      in.channelIndex = ox::CCoolingSystem::kCoolantTemperatureChannel;
    }
    if (const ox::CircuitLimits* limits = doc.Limits(circuitIndex); limits && limits->limit) {
      in.margin = &limits->margin;
      in.limit = *limits->limit;
      // Ambient marks apply only to the ambient limit channel.
      if (channel.Index == ox::CEngineCircuit::kAmbientLimitChannel) in.ambientMarks = &limits->ambientMarks;
    }
    return in;
  }
  ox::CElement& element = circuit.Item(elementIndex);
  const ox::CChannel& channel = element.Channels()->Item(key);
  in.channel = &channel;
  in.circuitName = circuit.Name();
  in.elementName = element.Name();
  in.channelName = ox::ChannelDisplayName(channel, element.ClassName());
  in.values = &doc.Range(circuitIndex, elementIndex, channel.Index);
  in.element = &element;
  in.document = &doc;
  in.circuitIndex = circuitIndex;
  in.elementIndex = elementIndex;
  in.channelIndex = channel.Index;
  // A coolant temperature rests on every lookup of its loop, the air side on the element's own.
  in.extrapolated = doc.ChannelExtrapolatedGrid(circuitIndex, in.elementIndex, channel.Index);
  in.failed = doc.FailedGrid(circuitIndex);
  if (const ox::CircuitLimits* limits = doc.Limits(circuitIndex); limits && limits->limit) {
    in.margin = &limits->margin;
    in.limit = *limits->limit;
  }
  return in;
}

namespace {
// A heading, then the error's own description as a sentence.
std::string FailureText(const char* heading, const std::exception& error) {
  // An OxError's description is used, otherwise what().
  const auto* ox = dynamic_cast<const ox::OxError*>(&error);
  std::string reason = ox ? ox->Description() : error.what();
  // Out of memory gets a fixed sentence instead of the library's text.
  if (dynamic_cast<const std::bad_alloc*>(&error)) reason = "There is not enough memory for the results of this range";
  if (reason.empty()) return heading;
  // A period is added when missing: heading "H" and reason "no data" give "H no data.".
  if (reason.back() != '.') reason += '.';
  return std::string(heading) + " " + reason;
}
}  // namespace

std::string CalculateFailure(const std::exception& error) { return FailureText(kCalculateFailed, error); }
std::string ApplyFailure(const std::exception& error) { return FailureText(kApplyFailed, error); }

namespace {
// The circuits and elements take their fluids' specific heat capacities from the options
// when the fluid is set: set again, so that a sweep uses the options in force (changed
// since the document was read or made).
void TakeCapacities(ox::CCoolingSystem& doc) {
  for (const auto& item : doc.Items()) {
    auto* circuit = dynamic_cast<ox::CEngineCircuit*>(item.get());
    if (!circuit) continue;
    // Setting each fluid to its own value makes the object read the capacities again.
    circuit->SetCoolantType(circuit->CoolantType());
    for (const auto& element : circuit->Elements()) {
      element->SetCoolantTypePrimary(element->CoolantTypePrimary());
      if (auto* cooler = dynamic_cast<ox::CIntercooledHeatExchanger*>(element.get()))
        cooler->SetCoolantTypeSecondary(cooler->CoolantTypeSecondary());
    }
  }
}
}  // namespace

bool ComputeResults(ox::CCoolingSystem& doc) {
  try {
    TakeCapacities(doc);
    // Returns Refresh's result; any exception becomes a message box and false.
    return doc.Refresh();
  } catch (const std::exception& e) {
    ox::Platform().MessageBox(CalculateFailure(e), ox::MsgIcon::Information);
    return false;
  }
}

RangeInputs ComparedRange(ox::CCoolingSystem& doc, ox::Comparison& comparison, const RangeInputs& in, std::string& note) {
  note.clear();
  // With no active comparison, the inputs come back unchanged and the note stays empty.
  if (!comparison.Active()) return in;
  const std::string name = comparison.Name();
  ox::CCoolingSystem& reference = *comparison.reference;
  const int16_t circuit = ox::Selection().CircuitIndex(doc), element = ox::Selection().ElementIndex(doc);
  const std::string key = ox::Selection().ChannelKey(doc);
  const ox::ChannelMatch match = ox::MatchChannel(doc, circuit, element, key, reference, name);
  const std::string refusal = ox::CompareRefusal(match, comparison.show);
  if (!refusal.empty()) {
    // A refused comparison falls back to the current values, and the Comparison keeps that choice.
    comparison.show = ox::CompareShow::Current;
    note = refusal + " Showing the current values.";
    return in;
  }
  switch (comparison.show) {
    case ox::CompareShow::Current:
      note = "Compared with " + name + ": Range and Table show the current values.";
      return in;
    case ox::CompareShow::Reference: {
      // The reference's values at the matched circuit and element, under a name that says so.
      RangeInputs shown = ChannelRange(reference, static_cast<int16_t>(match.circuit),
                                       static_cast<int16_t>(match.element), key);
      shown.channelName = in.ChannelName() + " in " + name;
      note = "Compared with " + name + ": Range and Table show the reference's values.";
      return shown;
    }
    case ox::CompareShow::Difference:
      break;
  }
  const ox::FlagGrid* failedOwn = doc.FailedGrid(circuit);
  const ox::FlagGrid* failedReference = reference.FailedGrid(match.circuit);
  // The difference grid lives in the Comparison, so the returned RangeInputs points into it.
  comparison.difference = ox::DifferenceGrid(*in.values, *match.grid, failedOwn, failedReference);
  // A point without a solution in either system has no difference: marked as such.
  comparison.differenceFailed = ox::FlagGrid(in.speedSteps + 1, in.heatSteps + 1);
  for (int i = 0; i <= in.speedSteps; ++i)
    for (int j = 0; j <= in.heatSteps; ++j) {
      auto flag = [i, j](const ox::FlagGrid* grid) -> uint8_t {
        return grid && i < grid->Speeds() && j < grid->Heats() ? grid->At(i, j) : 0;
      };
      // The own system's failure flag is kept; the reference's is used only where the own is 0.
      comparison.differenceFailed.At(i, j) = flag(failedOwn) ? flag(failedOwn) : flag(failedReference);
    }
  comparison.differenceChannel = *in.channel;
  // The copied channel gets its range from the difference values, for the chart's scale.
  ox::StoreRange(comparison.differenceChannel, ox::DivergingRange(comparison.difference));
  RangeInputs shown = in;
  shown.values = &comparison.difference;
  shown.channel = &comparison.differenceChannel;
  shown.channelName = in.ChannelName() + ", current \u2212 " + name;
  shown.failed = &comparison.differenceFailed;
  // The marks and the limit belong to the values themselves, not to their difference.
  shown.extrapolated = nullptr;
  shown.document = nullptr;
  shown.element = nullptr;
  shown.margin = nullptr;
  shown.ambientMarks = nullptr;
  note = "Compared with " + name + ": Range and Table show the difference, current \u2212 reference.";
  return shown;
}

void ShowResults(frmMain& main) {
  ox::AppState& app = ox::App();
  if (!app.CurrentSystem) return;
  try {
    main.DrawSystem();
    std::string note;
    const RangeInputs in =
        ComparedRange(*app.CurrentSystem, main.Comparison(), SelectedRange(*app.CurrentSystem), note);
    // The chart uses its diverging scale only while a difference is shown.
    main.Chart().SetDiverging(main.Comparison().Active() && main.Comparison().show == ox::CompareShow::Difference);
    FillTable(main.Table(), in);
    FillChart(main.RangePicture(), main.Chart(), in);
    main.SetChannelHeading(QString::fromStdString(in.Heading()));
    main.SetComparisonNote(QString::fromStdString(note));
  } catch (const std::exception&) {
    // Any exception ends in one message, and the view is not switched.
    ox::Platform().MessageBox(kRedisplayFailed, ox::MsgIcon::Information);
    return;
  }
  // Reached only when every view was filled.
  main.ToggleViews(0);
}

void RefreshOutput(frmMain& main) {
  ox::AppState& app = ox::App();
  if (!app.CurrentSystem) return;
  ox::CCoolingSystem& doc = *app.CurrentSystem;
  // A sweep that fails or is stopped leaves the document as it was. One that held no
  // results (a document just opened, undone or redone) has none to show, and the views
  // must not go on showing those of the document it replaced.
  if (!ComputeResults(doc)) {
    if (!doc.RangeData().empty()) return;
    // The views are switched to the system view and results marked unavailable, so nothing from
    // the replaced document stays shown.
    ox::ResultsAvailable() = false;
    main.ToggleViews(ox::kViewSystem);
    return;
  }
  ShowResults(main);
}

void RefreshOutput() {
  // Both overloads without arguments do nothing when there is no main window.
  if (frmMain* main = frmMain::Instance()) RefreshOutput(*main);
}

void ShowResults() {
  if (frmMain* main = frmMain::Instance()) ShowResults(*main);
}

}  // namespace oxui
