#pragma once
// Comparing a cooling system with another one (a reference, or file B of "diff"):
// circuits and elements are matched by name, a channel's grids are set against each
// other only where both were swept over the same air speeds and heat rejections.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/channel_tree.h"
#include "model/channel.h"
#include "model/cooling_system.h"
#include "model/range_flags.h"

namespace ox {

class CElement;
class CEngineCircuit;

// The circuits of a document with their positions in the range results (1, 2, ...).
std::vector<std::pair<int, CEngineCircuit*>> NumberedCircuits(CCoolingSystem& doc);
// The circuit of a name with its position; nullptr when there is none.
CEngineCircuit* CircuitByName(CCoolingSystem& doc, const std::string& name, int& position);
// The element of a circuit by name (the first of that name), with its position.
CElement* ElementByName(CEngineCircuit& circuit, const std::string& name, int& position);
// Whether two circuits were swept over the same speeds and heat rejections; `why` (when
// given) says which axis differs.
bool SameAxes(CCoolingSystem& a, const CEngineCircuit& ca, CCoolingSystem& b, const CEngineCircuit& cb,
              std::string* why = nullptr);
// A channel's grid in a document's range results (element position, or
// kCircuitChannels for the circuit's own channels); nullptr without results.
const RangeGrid* SweptGrid(CCoolingSystem& doc, int circuit, int element, int channel);

// a - b at every point; NaN where either has none (NaN, or no solution by its circuit's
// failure grid). The grids must be of one shape.
RangeGrid DifferenceGrid(const RangeGrid& a, const RangeGrid& b, const FlagGrid* failedA, const FlagGrid* failedB);
// The largest |value| of the points with one; 0 where none has.
double LargestMagnitude(const RangeGrid& grid);
// A contour range centred on 0 for a difference: symmetric limits, a round step, one
// band straddling 0 so that equal values take the middle colour.
ChannelRange DivergingRange(const RangeGrid& difference);

// What a comparison view shows of the selected channel.
enum class CompareShow : uint8_t { Current, Reference, Difference };

// The counterpart of one channel of a document in the reference.
struct ChannelMatch {
  int circuit = 0;  // position of the reference's circuit of the same name
  int element = 0;  // position of its element of the same name (or kCircuitChannels)
  std::string key;
  const RangeGrid* grid = nullptr;  // the reference's values
  bool sameAxes = false;
  std::string missing;  // why there is no counterpart ("" when found)
  std::string otherGrid;  // why the grids differ ("" when they agree)
};
// Looks up the channel (circuit 1 or 2, element position or kCircuitChannels, key) of
// `doc` in `reference`, which is called `referenceName` in the reasons.
ChannelMatch MatchChannel(CCoolingSystem& doc, int circuit, int element, const std::string& key,
                          CCoolingSystem& reference, const std::string& referenceName);
// Why a view of the channel cannot show `show` ("" when it can).
std::string CompareRefusal(const ChannelMatch& match, CompareShow show);

// A document and the reference it is compared with in the window: the reference read
// only, solved on its own grid. The difference shown last is kept here, as the views
// point into it.
struct Comparison {
  std::unique_ptr<CCoolingSystem> reference;
  std::string fileName;  // the reference's full path
  CompareShow show = CompareShow::Current;
  RangeGrid difference;
  FlagGrid differenceFailed;
  CChannel differenceChannel;
  bool Active() const { return reference != nullptr; }
  // The reference's file name without its folder ("other.csy").
  std::string Name() const;
};

}  // namespace ox
