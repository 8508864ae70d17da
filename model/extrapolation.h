#pragma once
// Results that rest on extrapolated matrix data. Every matrix lookup clamps an argument
// outside its table to the table's edge; an element keeps, per lookup axis, whether its
// latest lookup did so, with the argument and the edge, so that the user can be told
// which results no data support. The range sweep keeps only the bits below per grid
// point; texts are built only when someone asks for them.
#include <cstdint>
#include <string>
#include <vector>

#include "numerics/kalto.h"

namespace ox {

// The lookup axes of the heat exchangers. A ducted exchanger uses the first four (the
// heat transfer rows are the air face velocity) and, with a fan, the fan curve; an
// intercooled one only the heat transfer axes (its rows are the intercooling fluid flow).
enum class LookupAxis : uint8_t {
  kModelDrop = 0,        // model matrix pressure curve, argument the measured drop
  kCarCoefficient = 1,   // car matrix loss coefficients, argument the face velocity
  kHeatTransferRow = 2,  // heat transfer table, row argument
  kHeatTransferCol = 3,  // heat transfer table, column argument (the coolant flow)
  kFanCurve = 4,         // a duct fan's curve, argument the air volume flow
};
inline constexpr int kLookupAxes = 5;
// The clamped lookups of an element: two bits per axis (ClampBit).
using ClampMask = uint16_t;

// The bit of one axis clamped on one side: two bits per axis, below then above.
constexpr ClampMask ClampBit(LookupAxis axis, ClampReport::Side side) {
  if (side == ClampReport::kInside) return 0;
  return static_cast<ClampMask>(1u << (2 * static_cast<unsigned>(axis) + (side == ClampReport::kAbove ? 1u : 0u)));
}

// Per axis: the side, argument and edge of the latest lookup. Cheap to update in the
// solution loops: no text, no allocation.
class ClampRecord {
 public:
  void Reset(LookupAxis axis) { Set(axis, ClampReport::kInside, 0, 0); }
  void ResetAll() { *this = ClampRecord{}; }
  // The row or column part of a lookup's report (a pairs table's argument is its row).
  void TakeRow(LookupAxis axis, const ClampReport& report) { Set(axis, report.row, report.rowArg, report.rowEdge); }
  void TakeCol(LookupAxis axis, const ClampReport& report) { Set(axis, report.col, report.colArg, report.colEdge); }

  ClampMask Mask() const { return mask_; }
  ClampReport::Side Side(LookupAxis axis) const { return side_[Slot(axis)]; }
  double Argument(LookupAxis axis) const { return argument_[Slot(axis)]; }
  double Edge(LookupAxis axis) const { return edge_[Slot(axis)]; }

 private:
  static std::size_t Slot(LookupAxis axis) { return static_cast<std::size_t>(axis); }
  void Set(LookupAxis axis, ClampReport::Side side, double argument, double edge) {
    const std::size_t s = Slot(axis);
    mask_ = static_cast<ClampMask>(mask_ & ~(ClampBit(axis, ClampReport::kBelow) | ClampBit(axis, ClampReport::kAbove)));
    mask_ = static_cast<ClampMask>(mask_ | ClampBit(axis, side));
    side_[s] = side;
    argument_[s] = argument;
    edge_[s] = edge;
  }
  ClampMask mask_ = 0;
  ClampReport::Side side_[kLookupAxes] = {};
  double argument_[kLookupAxes] = {};
  double edge_[kLookupAxes] = {};
};

// How the reason texts name one axis: the table ("car heat transfer"), the quantity
// ("air face velocity") and its units ("m/s").
struct AxisName {
  const char* table;
  const char* quantity;
  const char* units;
};

// "car heat transfer: air face velocity 23.4 m/s above the data's 18.0 m/s". The two
// numbers take as many decimals (one to four) as it takes to tell them apart.
std::string ClampReason(const AxisName& name, ClampReport::Side side, double argument, double edge);
// The same without the argument, for a grid point of which only the bits are kept:
// "car heat transfer: air face velocity above the data's 18.0 m/s".
std::string ClampReason(const AxisName& name, ClampReport::Side side, double edge);
// And without the edge either: "car heat transfer: air face velocity above the data".
std::string ClampReason(const AxisName& name, ClampReport::Side side);

// The edge a clamp on this side of a table's row axis (rows true) or column axis takes:
// the first or the last abscissa. Raises a subscript error for an empty table.
double TableEdge(const Table2D& table, bool rows, ClampReport::Side side);

// The reasons of a record, axis by axis, for the axes an element names (nullptr: unused).
std::vector<std::string> ClampReasons(const ClampRecord& record, const AxisName* const names[kLookupAxes]);

}  // namespace ox
