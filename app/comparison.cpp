/*
 * Matches one channel of a document against a reference document and builds what a comparison view
 * shows. MatchChannel finds the counterpart by circuit name, element name and channel key. It
 * fetches the reference's swept grid with SweptGrid and checks the sweep axes with SameAxes.
 * CompareRefusal turns the outcome into the reason a view gives. DifferenceGrid and DivergingRange
 * then make a current-minus-reference grid and a contour range centred on 0. Lookups by name take
 * the first match.
 */
#include "app/comparison.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "app/channel_selection.h"
#include "model/element.h"
#include "model/engine_circuit.h"
#include "model/environment.h"
#include "numerics/error.h"

namespace ox {

std::vector<std::pair<int, CEngineCircuit*>> NumberedCircuits(CCoolingSystem& doc) {
  std::vector<std::pair<int, CEngineCircuit*>> circuits;
  int index = 0;
  for (const auto& item : doc.Items())
    if (auto* circuit = dynamic_cast<CEngineCircuit*>(item.get())) circuits.emplace_back(++index, circuit);
  return circuits;
}

CEngineCircuit* CircuitByName(CCoolingSystem& doc, const std::string& name, int& position) {
  for (const auto& [index, circuit] : NumberedCircuits(doc))
    if (circuit->Name() == name) {
      position = index;
      return circuit;
    }
  return nullptr;
}

CElement* ElementByName(CEngineCircuit& circuit, const std::string& name, int& position) {
  for (int k = 1; k <= circuit.Count(); ++k)
    if (circuit.Item(k).Name() == name) {
      position = k;
      return &circuit.Item(k);
    }
  return nullptr;
}

bool SameAxes(CCoolingSystem& a, const CEngineCircuit& ca, CCoolingSystem& b, const CEngineCircuit& cb,
              std::string* why) {
  auto say = [why](const char* text) {
    if (why) *why = text;
    return false;
  };
  try {
    const CEnvironment& ea = a.Environment();
    const CEnvironment& eb = b.Environment();
    const SweepAxis sa = SpeedAxis(ea, ea.RangeSpeedSteps), sb = SpeedAxis(eb, eb.RangeSpeedSteps);
    // Step counts, first values and steps are compared exactly, so axes that differ only by
    // rounding count as different.
    if (ea.RangeSpeedSteps != eb.RangeSpeedSteps || sa.first != sb.first || sa.step != sb.step)
      return say("its air speeds differ");
    // The heat axis depends on each circuit's own heat rejection as well as the environment.
    const SweepAxis ha = HeatAxis(ea, ca.HeatRejection, ea.RangeHeatSteps);
    const SweepAxis hb = HeatAxis(eb, cb.HeatRejection, eb.RangeHeatSteps);
    if (ea.RangeHeatSteps != eb.RangeHeatSteps || ha.first != hb.first || ha.step != hb.step)
      return say("its heat rejections differ");
    return true;
  } catch (const OxError&) {
    return say("its axes cannot be formed");
  }
}

const RangeGrid* SweptGrid(CCoolingSystem& doc, int circuit, int element, int channel) {
  // Empty range data means the document has no results.
  if (doc.RangeData().empty()) return nullptr;
  try {
    // Circuit channels come from CircuitGrid, which may give nullptr; element channels come from
    // Range.
    const RangeGrid* grid = element == kCircuitChannels ? doc.CircuitGrid(circuit, channel)
                                                        : &doc.Range(circuit, element, channel);
    // A grid with no columns or with an empty last column counts as no results.
    return !grid || grid->empty() || grid->back().empty() ? nullptr : grid;
  } catch (const OxError&) {
    return nullptr;
  }
}

RangeGrid DifferenceGrid(const RangeGrid& a, const RangeGrid& b, const FlagGrid* failedA, const FlagGrid* failedB) {
  const double none = std::numeric_limits<double>::quiet_NaN();
  auto failed = [](const FlagGrid* grid, std::size_t i, std::size_t j) {
    const int si = static_cast<int>(i), sj = static_cast<int>(j);
    // A missing failure grid, or one smaller than the values, marks no point as failed.
    return grid && si < grid->Speeds() && sj < grid->Heats() && grid->At(si, sj) != 0;
  };
  // Each direction takes the smaller size, so grids of different shapes are cut to their common
  // part and never read out of range.
  RangeGrid d(std::min(a.size(), b.size()));
  for (std::size_t i = 0; i < d.size(); ++i) {
    d[i].resize(std::min(a[i].size(), b[i].size()));
    for (std::size_t j = 0; j < d[i].size(); ++j)
      d[i][j] = failed(failedA, i, j) || failed(failedB, i, j) ? none : a[i][j] - b[i][j];
  }
  return d;
}

double LargestMagnitude(const RangeGrid& grid) {
  double most = 0;
  for (const auto& column : grid)
    for (double v : column)
      if (std::isfinite(v)) most = std::max(most, std::fabs(v));
  return most;
}

ChannelRange DivergingRange(const RangeGrid& difference) {
  const double most = LargestMagnitude(difference);
  ChannelRange range;
  // About ten bands on either side of 0; equal everywhere, any step shows it as the one
  // middle colour.
  if (!(most > 0) || !FitRange({0, most}, range)) range.step = 1;
  // Levels at odd half steps: the band from -step/2 to +step/2 holds 0.
  const double half = std::max(1.0, std::ceil(most / range.step - 0.5 - 1e-9)) + 0.5;
  // For most 7.3, FitRange(0, 7.3) gives step 1. Then half = max(1, ceil(6.8)) + 0.5 = 7.5, so the
  // range runs from -7.5 to 7.5 in fifteen bands, with -0.5 to 0.5 around 0.
  range.min = -half * range.step;
  range.max = half * range.step;
  range.swapped = false;
  return range;
}

ChannelMatch MatchChannel(CCoolingSystem& doc, int circuit, int element, const std::string& key,
                          CCoolingSystem& reference, const std::string& referenceName) {
  ChannelMatch match;
  match.key = key;
  // Only circuits 1 and 2 map to the document's fixed circuit keys; any other value, the unset 0
  // included, counts as no selection.
  const char* circuitKey = circuit == 1 ? "Water Circuit" : circuit == 2 ? "Oil Circuit" : nullptr;
  if (!circuitKey) {
    match.missing = "no channel is selected";
    return match;
  }
  CEngineCircuit& own = doc.Circuit(circuitKey);
  // The reference circuit is found by the name of the document's circuit, not by its key, and its
  // position goes into match.circuit.
  CEngineCircuit* other = CircuitByName(reference, own.Name(), match.circuit);
  if (!other) {
    match.missing = referenceName + " has no " + own.Name();
    return match;
  }
  const CChannels* channels = nullptr;
  std::string what = own.Name();
  if (element == kCircuitChannels) {
    match.element = kCircuitChannels;
    // Circuit channels come from the reference circuit's own collection.
    channels = other->Channels().get();
  } else {
    const std::string name = own.Item(element).Name();
    CElement* counterpart = ElementByName(*other, name, match.element);
    if (!counterpart) {
      match.missing = referenceName + " has no element " + name + " in its " + own.Name();
      return match;
    }
    channels = counterpart->Channels().get();
    what = name;
  }
  // A counterpart without any channel collection gives the same reason as one that lacks the key.
  if (!channels || !channels->Contains(key)) {
    match.missing = "the " + what + " of " + referenceName + " has no channel " + key;
    return match;
  }
  // The Index of the reference's own channel picks the grid, so channels in a different order
  // still match by key.
  match.grid = SweptGrid(reference, match.circuit, match.element, channels->Item(key).Index);
  if (!match.grid) {
    match.missing = referenceName + " has no results";
    return match;
  }
  std::string why;
  // The axes are checked only once a grid is found; a mismatch still leaves grid set, so the
  // reference can be shown on its own.
  match.sameAxes = SameAxes(doc, own, reference, *other, &why);
  if (!match.sameAxes) match.otherGrid = referenceName + " is solved on another grid: " + why;
  return match;
}

std::string CompareRefusal(const ChannelMatch& match, CompareShow show) {
  // The document's own channel never needs the reference.
  if (show == CompareShow::Current) return "";
  const std::string heading = show == CompareShow::Reference ? "Reference not shown: " : "Difference not shown: ";
  if (!match.missing.empty()) return heading + match.missing + ".";
  // A reference solved on another grid can be shown alone but not subtracted.
  if (show == CompareShow::Difference && !match.sameAxes) return heading + match.otherGrid + ".";
  return "";
}

std::string Comparison::Name() const { return std::filesystem::path(fileName).filename().string(); }

}  // namespace ox
