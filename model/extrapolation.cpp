#include "model/extrapolation.h"

#include <algorithm>
#include <cmath>

#include "numerics/numtext.h"

namespace ox {

namespace {

const char* SideWord(ClampReport::Side side) { return side == ClampReport::kBelow ? " below" : " above"; }

// As few decimals as show the data's edge as tabulated (18.0, 0.25), and more where the
// argument would otherwise read like the edge (0.46 kg/s against data from 0.5 kg/s): one
// to four. An edge no decimal fraction shows exactly (a drop scaled to an air density)
// takes the fewest decimals that tell the two apart.
constexpr const char* kFormats[] = {"0.0", "0.00", "0.000", "0.0000"};

int DecimalsFor(double argument, double edge, bool withArgument) {
  int apart = -1;
  for (int d = 0; d < 4; ++d) {
    const std::string e = FormatNumber(edge, kFormats[d]);
    const bool distinct = !withArgument || FormatNumber(argument, kFormats[d]) != e;
    if (distinct && apart < 0) apart = d;
    if (distinct && std::fabs(ToNumber(e) - edge) <= 1e-9 * std::max(1.0, std::fabs(edge))) return d;
  }
  return apart < 0 ? 3 : apart;
}

const char* FormatOf(int decimals) { return kFormats[decimals]; }

}  // namespace

std::string ClampReason(const AxisName& name, ClampReport::Side side, double argument, double edge) {
  const char* format = FormatOf(DecimalsFor(argument, edge, true));
  return std::string(name.table) + ": " + name.quantity + " " + FormatNumber(argument, format) + " " + name.units +
         SideWord(side) + " the data's " + FormatNumber(edge, format) + " " + name.units;
}

std::string ClampReason(const AxisName& name, ClampReport::Side side, double edge) {
  return std::string(name.table) + ": " + name.quantity + SideWord(side) + " the data's " +
         FormatNumber(edge, FormatOf(DecimalsFor(0, edge, false))) + " " + name.units;
}

std::string ClampReason(const AxisName& name, ClampReport::Side side) {
  return std::string(name.table) + ": " + name.quantity + SideWord(side) + " the data";
}

double TableEdge(const Table2D& table, bool rows, ClampReport::Side side) {
  const int last = rows ? table.UBound1() : table.UBound2();
  const int index = side == ClampReport::kBelow ? 1 : last;
  return rows ? table.At(index, 0) : table.At(0, index);
}

std::vector<std::string> ClampReasons(const ClampRecord& record, const AxisName* const names[kLookupAxes]) {
  std::vector<std::string> reasons;
  for (int a = 0; a < kLookupAxes; ++a) {
    const auto axis = static_cast<LookupAxis>(a);
    if (!names[a] || record.Side(axis) == ClampReport::kInside) continue;
    reasons.push_back(ClampReason(*names[a], record.Side(axis), record.Argument(axis), record.Edge(axis)));
  }
  return reasons;
}

}  // namespace ox
