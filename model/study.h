#pragma once
// Results of a solved document named like its parameters (model/parameters.h), goal seek
// on a parameter, and parameter studies.
//
// An output is an element's channel or a circuit's figure:
//
//   Water Circuit/Left Radiator/TOutPrimary   (circuit, element, channel key)
//   Water Circuit/hottest_coolant             (a circuit figure: hottest_coolant, margin,
//                                              ambient_limit, holding_speed_full_heat, drag)
//
// at the design point (full heat rejection at the top speed), or, with a suffix, the worst
// value over the grid ("@worst": the highest, for margin and ambient_limit the lowest) or
// the value at an operating point ("@Top speed on a 35 deg C day"). Names with "/", "\"
// or "@" are escaped with a "\" before each of them.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ox {

class CCoolingSystem;

struct OutputValue {
  std::string name;  // as given
  std::string unit;
  double value = 0;  // NaN where the point has no solution or the figure no meaning
};

// The value of an output on a solved document (no solution runs, except for an element's
// channel at an operating point, which is solved on a copy of its circuit). OxError
// (err::InvalidArgument) saying why when the document has no such output.
OutputValue EvaluateOutput(CCoolingSystem& doc, const std::string& name);
// The unit of an output (no solution runs); OxError as EvaluateOutput.
std::string OutputUnit(CCoolingSystem& doc, const std::string& name);
// Whether the name stands for an output of the document; the reason in why when not.
bool IsOutput(CCoolingSystem& doc, const std::string& name, std::string* why = nullptr);
// The names of every element channel and every circuit figure at the design point, in
// the document's order.
std::vector<std::string> DesignPointOutputs(CCoolingSystem& doc);

// A copy of a document as read (unsolved) with parameters set, solved: the output values
// in the order asked, and whether the solution failed (the sweep raised or a circuit has
// no solution at the design point). Beeps and messages of the solution go to the calling
// thread's platform.
struct VariantResult {
  std::vector<double> outputs;
  bool failed = false;
};
VariantResult SolveVariant(const CCoolingSystem& original, const std::vector<std::string>& parameters,
                           const std::vector<double>& values, const std::vector<std::string>& outputs);

// Goal seek: the parameter value within [from, to] at which the output reaches the
// target, by bracketing and secant steps on real solutions of copies of the document.
struct SeekResult {
  // Cancelled: progress answered false; nothing else of the result has meaning.
  // Jumps: the output crosses the target only by a jump (a fan switching, an exchanger
  // moved to another duct): no value of the range reaches it.
  enum class Outcome { Found, OutOfRange, NoSolution, Jumps, Cancelled } outcome = Outcome::NoSolution;
  double value = 0;   // the parameter value found (Found), or where the output jumps (Jumps)
  double reached = 0;  // the output there (Found)
  double before = 0, after = 0;  // Jumps: the output either side of the jump, from's side first
  double atFrom = 0, atTo = 0;  // the output at the ends of the range (NaN: no solution)
  int solves = 0;
};
// Found means the output lies within kSeekTolerance x max(1, |target|) of the target.
// Where the bracket around the target shrinks to a billionth of the range without that,
// the output steps across the target there: by the solutions' own precision (a loop
// closes to about 1e-5 of its temperatures, single precision moves in steps of 1e-7),
// Found with the output within kSeekStepTolerance x max(1, |target|, |output at either
// end|) of the target; by more, Jumps.
// Raises OxError when the parameter or the output is not one of the document.
// progress (when given) is called after every solution with a rough share of the work
// done; answering false stops the search (Outcome::Cancelled).
inline constexpr double kSeekTolerance = 1e-6;
inline constexpr double kSeekStepTolerance = 1e-4;
SeekResult Seek(const CCoolingSystem& original, const std::string& parameter, const std::string& output,
                double target, double from, double to, const std::function<bool(double)>& progress = {});
// The range a goal seek searches when none is given: from half to twice the parameter's
// value (twice to half for a negative one); nothing for 0 or a value that is no number.
std::optional<std::pair<double, double>> DefaultSeekRange(double value);

// A study: the values of each varied parameter from, to in steps intervals (steps + 1
// values). Variant index runs over them with the first parameter varying slowest.
struct StudyAxis {
  std::string parameter;
  double from = 0, to = 0;
  int steps = 0;
  std::vector<double> Values() const;
};
std::size_t VariantCount(const std::vector<StudyAxis>& axes);
// The parameter values of a variant, one per axis.
std::vector<double> VariantValues(const std::vector<StudyAxis>& axes, std::size_t index);

// Solves the variants with the given indices on threads threads (0: one per processor),
// each on its own copy of the document; results in the order of indices, the same for
// any number of threads. progress (called on the calling thread, until the last variant
// is solved and once more at the end) gets the share done and stops the work when it
// answers false: the answer is then empty. An error that is not
// a failed solution (out of memory) ends the work and is passed on.
std::vector<VariantResult> SolveVariants(const CCoolingSystem& original, const std::vector<StudyAxis>& axes,
                                         const std::vector<std::string>& outputs,
                                         const std::vector<std::size_t>& indices, int threads,
                                         const std::function<bool(double)>& progress = {});

// A study with its names and units and the variants solved so far: what the command line
// prints and the Study window shows and exports.
struct StudyVariant {
  std::size_t index = 0;
  std::vector<double> parameters;  // one per varied parameter
  std::vector<double> outputs;     // one per output; NaN without a value
  bool failed = false;
};
struct StudyTable {
  std::vector<std::string> parameters, parameterUnits;  // the paths as the document lists them
  std::vector<std::vector<double>> values;               // per parameter, from its axis
  std::vector<std::string> outputs, outputUnits;
  std::size_t variantCount = 0;
  std::vector<StudyVariant> variants;  // in index order
};
// The table of a study without variants: the parameters' paths and units, the outputs
// (every design-point output when none are given) and their units. OxError
// (err::InvalidArgument) naming the first name that is not one of the document, or that
// is given twice.
StudyTable PlanStudy(CCoolingSystem& doc, const std::vector<StudyAxis>& axes, const std::vector<std::string>& outputs);
// Solves the variants of the given indices (SolveVariants) into table.variants. False,
// with the table as it was, when progress stopped the work.
bool RunStudy(const CCoolingSystem& original, const std::vector<StudyAxis>& axes, StudyTable& table,
              const std::vector<std::size_t>& indices, int threads, const std::function<bool(double)>& progress = {});

}  // namespace ox
