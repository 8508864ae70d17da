/*
 * Turns a document's circuits, elements and channels into the flat lists that the Select Channel
 * dialog and the reports work from, and converts a channel range between typed text, fitted
 * results and the stored channel. Each walk over doc.Items() skips items that are not engine
 * circuits and numbers the circuits by counting only those. So circuit numbers agree across
 * ChannelTree, ChannelPaths and DefaultReportChannels. RangeFromText and FitRange only fill a
 * ChannelRange; StoreRange writes it into a channel, and ChangesChannel tells beforehand whether
 * that write would alter anything.
 */
#include "app/channel_tree.h"

#include <algorithm>
#include <cmath>

#include "app/channel_selection.h"
#include "model/channel.h"
#include "model/cooling_system.h"
#include "model/element.h"
#include "model/engine_circuit.h"
#include "numerics/checked.h"
#include "numerics/numtext.h"

namespace ox {

std::vector<ChannelTreeNode> ChannelTree(CCoolingSystem& doc) {
  std::vector<ChannelTreeNode> nodes;
  int16_t circuitCount = 0;
  for (const auto& item : doc.Items()) {
    auto* circuit = dynamic_cast<CEngineCircuit*>(item.get());
    if (!circuit) continue;
    ++circuitCount;
    // The circuit's own node carries element 0, which IsElement reads as not an element.
    nodes.push_back({circuitCount, 0, circuit->Key(), circuit->Name()});
    for (int32_t e = 1; e <= circuit->Count(); ++e)
      nodes.push_back({circuitCount, ToInt16(e), circuit->Key(), circuit->Item(e).Name()});
  }
  return nodes;
}

int CurrentNode(const std::vector<ChannelTreeNode>& tree, int16_t circuit, int16_t element, bool& found) {
  // The circuit's own channels are found at its node.
  const int16_t at = element == kCircuitChannels ? int16_t(0) : element;
  for (std::size_t n = 0; n < tree.size(); ++n)
    if (tree[n].IsElement() == (element != kCircuitChannels) && tree[n].circuit == circuit && tree[n].element == at) {
      found = true;
      // Index n is node n + 1, as node numbers are 1-based.
      return static_cast<int>(n + 1);
    }
  found = false;
  // With no match the result is the tree's size: the last node, or 0 for an empty tree.
  return static_cast<int>(tree.size());
}

ChannelRange RangeFromText(const std::string& minText, const std::string& maxText, const std::string& stepText) {
  ChannelRange r;
  r.min = ToNumber(minText);
  r.max = ToNumber(maxText);
  if (r.max < r.min) {
    std::swap(r.min, r.max);
    r.swapped = true;
  }
  // fabs makes a negative step positive. Min "10", max "2", step "-0.5" gives min 2, max 10, step
  // 0.5, swapped true.
  r.step = std::fabs(ToNumber(stepText));
  // A step of 0, which also comes from step text that is no number, becomes 1.
  if (r.step == 0) r.step = 1;
  return r;
}

std::vector<ChannelPath> ChannelPaths(CCoolingSystem& doc) {
  std::vector<ChannelPath> paths;
  int16_t circuitCount = 0;
  for (const auto& item : doc.Items()) {
    auto* circuit = dynamic_cast<CEngineCircuit*>(item.get());
    if (!circuit) continue;
    ++circuitCount;
    for (int32_t e = 1; e <= circuit->Count(); ++e) {
      CElement& element = circuit->Item(e);
      // Elements without a channel collection contribute no paths.
      if (!element.Channels()) continue;
      for (const auto& channel : *element.Channels())
        paths.push_back({{circuitCount, ToInt16(e), channel->Key},
                         circuit->Name() + "/" + element.Name() + "/" + channel->Key});
    }
  }
  return paths;
}

bool FindChannelPath(CCoolingSystem& doc, const std::string& path, ChannelRef& found) {
  // The paths are rebuilt on every call and the first match wins, so two elements of one name
  // resolve to the earlier one.
  for (const ChannelPath& p : ChannelPaths(doc))
    if (p.path == path) {
      found = p.ref;
      return true;
    }
  return false;
}

std::vector<ChannelRef> DefaultReportChannels(CCoolingSystem& doc, const ChannelRef& selected) {
  std::vector<ChannelRef> refs;
  int16_t circuitCount = 0;
  for (const auto& item : doc.Items()) {
    auto* circuit = dynamic_cast<CEngineCircuit*>(item.get());
    if (!circuit) continue;
    ++circuitCount;
    for (int32_t e = 1; e <= circuit->Count(); ++e)
      if (circuit->Item(e).AsHeatSource()) {
        refs.push_back({circuitCount, ToInt16(e), "TOutPrimary"});
        // Only the first heat source of each circuit is taken.
        break;
      }
  }
  bool exists = false;
  // The selection is appended only when it names a channel the document has, and never twice.
  for (const ChannelPath& p : ChannelPaths(doc)) exists = exists || p.ref == selected;
  if (exists && std::find(refs.begin(), refs.end(), selected) == refs.end()) refs.push_back(selected);
  return refs;
}

std::string ChannelEntryText(const std::string& name, const CChannel& channel) {
  return name == channel.Key ? name : name + " (" + channel.Key + ")";
}

std::string ChannelEntryTip(const std::string& name, const CChannel& channel) {
  std::string tip = name + ": channel " + channel.Key;
  if (!channel.Units.empty()) tip += ", " + channel.Units;
  return tip;
}

bool FitRange(const std::vector<double>& values, ChannelRange& range) {
  double low = 0, high = 0;
  bool any = false;
  for (double v : values) {
    // NaN and infinite results are skipped, so a failed point cannot stretch the range.
    if (!std::isfinite(v)) continue;
    low = any ? std::min(low, v) : v;
    high = any ? std::max(high, v) : v;
    any = true;
  }
  if (!any) return false;
  const double span = high - low;
  // About ten bands: the smallest round step of at least a tenth of the span.
  const double wanted = span > 0 ? span / 10 : std::max(std::abs(low) / 10, 1e-9);
  // Values 3 and 47 give span 44, wanted 4.4 and decade 1. The first multiple reaching 4.4 is 5,
  // so the step is 5, min is floor(0.6)*5 = 0 and max is ceil(9.4)*5 = 50.
  const double decade = std::pow(10.0, std::floor(std::log10(wanted)));
  // Used when none of 1, 2, 2.5 and 5 times the decade reaches the wanted step.
  double step = 10 * decade;
  for (double m : {1.0, 2.0, 2.5, 5.0})
    if (m * decade >= wanted * (1 - 1e-12)) {
      step = m * decade;
      break;
    }
  range.step = step;
  // The 1e-9 nudges keep a value lying on a step from being rounded out by one more step.
  range.min = std::floor(low / step + 1e-9) * step;
  range.max = std::ceil(high / step - 1e-9) * step;
  // Equal values give min == max, so one step is added on either side. Values 5 and 5 give wanted
  // 0.5, step 0.5, and a range from 4.5 to 5.5.
  if (range.max <= range.min) {
    range.min -= step;
    range.max += step;
  }
  range.swapped = false;
  return true;
}

bool ChangesChannel(const CChannel& channel, const ChannelRange& range) {
  // Exact comparison: any difference at all counts as a change.
  return channel.Min != range.min || channel.Max != range.max || channel.ContourStep != range.step;
}

void StoreRange(CChannel& channel, const ChannelRange& range) {
  channel.Min = range.min;
  channel.Max = range.max;
  channel.ContourStep = range.step;
}

}  // namespace ox
