#pragma once
// The rules of the Select Channel dialog, apart from its widgets: the tree of circuits
// and elements with its node numbers, and a channel's range as typed into its boxes.
#include <cstdint>
#include <string>
#include <vector>

namespace ox {

class CChannel;
class CCoolingSystem;

// One node of the tree, in document order: every circuit, each followed by its elements.
// Node n is nodes[n - 1].
struct ChannelTreeNode {
  int16_t circuit = 0;      // 1-based count of circuits, as they stand in the document
  int16_t element = 0;      // 1-based position in the circuit; 0 for the circuit's own node
  std::string circuitKey;   // the circuit's Key
  std::string text;         // the circuit's or the element's Name
  bool IsElement() const { return element > 0; }
};

std::vector<ChannelTreeNode> ChannelTree(CCoolingSystem& doc);

// The node (1-based) of the selected element, or of the circuit for its own channels
// (element kCircuitChannels). When the document has no such element the
// walk ends at the last node and `found` is false; an empty tree gives 0.
int CurrentNode(const std::vector<ChannelTreeNode>& tree, int16_t circuit, int16_t element, bool& found);

// A channel's range as stored from the three boxes: numbers read tolerantly (text that
// is no number counts as 0), minimum and maximum swapped when the maximum is the smaller,
// the contour step made positive and never 0 (a step of 0 becomes 1).
struct ChannelRange {
  double min = 0, max = 0, step = 1;
  bool swapped = false;  // the boxes must show the exchanged values
};
ChannelRange RangeFromText(const std::string& minText, const std::string& maxText, const std::string& stepText);

// A range that fits the given results: minimum and maximum on whole contour steps around
// the smallest and largest finite value, the step a round number (1, 2, 2.5 or 5 times a
// power of ten) that makes about ten bands. Without any finite value, nothing to fit:
// false. One value alone gets one step on either side.
bool FitRange(const std::vector<double>& values, ChannelRange& range);

// Whether storing `range` would change the channel.
// One channel of a document: circuit (1 water, 2 oil), element position, channel key.
struct ChannelRef {
  int16_t circuit = 0;
  int16_t element = 0;
  std::string key;
  bool operator==(const ChannelRef&) const = default;
};
// Every channel of the document in document order with its path, circuit name, element
// name and channel key joined by "/": "Water Circuit/Engine/TOutPrimary".
struct ChannelPath {
  ChannelRef ref;
  std::string path;
};
std::vector<ChannelPath> ChannelPaths(CCoolingSystem& doc);
// The channel a path names (the first where two elements share a name); false when it
// names none.
bool FindChannelPath(CCoolingSystem& doc, const std::string& path, ChannelRef& found);
// What a report carries unless told otherwise: for each circuit the coolant outlet
// temperature of its first heat source, then `selected` unless it is one of them (or
// names no channel).
std::vector<ChannelRef> DefaultReportChannels(CCoolingSystem& doc, const ChannelRef& selected);

// A channel's entry in the list: its name in plain words with its key beside it,
// "Coolant out (TOutPrimary)" (the key alone where the name is the key), and the entry's
// tool tip, "Coolant out: channel TOutPrimary, deg C".
std::string ChannelEntryText(const std::string& name, const CChannel& channel);
std::string ChannelEntryTip(const std::string& name, const CChannel& channel);

bool ChangesChannel(const CChannel& channel, const ChannelRange& range);
void StoreRange(CChannel& channel, const ChannelRange& range);

}  // namespace ox
