#pragma once
// What oxtavel-cli prints about a solved document: the JSON object and the readable
// tables. Both show the values as they stand after the range sweep (the design point:
// full heat rejection at the maximum air speed) without triggering any computation.
#include <iosfwd>
#include <string>
#include <vector>

namespace ox {
class CCoolingSystem;
class CElement;
}  // namespace ox

namespace ox::cli {

// One design-point result of an element.
struct Quantity {
  std::string name;   // the member's name, e.g. "TOutPrimary"
  double value = 0;
  std::string units;  // "deg C", "kW", ...
};

// The result members of an element, by its type, as stored (no solution runs).
std::vector<Quantity> ElementResults(const CElement& element);
// The channel numbers of the range results the element's type produces, ascending.
std::vector<int> ElementRangeChannels(const CElement& element);

// Everything about the run besides the document.
struct RunRecord {
  std::string file;                   // as given on the command line
  bool valid = false;
  std::string validation;             // the document's IsValid messages
  std::vector<std::string> messages;  // each distinct message box text, in first-seen order
  std::vector<long long> messageCounts;  // how often each of them came
  long long beeps = 0;
  std::string calculationError;       // why the range sweep failed; empty when it did not
};

// The JSON object of "solve --json", ending in a line break, written as it is made.
// Numbers read back bit-exact.
void WriteJsonReport(std::ostream& out, const RunRecord& run, CCoolingSystem& doc);
std::string JsonReport(const RunRecord& run, CCoolingSystem& doc);

// A number in its shortest form that reads back as the same double, with ".0" on a whole
// number so that it reads as a floating-point one.
void AppendNumber(std::string& text, double value);

// The readable report of "solve": a table per circuit with the elements' design-point
// values and units.
std::string ReadableReport(const RunRecord& run, CCoolingSystem& doc);

// The report of "check": each circuit's coolant limit figures at the design point and
// each operating point with pass or fail. holds becomes false when a limit does not hold
// at the design point or at an operating point.
std::string CheckReport(const RunRecord& run, const CCoolingSystem& doc, bool& holds);
void WriteCheckJson(std::ostream& out, const RunRecord& run, const CCoolingSystem& doc, bool& holds);

// The report of "validate".
std::string ValidationReport(const RunRecord& run);

}  // namespace ox::cli
