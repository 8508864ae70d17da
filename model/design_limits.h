#pragma once
// The figures a circuit's coolant temperature limit is signed off on: the hottest coolant
// temperature of the loop, the margin to the limit, the ambient air temperature at which
// the limit is reached, the lowest car velocity at which the loop stays within it, the
// cooling drag it costs, and the same figures at the document's operating points.
//
// Everything that needs a new solution (ambient limits, holding speeds, operating points)
// is solved on an exact copy of the circuit, starting each solution from a cleared state,
// so that every figure is a function of its own conditions alone: the same on one thread
// and on many, whatever was solved before it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/environment.h"
#include "model/range_flags.h"

namespace ox {

class CEngineCircuit;
struct DuctFan;
using RangeGrid = std::vector<std::vector<double>>;

// The ambient air temperatures searched for the ambient limit: from this up to the limit.
inline constexpr double kLowestAmbient = -50;
// How close the solved ambient limit lies to the true one, K.
inline constexpr double kAmbientLimitTolerance = 0.05;
// How close the solved holding speed lies to the true one, m/s.
inline constexpr double kHoldingSpeedTolerance = 0.01;

// Why a point has no ambient limit; 0 when it has one.
enum class AmbientMark : uint8_t {
  None = 0,
  NoSolution = 1,   // the point itself has no solution
  TooHotAtLowest = 2,  // the limit is exceeded even with the air at kLowestAmbient
  NeverReached = 3,    // the coolant stays below the limit with the air at the limit itself
  SearchFailed = 4,    // no solution at an ambient the search needed
};
// The reason in words ("limit exceeded even at -50 deg C"); "" for None.
std::string AmbientMarkText(AmbientMark mark);

// How the holding speed of a heat step came out.
enum class HoldingFlag : uint8_t {
  Solved = 0,      // the lowest speed at which the limit holds, solved within tolerance
  HoldsAtLowest,   // it holds at the lowest speed of the range already
  NeverHolds,      // it does not hold at any speed of the range
  NoSolution,      // no solution where the search needed one
};
// "holds at the lowest speed" etc.; "" for Solved.
std::string HoldingFlagText(HoldingFlag flag);

struct HoldingSpeed {
  double heatRejection = 0;  // kW, the heat step's value
  double speed = 0;          // m/s; meaningful for Solved and HoldsAtLowest
  HoldingFlag flag = HoldingFlag::NoSolution;
};

// A circuit's figures at one set of conditions.
struct LimitFigures {
  bool solved = false;  // the conditions have a solution; the rest means nothing otherwise
  double hottest = 0;   // deg C
  double margin = 0;    // K, limit - hottest (with a limit)
  double ambientLimit = 0;  // deg C (with a limit and AmbientMark::None)
  AmbientMark ambientMark = AmbientMark::NoSolution;
  std::string failure;  // why the conditions have no solution, in words
  bool Holds() const { return solved && margin >= 0; }
};

// Everything a sweep worked out for one circuit. Grids have the sweep's shape; a grid
// value without meaning (no solution, no ambient limit) is NaN.
struct CircuitLimits {
  std::optional<double> limit;  // the circuit's CoolantLimit when swept
  RangeGrid hottest;            // every circuit with elements
  RangeGrid margin;             // with a limit
  RangeGrid ambientLimit;       // with a limit
  FlagGrid ambientMarks;        // AmbientMark per point, with a limit
  std::vector<HoldingSpeed> holding;  // per heat step, with a limit
  LimitFigures design;          // at the design point
  std::optional<double> holdingSpeedFullHeat;  // m/s, where the full heat step holds
  double drag = 0;              // N, the ducted exchangers' at the design point
  double dragPower = 0;         // kW, that drag at the top speed
  // The duct fans' part of the cost: their electrical power at the design point (kW, 0
  // where none runs there); fans says whether the circuit has any.
  bool fans = false;
  bool fansOnAtDesign = false;
  double fanPower = 0;
  bool operator==(const CircuitLimits&) const;
};

// One circuit's answer at an operating point.
struct OperatingPointCircuit {
  int circuit = 0;              // 1 or 2, as in the range results
  std::string name;
  double heatRejection = 0;     // kW
  std::optional<double> limit;
  LimitFigures figures;
  // No limit counts as holding; a point without a solution does not hold.
  bool Pass() const { return !limit || figures.Holds(); }
};

struct OperatingPointResult {
  std::string name;
  double airSpeed = 0, heatRejectionPC = 0, airTemperature = 0;
  std::vector<OperatingPointCircuit> circuits;
  bool Pass() const {
    for (const auto& c : circuits)
      if (!c.Pass()) return false;
    return true;
  }
};

// A circuit's summary at the design point, one line per figure ("Coolant limit 105 °C",
// "Hottest coolant 103.3 °C", "Margin 1.7 K", ...); degree is the unit text of
// temperatures ("°C" on screen, "deg C" where plain text is wanted). Empty for a circuit
// without a limit. Speeds are in m/s, or with `shownSpeeds` as the views show them
// (ShownAirSpeed, AirSpeedUnit).
std::vector<std::string> LimitSummaryLines(const CircuitLimits& limits, double topSpeed, const std::string& degree,
                                           bool shownSpeeds = false);
// A temperature, a difference or a speed as the summaries show it: one decimal.
std::string OneDecimal(double value);

// The hottest coolant temperature of a circuit as its elements stand after a solution:
// the highest coolant outlet temperature (in a closed loop every inlet is another
// element's outlet). Reads the elements' results, which may throw as theirs do.
double HottestCoolant(CEngineCircuit& circuit);

// Solves the circuit afresh (results cleared first) at the given car velocity, heat
// rejection and ambient air temperature; the hottest coolant temperature, or nothing
// where there is no solution (reason in failure when given). Beeps and messages of the
// solution go to the calling thread's platform.
std::optional<double> SolveHottest(CEngineCircuit& circuit, float speed, float heat, double ambient,
                                   std::string* failure = nullptr);

// The ambient air temperature at which hottest(ambient) reaches limit, within
// kAmbientLimitTolerance, searched between kLowestAmbient and limit. start is an
// ambient at which hottest is already known (startHottest). hottest answers nothing
// where there is no solution.
struct AmbientLimitAnswer {
  double ambient = 0;
  AmbientMark mark = AmbientMark::None;
  int solves = 0;
};
AmbientLimitAnswer FindAmbientLimit(const std::function<std::optional<double>(double)>& hottest, double limit,
                                    double start, double startHottest);

// The lowest speed of the range speeds (ascending) from which hottest(speed) <= limit
// holds at every higher speed of the range, within kHoldingSpeedTolerance. known holds
// hottest at each of those speeds where it is known already (nothing where the grid has
// no solution there; hottest is asked there when the search needs it): they bracket the
// answer, which is then solved for between the highest speed that does not hold and the
// next one above it. Where the hottest does not fall steadily with speed (a fan that
// runs at low speed), a lower speed that holds on its own is no answer: HoldsAtLowest
// only where every speed of the range holds, NeverHolds where the top speed does not.
HoldingSpeed FindHoldingSpeed(const std::function<std::optional<double>(double)>& hottest, double limit,
                              const std::vector<double>& speeds, const std::vector<std::optional<double>>& known);

// One circuit's part of the figures of a sweep.
struct LimitSweep {
  CEngineCircuit* circuit = nullptr;  // the document's, left untouched: copies are solved
  std::vector<const RangeGrid*> coolant;  // per element: its coolant outlet temperature grid
  std::vector<const RangeGrid*> drag;     // per ducted exchanger: its drag grid
  // Per ducted exchanger with a fan: the fan, the matrix area and the face velocity grid.
  struct Fan {
    const DuctFan* fan;
    double area;
    const RangeGrid* velocity;
  };
  std::vector<Fan> fans;
  const FlagGrid* failed = nullptr;       // the points without a solution
  std::vector<double> speeds, heats;      // the grid's axes
  double ambient = 0;                     // the environment's air temperature
  double topSpeed = 0;                    // the environment's maximum car velocity
  CircuitLimits* out = nullptr;
};

// Works out every circuit's figures on threads threads (each with its own copies of the
// circuits). progress gets the share done now and then, on the calling thread; the
// work stops, answering false, when it answers false.
bool ComputeLimits(std::vector<LimitSweep>& sweeps, int threads, const std::function<bool(double)>& progress);

// Solves every operating point for every circuit (circuits with elements only), each
// directly at its car velocity, share of the circuit's heat rejection and ambient.
std::vector<OperatingPointResult> SolveOperatingPoints(const std::vector<OperatingPoint>& points,
                                                       const std::vector<CEngineCircuit*>& circuits);

}  // namespace ox
