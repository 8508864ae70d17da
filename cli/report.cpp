#include "cli/report.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <ostream>
#include <optional>
#include <random>
#include <string_view>
#include <thread>
#include <vector>
#include <exception>
#include <sstream>

#include "app/limit_summary.h"
#include "cli/results_export.h"
#include "model/cooling_system.h"
#include "model/ducted_heat_exchanger.h"
#include "model/engine_circuit.h"
#include "model/environment.h"
#include "model/heat_source.h"
#include "model/intercooled_heat_exchanger.h"
#include "model/range_flags.h"
#include "numerics/error.h"
#include "numerics/numtext.h"
#include "numerics/platform.h"

namespace ox::cli {

namespace {

// Keys in the order they are set, so the object reads in the documented order.
using Json = nlohmann::ordered_json;

std::string WithoutCr(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

std::string CoolantLabel(int32_t type) {
  switch (type) {
    case kCoolantWater:
      return "water";
    case kCoolantOil:
      return "oil";
    default:
      return "coolant type " + std::to_string(type);
  }
}

std::string TypeLabel(const CElement& element) {
  if (const auto* source = dynamic_cast<const CHeatSource*>(&element))
    return source->IsEngine() ? "engine block" : "heat source";
  if (dynamic_cast<const CDuctedHeatExchanger*>(&element)) return "ducted heat exchanger";
  if (dynamic_cast<const CIntercooledHeatExchanger*>(&element)) return "intercooled heat exchanger";
  return element.ClassName();
}

std::vector<const CEngineCircuit*> Circuits(const CCoolingSystem& doc) {
  std::vector<const CEngineCircuit*> circuits;
  for (const auto& item : doc.Items())
    if (const auto* circuit = dynamic_cast<const CEngineCircuit*>(item.get())) circuits.push_back(circuit);
  return circuits;
}

// Where a ducted exchanger stands in a line of exchangers sharing one duct: the exchanger
// it sits behind as the file names it ("<circuit key>:<element key>"; "" at the head of a
// line), that one's name, and the names of those directly behind it. Exchangers with a
// duct of their own are not in the map.
struct StackPlace {
  std::string inDuctOf;
  std::string front;               // "Oil Cooler (Oil Circuit)"; the reference where it names nothing
  std::vector<std::string> behind;  // likewise
};

std::string NameInCircuit(const CElement& element, const CEngineCircuit& circuit) {
  return element.Name() + " (" + circuit.Name() + ")";
}

std::map<const CElement*, StackPlace> StackPlaces(const CCoolingSystem& doc) {
  std::map<const CElement*, StackPlace> places;
  const std::vector<const CEngineCircuit*> circuits = Circuits(doc);
  for (const CEngineCircuit* circuit : circuits)
    for (const auto& element : circuit->Elements()) {
      const auto* rear = dynamic_cast<const CDuctedHeatExchanger*>(element.get());
      if (!rear || rear->InDuctOf().empty()) continue;
      StackPlace& place = places[rear];
      place.inDuctOf = rear->InDuctOf();
      place.front = place.inDuctOf;
      // "<circuit key>:<element key>": the circuit whose key and a colon begin it.
      for (const CEngineCircuit* other : circuits) {
        const std::string prefix = other->Key() + ":";
        if (place.inDuctOf.compare(0, prefix.size(), prefix) != 0) continue;
        const CElement* front = nullptr;
        for (const auto& candidate : other->Elements())
          if (candidate->Key() == place.inDuctOf.substr(prefix.size())) front = candidate.get();
        if (!front) continue;
        place.front = NameInCircuit(*front, *other);
        if (dynamic_cast<const CDuctedHeatExchanger*>(front) && front != rear)
          places[front].behind.push_back(NameInCircuit(*rear, *circuit));
        break;
      }
    }
  return places;
}

// The bottom of the speed range; none when it is too large to calculate (validation says
// which field is at fault).
std::optional<double> MinSpeed(const CEnvironment& environment) {
  try {
    return environment.AirSpeedMin();
  } catch (const OxError&) {
    return std::nullopt;
  }
}

const CEnvironment* FindEnvironment(const CCoolingSystem& doc) {
  for (const auto& item : doc.Items())
    if (const auto* env = dynamic_cast<const CEnvironment*>(item.get())) return env;
  return nullptr;
}

// The range grids are the bulk of a report (a 1000 x 1000 sweep of a race car is most of
// a gigabyte): the object is built with a placeholder text for each grid, and the grids
// are written straight to the stream where the placeholders stand.
class GridWriter {
 public:
  // A placeholder for the grid, to stand in the object where the grid goes.
  Json Placeholder(const RangeGrid& grid) {
    grids_.push_back({&grid, nullptr, false});
    return mark_ + std::to_string(grids_.size() - 1);
  }
  // The same for a grid of flags, written as booleans.
  Json Placeholder(const FlagGrid& flags) {
    grids_.push_back({nullptr, &flags, false});
    return mark_ + std::to_string(grids_.size() - 1);
  }

  // The same for a grid of flags made for the report, kept here until it is written.
  Json Placeholder(FlagGrid&& flags) {
    owned_.push_back(std::move(flags));
    return Placeholder(owned_.back());
  }

  // The same for a grid of small codes, written as whole numbers.
  Json CodePlaceholder(const FlagGrid& codes) {
    grids_.push_back({nullptr, &codes, true});
    return mark_ + std::to_string(grids_.size() - 1);
  }

  // Writes the dumped object with every placeholder replaced by its grid.
  void Write(std::ostream& out, const std::string& dumped) const {
    std::string mark = Json(mark_).dump();
    mark.pop_back();  // the opening quote and the mark, up to the grid's number
    std::size_t from = 0;
    for (std::size_t at; (at = dumped.find(mark, from)) != std::string::npos;) {
      const std::size_t end = dumped.find('"', at + mark.size());
      const std::size_t index = std::stoul(dumped.substr(at + mark.size(), end - at - mark.size()));
      const std::size_t lineStart = dumped.rfind('\n', at) + 1;
      const std::size_t indent = dumped.find_first_not_of(' ', lineStart) - lineStart;
      out.write(dumped.data() + from, static_cast<std::streamsize>(at - from));
      const Stand& stand = grids_.at(index);
      if (stand.values)
        WriteGrid(out, *stand.values, indent);
      else
        WriteFlags(out, *stand.flags, indent, stand.codes);
      from = end + 1;
    }
    out.write(dumped.data() + from, static_cast<std::streamsize>(dumped.size() - from));
  }

 private:
  // A control character and a number drawn for this report: no text of the document
  // can pass for a placeholder.
  std::string mark_ = "\x01grid " + std::to_string(std::random_device{}()) + " ";
  struct Stand {  // what a placeholder stands for: one of the two
    const RangeGrid* values;
    const FlagGrid* flags;
    bool codes;  // flags written as numbers, not booleans
  };
  std::vector<Stand> grids_;
  std::deque<FlagGrid> owned_;  // a deque: the grids stay where they are as it grows

  // One line per speed, the values at each heat rejection on it. Formatting the numbers
  // is most of a large report's time, so the lines of a large grid are formatted in
  // rounds of kRowsPerPart lines per thread, the parts of a round at once, and written in
  // their order: the text is the same as that of one thread, and only one round's text
  // is held at a time. AppendNumber writes at most 34 characters.
  static constexpr std::size_t kRowsPerPart = 32;
  static constexpr std::size_t kParallelValues = 16384;  // smaller grids take one thread

  static void WriteGrid(std::ostream& out, const RangeGrid& grid, std::size_t indent) {
    if (grid.empty()) {
      out << "[]";
      return;
    }
    const std::size_t rows = grid.size();
    std::size_t values = 0;
    for (const auto& row : grid) values += row.size();
    const std::size_t parts =
        values < kParallelValues ? 1 : static_cast<std::size_t>(std::max(1, CCoolingSystem::SweepThreads()));
    std::vector<std::string> texts(parts);
    std::vector<std::exception_ptr> failures(parts);
    auto format = [&](std::size_t part, std::size_t from, std::size_t to) {
      try {
        std::string& text = texts[part];
        text.clear();
        text.reserve((to - from) * (indent + 8 + 24 * (grid[from < rows ? from : 0].size())));
        // Many channels hold one value along a whole line (the air side depends on the
        // speed alone): a value with the same bits as the one before takes its text.
        char last[48];
        std::size_t lastLength = 0;
        uint64_t lastBits = 0;
        for (std::size_t i = from; i < to; ++i) {
          text.append(indent + 2, ' ');
          text += '[';
          for (std::size_t j = 0; j < grid[i].size(); ++j) {
            if (j > 0) text += ", ";
            const uint64_t bits = std::bit_cast<uint64_t>(grid[i][j]);
            if (lastLength > 0 && bits == lastBits) {
              text.append(last, lastLength);
              continue;
            }
            const std::size_t at = text.size();
            AppendNumber(text, grid[i][j]);
            lastLength = text.size() - at;
            std::memcpy(last, text.data() + at, lastLength);
            lastBits = bits;
          }
          text += i + 1 < rows ? "],\n" : "]\n";
        }
      } catch (...) {
        failures[part] = std::current_exception();
      }
    };
    out << "[\n";
    for (std::size_t first = 0; first < rows; first += parts * kRowsPerPart) {
      auto from = [&](std::size_t part) { return std::min(rows, first + part * kRowsPerPart); };
      {
        std::vector<std::jthread> helpers;
        for (std::size_t part = 1; part < parts; ++part) helpers.emplace_back(format, part, from(part), from(part + 1));
        format(0, from(0), from(1));
      }
      for (std::size_t part = 0; part < parts; ++part) {
        if (failures[part]) std::rethrow_exception(failures[part]);
        out.write(texts[part].data(), static_cast<std::streamsize>(texts[part].size()));
      }
    }
    out << std::string(indent, ' ') << ']';
  }

  // Flags in the same layout: one line of booleans per speed.
  static void WriteFlags(std::ostream& out, const FlagGrid& flags, std::size_t indent, bool codes) {
    if (flags.Speeds() == 0 || flags.Heats() == 0) {
      out << "[]";
      return;
    }
    std::string line;
    out << "[\n";
    for (int i = 0; i < flags.Speeds(); ++i) {
      line.assign(indent + 2, ' ');
      line += '[';
      for (int j = 0; j < flags.Heats(); ++j) {
        if (j > 0) line += ", ";
        if (codes)
          line += std::to_string(flags.At(i, j));
        else
          line += flags.At(i, j) != 0 ? "true" : "false";
      }
      line += i + 1 < flags.Speeds() ? "],\n" : "]\n";
      out.write(line.data(), static_cast<std::streamsize>(line.size()));
    }
    out << std::string(indent, ' ') << ']';
  }
};

// Every channel grid of the element, or an empty object when any of them is missing
// (the sweep failed before it made the results).
Json RangeObject(const RangeResults& range, int circuit, int position, const CElement& element, GridWriter& writer) {
  Json grids = Json::object();
  for (int channel : ElementRangeChannels(element)) {
    const RangeGrid* grid = FindGrid(range, circuit, position, channel);
    if (!grid || grid->empty()) return Json::object();
    grids[std::to_string(channel)] = writer.Placeholder(*grid);
  }
  return grids;
}

// A flag grid as booleans, speed index first; [] when the sweep made none.
Json FlagArray(const FlagGrid* grid, GridWriter& writer) {
  if (!grid || grid->Speeds() == 0 || grid->Heats() == 0) return Json::array();
  return writer.Placeholder(*grid);
}

// Where a duct's fan ran in the sweep: at the speeds its rule runs it, where the circuit
// had a solution.
Json FanOnArray(const DuctFan& fan, const CCoolingSystem& doc, int circuitIndex, GridWriter& writer) {
  const FlagGrid* failed = doc.FailedGrid(circuitIndex);
  if (!failed || failed->Speeds() == 0 || failed->Heats() == 0) return Json::array();
  const GridAxes axes = CircuitAxes(doc, circuitIndex);
  FlagGrid on(failed->Speeds(), failed->Heats());
  for (int i = 0; i < on.Speeds() && i < static_cast<int>(axes.speeds.size()); ++i)
    for (int j = 0; j < on.Heats(); ++j) on.At(i, j) = fan.RunsAt(axes.speeds[static_cast<std::size_t>(i)]) && !failed->At(i, j);
  return writer.Placeholder(std::move(on));
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
  return text;
}

std::string Fixed(double value) { return FormatNumber(value, "0.00"); }

Json NumberOrNull(bool has, double value) { return has ? Json(value) : Json(); }

std::string HoldingFlagKey(HoldingFlag flag) {
  switch (flag) {
    case HoldingFlag::Solved:
      return "";
    case HoldingFlag::HoldsAtLowest:
      return "holds_at_lowest_speed";
    case HoldingFlag::NeverHolds:
      return "never_holds";
    case HoldingFlag::NoSolution:
      return "no_solution";
  }
  return "";
}

// The design-point figures of a circuit with a limit.
Json SummaryObject(const CircuitLimits& limits) {
  const LimitFigures& d = limits.design;
  Json summary = Json::object();
  summary["coolant_limit"] = *limits.limit;
  summary["hottest_coolant"] = NumberOrNull(d.solved, d.hottest);
  summary["margin"] = NumberOrNull(d.solved, d.margin);
  summary["ambient_limit"] = NumberOrNull(d.ambientMark == AmbientMark::None, d.ambientLimit);
  summary["ambient_limit_mark"] = AmbientMarkText(d.ambientMark);
  summary["holding_speed_full_heat"] = NumberOrNull(limits.holdingSpeedFullHeat.has_value(),
                                                    limits.holdingSpeedFullHeat.value_or(0));
  summary["drag"] = limits.drag;
  summary["drag_power"] = limits.dragPower;
  if (limits.fans) summary["fan_power"] = limits.fanPower;
  summary["holds"] = d.Holds();
  return summary;
}

// A circuit's answer at one operating point.
Json OperatingCircuitObject(const OperatingPointCircuit& c) {
  const LimitFigures& f = c.figures;
  Json o = Json::object();
  o["index"] = c.circuit;
  o["name"] = c.name;
  o["heat_rejection"] = c.heatRejection;
  o["coolant_limit"] = NumberOrNull(c.limit.has_value(), c.limit.value_or(0));
  o["hottest_coolant"] = NumberOrNull(f.solved, f.hottest);
  o["margin"] = NumberOrNull(f.solved && c.limit, f.margin);
  o["ambient_limit"] = NumberOrNull(f.solved && c.limit && f.ambientMark == AmbientMark::None, f.ambientLimit);
  o["ambient_limit_mark"] = c.limit ? AmbientMarkText(f.ambientMark) : "";
  o["failure"] = f.failure;
  o["pass"] = c.Pass();
  return o;
}

Json OperatingPointsArray(const CCoolingSystem& doc) {
  Json points = Json::array();
  for (const OperatingPointResult& r : doc.OperatingResults()) {
    Json p = Json::object();
    p["name"] = r.name;
    p["air_speed"] = r.airSpeed;
    p["heat_rejection_pc"] = r.heatRejectionPC;
    p["air_temperature"] = r.airTemperature;
    Json circuits = Json::array();
    for (const OperatingPointCircuit& c : r.circuits) circuits.push_back(OperatingCircuitObject(c));
    p["circuits"] = std::move(circuits);
    p["pass"] = r.Pass();
    points.push_back(std::move(p));
  }
  return points;
}

// The meanings of the ambient limit's marks, by number.
Json AmbientMarkMeanings() {
  Json meanings = Json::object();
  for (auto mark : {AmbientMark::NoSolution, AmbientMark::TooHotAtLowest, AmbientMark::NeverReached,
                    AmbientMark::SearchFailed})
    meanings[std::to_string(static_cast<int>(mark))] = AmbientMarkText(mark);
  return meanings;
}

// A number for people: six significant digits at most, so that a speed held in single
// precision reads 69.4, not 69.4000015258789 (the JSON keeps every digit).
std::string ForPeople(double value) {
  if (!std::isfinite(value)) return FormatGeneral(value);
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

std::string PadRight(const std::string& text, std::size_t width) {
  return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

std::string PadLeft(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// What the grids are over and what they hold, added to the report without changing any of
// its earlier fields: a circuit's axes, full precision ...
void AddGridAxes(Json& circuitObject, const CCoolingSystem& doc, int circuitIndex) {
  const GridAxes axes = CircuitAxes(doc, circuitIndex);
  circuitObject["air_speeds"] = axes.speeds;
  circuitObject["heat_rejections"] = axes.heats;
}

// ... and an element's channels, with the number under which "range" holds each grid.
void AddChannels(Json& elementObject, const CElement& element) {
  Json channels = Json::array();
  if (element.Channels())
    for (const auto& channel : *element.Channels()) {
      Json c = Json::object();
      c["key"] = channel->Key;
      c["long_name"] = channel->LongName;
      c["display_name"] = ChannelDisplayName(*channel, element.ClassName());
      c["units"] = channel->Units;
      c["number"] = channel->Index;
      channels.push_back(std::move(c));
    }
  elementObject["channels"] = std::move(channels);
}

}  // namespace

std::vector<Quantity> ElementResults(const CElement& element) {
  if (const auto* s = dynamic_cast<const CHeatSource*>(&element)) {
    return {{"TInPrimary", s->TInPrimary(), "deg C"},
            {"TOutPrimary", s->StoredTOutPrimary(), "deg C"},
            {"HeatRejection", s->HeatRejection(), "kW"}};
  }
  if (const auto* d = dynamic_cast<const CDuctedHeatExchanger*>(&element)) {
    std::vector<Quantity> results = {
        {"TInPrimary", d->TInPrimary(), "deg C"},
        {"TOutPrimary", d->StoredTOutPrimary(), "deg C"},
        {"TInSecondary", d->TInSecondary(), "deg C"},
        {"TOutSecondary", d->StoredTOutSecondary(), "deg C"},
        {"HeatExchanged", d->HeatExchanged(), "kW"},
        {"HeatTransferCoeff", d->HeatTransferCoeff(), "kW/C.m2"},
        {"FaceVelocity", d->FaceVelocity(), "m/s"},
        {"VelocityRatio", d->VelocityRatio(), "%"},
        {"PressureDrop", d->PressureDrop(), "Cp"},
        {"Drag", d->Drag(), "N"},
        {"MassFlowSecondary", d->StoredMassFlowSecondary(), "kg/s"}};
    // A duct's fan: its electrical power at the design point (0 where it does not run).
    if (d->Fan()) results.push_back({"FanPower", d->FanPower(), "kW"});
    return results;
  }
  if (const auto* i = dynamic_cast<const CIntercooledHeatExchanger*>(&element)) {
    return {{"TInPrimary", i->TInPrimary(), "deg C"},
            {"TOutPrimary", i->StoredTOutPrimary(), "deg C"},
            {"TInSecondary", i->TInSecondary(), "deg C"},
            {"TOutSecondary", i->StoredTOutSecondary(), "deg C"},
            {"HeatRejection", i->HeatRejection(), "kW"},
            {"HeatTransferCoeff", i->HeatTransferCoeff(), "kW/C.m2"}};
  }
  return {};
}

std::vector<int> ElementRangeChannels(const CElement& element) {
  if (dynamic_cast<const CHeatSource*>(&element)) return {2};
  if (dynamic_cast<const CDuctedHeatExchanger*>(&element)) return {1, 2, 3, 4, 5, 6, 7, 8};
  if (dynamic_cast<const CIntercooledHeatExchanger*>(&element)) return {1, 2, 3, 6};
  return {};
}

void AppendNumber(std::string& text, double value) {
  if (!std::isfinite(value)) {
    text += "null";  // as the JSON library writes a non-number; the core never keeps one
    return;
  }
  // The digits go straight into the text (32 characters hold any double): a report is
  // mostly numbers, and a copy through a buffer is a good part of writing one.
  const std::size_t at = text.size();
  text.resize(at + 32);
  char* const begin = text.data() + at;
  const auto [end, ec] = std::to_chars(begin, begin + 32, value);
  (void)ec;
  const bool whole = std::none_of(begin, end, [](char c) { return c == '.' || c == 'e'; });
  text.resize(at + static_cast<std::size_t>(end - begin));
  // A whole number still reads as a floating-point one, as the JSON library writes it.
  if (whole) text += ".0";
}

std::string JsonReport(const RunRecord& run, CCoolingSystem& doc) {
  std::ostringstream out;
  WriteJsonReport(out, run, doc);
  return out.str();
}

void WriteJsonReport(std::ostream& out, const RunRecord& run, CCoolingSystem& doc) {
  GridWriter writer;
  Json root = Json::object();
  root["file"] = run.file;
  root["valid"] = run.valid;
  root["validation"] = run.validation;
  root["messages"] = run.messages;
  root["message_counts"] = run.messageCounts;
  root["beeps"] = run.beeps;
  if (!run.calculationError.empty()) root["calculation_error"] = run.calculationError;

  Json environment = Json::object();
  if (const CEnvironment* env = FindEnvironment(doc)) {
    environment["AirSpeedMax"] = env->AirSpeedMax;
    const std::optional<double> minSpeed = MinSpeed(*env);
    environment["AirSpeedMin"] = minSpeed ? Json(*minSpeed) : Json();
    environment["AirTemperature"] = env->AirTemperature;
    environment["RangeSpeedSteps"] = env->RangeSpeedSteps;
    environment["RangeHeatSteps"] = env->RangeHeatSteps;
    environment["HeatRejectionMinPC"] = env->HeatRejectionMinPC;
  }
  root["environment"] = std::move(environment);

  Json circuits = Json::array();
  const std::map<const CElement*, StackPlace> stacks = StackPlaces(doc);
  int circuitIndex = 0;
  for (const CEngineCircuit* circuit : Circuits(doc)) {
    ++circuitIndex;
    Json c = Json::object();
    c["index"] = circuitIndex;
    c["key"] = circuit->Key();
    c["name"] = circuit->Name();
    c["HeatRejection"] = circuit->HeatRejection;
    c["AirSpeed"] = circuit->AirSpeed;
    c["MassFlowPrimary"] = circuit->MassFlowPrimary;
    c["CoolantType"] = circuit->CoolantType();
    const FlagGrid* failed = doc.FailedGrid(circuitIndex);
    c["range_failed"] = FlagArray(failed, writer);
    c["failed_points"] = failed ? failed->Count() : 0;
    c["design_point_failure"] = doc.DesignPointFailure(circuitIndex);
    // What the coolant temperatures rest on: every element's clamped lookups.
    c["extrapolated_loop"] = circuit->LoopExtrapolation();
    c["coolant_limit"] = NumberOrNull(circuit->CoolantLimit.has_value(), circuit->CoolantLimit.value_or(0));
    if (const CircuitLimits* limits = doc.Limits(circuitIndex); limits && limits->limit) {
      c["hottest_coolant"] = writer.Placeholder(limits->hottest);
      c["margin"] = writer.Placeholder(limits->margin);
      c["ambient_limit"] = writer.Placeholder(limits->ambientLimit);
      c["ambient_limit_marks"] = writer.CodePlaceholder(limits->ambientMarks);
      c["ambient_limit_mark_meanings"] = AmbientMarkMeanings();
      Json holding = Json::array();
      for (const HoldingSpeed& h : limits->holding) {
        Json step = Json::object();
        step["heat_rejection"] = h.heatRejection;
        const bool has = h.flag == HoldingFlag::Solved || h.flag == HoldingFlag::HoldsAtLowest;
        step["speed"] = NumberOrNull(has, h.speed);
        const std::string flag = HoldingFlagKey(h.flag);
        step["flag"] = flag.empty() ? Json() : Json(flag);
        holding.push_back(std::move(step));
      }
      c["holding_speed"] = std::move(holding);
      c["summary"] = SummaryObject(*limits);
    }
    c["range_extrapolated_loop"] = FlagArray(doc.ChannelExtrapolatedGrid(circuitIndex, 1, CCoolingSystem::kCoolantTemperatureChannel), writer);
    Json elements = Json::array();
    int position = 0;
    for (const auto& element : circuit->Elements()) {
      ++position;
      Json e = Json::object();
      e["position"] = position;
      e["key"] = element->Key();
      e["name"] = element->Name();
      e["type"] = element->ClassName();
      Json results = Json::object();
      for (const Quantity& q : ElementResults(*element)) results[q.name] = q.value;
      e["results"] = std::move(results);
      e["range"] = RangeObject(doc.RangeData(), circuitIndex, position, *element, writer);
      e["extrapolated"] = element->Extrapolation();
      e["range_extrapolated"] = FlagArray(doc.ExtrapolatedGrid(circuitIndex, position), writer);
      if (const auto* duct = dynamic_cast<const CDuctedHeatExchanger*>(element.get()); duct && duct->Fan()) {
        e["fan_on"] = duct->FanOn();
        e["fan_power"] = duct->FanPower();
        e["range_fan_on"] = FanOnArray(*duct->Fan(), doc, circuitIndex, writer);
      }
      // An exchanger in a line sharing one duct: the one in front of it (null at the head
      // of the line) and the air it receives at the design point.
      if (const auto place = stacks.find(element.get()); place != stacks.end()) {
        const auto* duct = dynamic_cast<const CDuctedHeatExchanger*>(element.get());
        e["in_duct_of"] = place->second.inDuctOf.empty() ? Json() : Json(place->second.inDuctOf);
        e["t_in_air"] = duct->TInSecondary();
      }
      AddChannels(e, *element);
      elements.push_back(std::move(e));
    }
    c["elements"] = std::move(elements);
    AddGridAxes(c, doc, circuitIndex);
    circuits.push_back(std::move(c));
  }
  root["circuits"] = std::move(circuits);
  root["operating_points"] = OperatingPointsArray(doc);

  // Invalid UTF-8 in a name must not end the report: it is replaced, not thrown.
  writer.Write(out, root.dump(2, ' ', false, Json::error_handler_t::replace));
  out << "\n";
}

std::string ReadableReport(const RunRecord& run, CCoolingSystem& doc) {
  std::ostringstream out;
  out << "Cooling system: " << run.file << "\n";
  out << ValidationReport(run);

  if (const CEnvironment* env = FindEnvironment(doc)) {
    out << "Environment: air temperature " << ForPeople(env->AirTemperature) << " deg C, air speed "
        << (MinSpeed(*env) ? ForPeople(*MinSpeed(*env)) : std::string("(too large)")) << " to " << ForPeople(env->AirSpeedMax) << " m/s in "
        << env->RangeSpeedSteps << " steps, heat rejection " << ForPeople(env->HeatRejectionMinPC)
        << " to 100 % in " << env->RangeHeatSteps << " steps\n";
  }

  const std::map<const CElement*, StackPlace> stacks = StackPlaces(doc);
  int index = 0;
  for (const CEngineCircuit* circuit : Circuits(doc)) {
    ++index;
    out << "\n"
        << circuit->Name() << " (" << CoolantLabel(circuit->CoolantType()) << ", "
        << ForPeople(circuit->MassFlowPrimary) << " kg/s, heat rejection " << ForPeople(circuit->HeatRejection)
        << " kW, air speed " << ForPeople(circuit->AirSpeed) << " m/s)\n";
    if (circuit->Elements().empty()) {
      out << "  (no elements)\n";
      continue;
    }
    if (const std::string reason = doc.DesignPointFailure(index); !reason.empty())
      out << "  NO SOLUTION at the design point: " << reason << "; the values below are not results\n";
    int position = 0;
    for (const auto& element : circuit->Elements()) {
      ++position;
      out << "  " << position << "  " << element->Name() << " (" << TypeLabel(*element) << ")\n";
      if (const auto place = stacks.find(element.get()); place != stacks.end()) {
        if (!place->second.inDuctOf.empty()) out << "       In the duct of: " << place->second.front << "\n";
        if (!place->second.behind.empty()) out << "       Behind it in its duct: " << Joined(place->second.behind) << "\n";
      }
      for (const Quantity& q : ElementResults(*element))
        out << "       " << PadRight(q.name, 20) << PadLeft(Fixed(q.value), 10) << "  " << q.units << "\n";
    }
  }

  // Where the results rest on extrapolated matrix data or on failed solutions.
  std::ostringstream marks;
  int circuitIndex = 0;
  for (const CEngineCircuit* circuit : Circuits(doc)) {
    ++circuitIndex;
    if (const FlagGrid* failed = doc.FailedGrid(circuitIndex); failed && failed->Any())
    {
      marks << "  " << circuit->Name() << ": no solution at " << failed->Count() << " of "
            << failed->Speeds() * failed->Heats() << " grid points\n";
      if (const std::string reason = doc.DesignPointFailure(circuitIndex); !reason.empty())
        marks << "    no solution at the design point: " << reason << "\n";
    }
    if (const FlagGrid* loop = doc.ChannelExtrapolatedGrid(circuitIndex, 1, CCoolingSystem::kCoolantTemperatureChannel);
        loop && loop->Any()) {
      marks << "  " << circuit->Name() << ": coolant temperatures outside matrix data at " << loop->Count() << " of "
            << loop->Speeds() * loop->Heats() << " grid points";
      const std::vector<std::string> reasons = circuit->LoopExtrapolation();
      if (!reasons.empty()) marks << " (at the design point: " << Joined(reasons) << ")";
      marks << "\n";
    }
    int position = 0;
    for (const auto& element : circuit->Elements()) {
      ++position;
      const std::vector<std::string> reasons = element->Extrapolation();
      const FlagGrid* grid = doc.ExtrapolatedGrid(circuitIndex, position);
      const int points = grid ? grid->Count() : 0;
      if (reasons.empty() && points == 0) continue;
      marks << "  " << circuit->Name() << ", " << element->Name() << ": ";
      if (!reasons.empty())
        marks << Joined(reasons) << "\n";
      else
        marks << "inside the matrix data at the design point\n";
      if (grid) marks << "    outside matrix data at " << points << " of " << grid->Speeds() * grid->Heats() << " grid points\n";
    }
  }
  if (!marks.str().empty()) out << "\nOutside matrix data or without a solution:\n" << marks.str();
  return out.str();
}

namespace {

// Whether every limit holds at the design point and at every operating point.
bool LimitsHold(const CCoolingSystem& doc) {
  for (int c = 1; c <= 2; ++c)
    if (const CircuitLimits* limits = doc.Limits(c); limits && limits->limit && !limits->design.Holds()) return false;
  for (const OperatingPointResult& point : doc.OperatingResults())
    if (!point.Pass()) return false;
  return true;
}

double TopSpeed(const CCoolingSystem& doc) {
  const CEnvironment* env = FindEnvironment(doc);
  return env ? env->AirSpeedMax : 0;
}

}  // namespace

std::string CheckReport(const RunRecord& run, const CCoolingSystem& doc, bool& holds) {
  std::ostringstream out;
  out << "Cooling system: " << run.file << "\n";
  if (!run.calculationError.empty()) out << "Calculation failed: " << run.calculationError << "\n";
  int index = 0, limited = 0;
  for (const CEngineCircuit* circuit : Circuits(doc)) {
    ++index;
    if (circuit->Elements().empty()) continue;
    const CircuitLimits* limits = doc.Limits(index);
    if (!circuit->CoolantLimit || !limits) {
      out << "\n" << circuit->Name() << ": no coolant limit";
      if (limits && limits->design.solved) out << " (hottest coolant " << OneDecimal(limits->design.hottest) << " deg C)";
      out << "\n";
      continue;
    }
    ++limited;
    out << "\n" << circuit->Name() << ": " << (limits->design.Holds() ? "holds" : "DOES NOT HOLD")
        << " at the design point\n";
    for (const std::string& line : LimitSummaryLines(*limits, TopSpeed(doc), "deg C")) out << "  " << line << "\n";
  }
  const auto& points = doc.OperatingResults();
  if (!points.empty()) {
    out << "\nOperating points:\n";
    for (const OperatingPointResult& p : points) {
      out << "  " << OperatingPointHeading(p, "deg C") << "\n";
      for (const OperatingPointCircuit& c : p.circuits) out << "    " << OperatingCircuitLine(c, "deg C") << "\n";
    }
  }
  holds = LimitsHold(doc);
  out << "\n";
  if (limited == 0 && points.empty())
    out << "No coolant limits are set: nothing to check\n";
  else
    out << (holds ? "Every limit holds" : "A limit does not hold") << "\n";
  return out.str();
}

void WriteCheckJson(std::ostream& out, const RunRecord& run, const CCoolingSystem& doc, bool& holds) {
  holds = LimitsHold(doc);
  Json root = Json::object();
  root["file"] = run.file;
  root["valid"] = run.valid;
  root["messages"] = run.messages;
  if (!run.calculationError.empty()) root["calculation_error"] = run.calculationError;
  Json circuits = Json::array();
  int index = 0;
  for (const CEngineCircuit* circuit : Circuits(doc)) {
    ++index;
    Json c = Json::object();
    c["index"] = index;
    c["name"] = circuit->Name();
    c["coolant_limit"] = NumberOrNull(circuit->CoolantLimit.has_value(), circuit->CoolantLimit.value_or(0));
    const CircuitLimits* limits = doc.Limits(index);
    c["summary"] = limits && limits->limit ? SummaryObject(*limits) : Json();
    circuits.push_back(std::move(c));
  }
  root["circuits"] = std::move(circuits);
  root["operating_points"] = OperatingPointsArray(doc);
  root["holds"] = holds;
  out << root.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
}

std::string ValidationReport(const RunRecord& run) {
  if (run.valid) return "Validation: valid\n";
  std::string text = "Validation: not valid\n";
  std::istringstream lines(WithoutCr(run.validation));
  for (std::string line; std::getline(lines, line);) text += "  " + line + "\n";
  return text;
}

}  // namespace ox::cli
