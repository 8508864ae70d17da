#pragma once
// What the range sweep notes beside the results of each grid point: which matrix lookups
// of an element took a table's edge value (ClampBits, model/extrapolation.h) and how a
// circuit's solution failed (CEngineCircuit::SolveFailure). The values themselves are
// stored as they always were; these only say how far to trust them.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ox {

// Sixteen bits per grid point, speed index first, 0 meaning nothing to report.
class FlagGrid {
 public:
  FlagGrid() = default;
  FlagGrid(int speeds, int heats)
      : speeds_(speeds), heats_(heats), cells_(static_cast<std::size_t>(speeds) * static_cast<std::size_t>(heats)) {}

  int Speeds() const { return speeds_; }
  int Heats() const { return heats_; }
  bool Empty() const { return cells_.empty(); }
  // Unchecked: the sweep writes inside the bounds it made.
  uint16_t At(int i, int j) const { return cells_[Index(i, j)]; }
  uint16_t& At(int i, int j) { return cells_[Index(i, j)]; }
  // Points with any flag.
  int Count() const {
    int n = 0;
    for (uint16_t cell : cells_) n += cell != 0;
    return n;
  }
  bool Any() const { return Count() > 0; }
  bool operator==(const FlagGrid&) const = default;

 private:
  std::size_t Index(int i, int j) const {
    return static_cast<std::size_t>(i) * static_cast<std::size_t>(heats_) + static_cast<std::size_t>(j);
  }
  int speeds_ = 0, heats_ = 0;
  std::vector<uint16_t> cells_;
};

struct RangeFlags {
  // [circuit 0..2][element 0..M]: the element's clamped lookups; slot 0 of both levels,
  // and the slots of elements a circuit does not have, stay empty grids.
  std::vector<std::vector<FlagGrid>> extrapolated;
  // [circuit 0..2]: the circuit's solution failures; slot 0 stays empty.
  std::vector<FlagGrid> failed;
  // [circuit 0..2]: 1 where any element of the circuit clamped a lookup. A coolant
  // temperature depends on every element of its loop, so it rests on these; slot 0 stays
  // empty.
  std::vector<FlagGrid> loopExtrapolated;
  bool operator==(const RangeFlags&) const = default;
};

}  // namespace ox
