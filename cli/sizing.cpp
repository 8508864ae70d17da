/*
 * Turns the arguments of the seek and study commands into one SizingArguments record, checks how
 * they combine, then runs them. RunSizing handles --merge first, with no document read. Otherwise
 * it installs a CliPlatform and in-memory settings through RunScope, applies the solve options and
 * reads the document. It then lists the parameters, goal-seeks one parameter toward an output
 * target (optionally writing a copy with the value found), or plans and runs a study over the
 * variants --slice selects. Every path flushes out and turns the stream state and the outcome into
 * an exit status.
 */
#include "cli/sizing.h"

#include <unistd.h>

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <iostream>
#include <ostream>

#include "cli/cli.h"
#include "cli/report.h"
#include "cli/session.h"
#include "cli/study_output.h"
#include "app/document_copy.h"
#include "model/cooling_system.h"
#include "model/parameters.h"
#include "model/study.h"
#include "numerics/error.h"

namespace ox::cli {

namespace {

using Json = nlohmann::ordered_json;

// from_chars must take the whole text, so "12x" fails (end short of last). The bounds are
// inclusive: with lowest 1, "0" fails and "1" passes.
long ParseWhole(const std::string& option, const std::string& text, long lowest, long highest) {
  long value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  const auto [end, ec] = std::from_chars(first, last, value);
  if (text.empty() || ec != std::errc() || end != last || value < lowest || value > highest)
    throw UsageError(option + " needs a whole number from " + std::to_string(lowest) + " to " +
                     std::to_string(highest) + ", not \"" + text + "\"");
  return value;
}

// Splits "A:B:C" at its colons.
std::vector<std::string> Colons(const std::string& text) {
  // Starts with one empty part, so the count is always colons plus one: "" gives {""}, "1::3"
  // gives {"1", "", "3"}.
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == ':')
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

// The largest number of steps of one varied parameter: a study beyond it is a mistake.
constexpr long kMaxStudySteps = 100000;

// Everything both commands can be given; Parse fills it, and RunSizing reads it after the
// combination checks have passed.
struct SizingArguments {
  std::string command;  // "seek" or "study"
  std::string file;
  SolveOptions options;
  bool json = false, csv = false;
  // seek
  std::optional<std::string> param, output;
  std::optional<double> target;
  std::optional<std::pair<double, double>> range;
  std::optional<std::string> write;
  // study
  bool list = false;
  std::vector<StudyAxis> axes;
  std::vector<std::string> outputs;
  // K and N of --slice, with 0 <= K < N guaranteed by Parse.
  std::optional<std::pair<long, long>> slice;
  bool merge = false;
  // The file names that follow --merge.
  std::vector<std::string> parts;
  // Passed to RunStudy as given, from 0 to 1024.
  int threads = 0;
};

// args[0] is the command; the caller only sends seek or study. Options are taken in any order, and
// the checks that need the whole set run after the loop.
SizingArguments Parse(const std::vector<std::string>& args) {
  SizingArguments a;
  a.command = args[0];
  const bool seek = a.command == "seek";
  for (std::size_t i = 1; i < args.size(); ++i) {
    const OptionWord option = SplitOption(args[i]);
    const std::string& arg = option.name;
    const std::optional<std::string>& inlineValue = option.inlineValue;
    auto value = [&] { return OptionValue(option, args, i); };
    // Rejects an option that belongs to the other command, e.g. --target given to study.
    auto only = [&](bool allowed, const char* which) {
      if (!allowed) throw UsageError(arg + " is an option of " + which + " only");
    };
    // Rejects a value attached to a switch, as in --json=yes.
    auto flag = [&] {
      if (inlineValue) throw UsageError(arg + " takes no value");
    };
    if (arg == "--data-path") {
      a.options.dataPath = value();
      if (a.options.dataPath->empty()) throw UsageError("--data-path needs a folder");
    } else if (arg == "--cp-water" || arg == "--cp-oil" || arg == "--cp-air") {
      const double cp = ParseNumber(arg, value());
      if (cp <= 0) throw UsageError(arg + " must be greater than 0");
      (arg == "--cp-water" ? a.options.cpWater : arg == "--cp-oil" ? a.options.cpOil : a.options.cpAir) = cp;
    } else if (arg == "--json") {
      flag();
      a.json = true;
    } else if (arg == "--csv") {
      flag();
      only(!seek, "study");
      a.csv = true;
    } else if (arg == "--param") {
      only(seek, "seek");
      a.param = value();
    } else if (arg == "--output") {
      if (seek) {
        // seek solves toward one output; study collects every --output into a list.
        if (a.output) throw UsageError("seek takes one --output");
        a.output = value();
      } else {
        a.outputs.push_back(value());
      }
    } else if (arg == "--target") {
      only(seek, "seek");
      a.target = ParseNumber(arg, value());
    } else if (arg == "--range") {
      only(seek, "seek");
      const std::string text = value();
      // A colon that is not the first character parts the two ends ("-5:10").
      const auto colon = text.find(':', 1);
      if (colon == std::string::npos) throw UsageError("--range needs FROM:TO, not \"" + text + "\"");
      a.range = {ParseNumber(arg, text.substr(0, colon)), ParseNumber(arg, text.substr(colon + 1))};
      if (a.range->first == a.range->second) throw UsageError("--range needs two different ends");
    } else if (arg == "--write") {
      only(seek, "seek");
      a.write = value();
      if (a.write->empty()) throw UsageError("--write needs a file name");
    } else if (arg == "--list") {
      flag();
      only(!seek, "study");
      a.list = true;
    } else if (arg == "--vary") {
      only(!seek, "study");
      const std::string text = value();
      // The last '=' parts the name from the numbers, so a name may hold '=' itself. "Fan=1:2:10"
      // gives parameter "Fan", from 1, to 2, steps 10. An empty name (eq == 0) is rejected.
      const auto eq = text.rfind('=');
      const auto numbers = eq == std::string::npos ? std::vector<std::string>{} : Colons(text.substr(eq + 1));
      if (eq == std::string::npos || eq == 0 || numbers.size() != 3)
        throw UsageError("--vary needs PARAMETER=FROM:TO:STEPS, not \"" + text + "\"");
      StudyAxis axis;
      axis.parameter = text.substr(0, eq);
      axis.from = ParseNumber(arg, numbers[0]);
      axis.to = ParseNumber(arg, numbers[1]);
      axis.steps = static_cast<int>(ParseWhole("--vary's STEPS", numbers[2], 0, kMaxStudySteps));
      a.axes.push_back(axis);
    } else if (arg == "--slice") {
      only(!seek, "study");
      const std::string text = value();
      const auto slash = text.find('/');
      if (slash == std::string::npos) throw UsageError("--slice needs K/N, not \"" + text + "\"");
      // N is read first because K's allowed range, 0 to N-1, depends on it: "2/4" passes, "4/4"
      // fails on K.
      const long n = ParseWhole("--slice's N", text.substr(slash + 1), 1, 1000000);
      a.slice = {ParseWhole("--slice's K", text.substr(0, slash), 0, n - 1), n};
    } else if (arg == "--threads") {
      only(!seek, "study");
      a.threads = static_cast<int>(ParseWhole(arg, value(), 0, 1024));
    } else if (arg == "--merge") {
      flag();
      only(!seek, "study");
      a.merge = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw UsageError("unknown option " + arg);
    } else if (a.merge) {
      a.parts.push_back(arg);
    } else if (!a.file.empty()) {
      throw UsageError("more than one file given");
    } else {
      a.file = arg;
    }
  }
  if (a.json && a.csv) throw UsageError("--json and --csv exclude each other");
  // A merge needs no document, so it returns before the file check.
  if (a.merge) {
    if (!a.file.empty() || !a.axes.empty() || a.list || a.slice || !a.outputs.empty())
      throw UsageError("--merge takes only the parts (and --json or --csv)");
    if (a.parts.empty()) throw UsageError("--merge needs the parts of a study");
    return a;
  }
  if (a.file.empty()) throw UsageError("no cooling system file given");
  if (seek) {
    if (!a.param) throw UsageError("seek needs --param");
    if (!a.output) throw UsageError("seek needs --output");
    if (!a.target) throw UsageError("seek needs --target");
  } else if (a.list) {
    if (!a.axes.empty() || !a.outputs.empty() || a.slice || a.csv)
      throw UsageError("--list takes no other study options");
  } else {
    if (a.axes.empty()) throw UsageError("study needs --vary (or --list)");
    // A slice is always written as JSON lines, so only --json is left alongside it.
    if (a.slice && a.csv) throw UsageError("--slice writes JSON lines: --csv does not go with it");
  }
  return a;
}

// JSON has no NaN or infinity, so any value that is not finite becomes null.
Json NumberOrNull(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }

// Drops a trailing ".0", so 3.0 prints as "3" and 2.5 stays "2.5". AppendNumber's "null" is shown
// as "none".
std::string Number(double value) {
  std::string text;
  AppendNumber(text, value);
  if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
  return text == "null" ? "none" : text;
}

// A value rounded to six significant figures.
double Rounded(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return std::strtod(text, nullptr);
}

// A value that is not finite prints as "none" with no unit after it.
std::string WithUnit(double value, const std::string& unit) {
  return unit.empty() || !std::isfinite(value) ? Number(value) : Number(value) + " " + unit;
}

}  // namespace

bool IsSizingCommand(const std::string& command) { return command == "seek" || command == "study"; }

int RunSizing(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  SizingArguments a;
  try {
    // Any usage error prints the message followed by the full usage text.
    a = Parse(args);
  } catch (const UsageError& e) {
    err << "oxtavel-cli: " << e.what() << "\n\n" << UsageText();
    return kExitUsage;
  }

  // Merging touches no document or platform. A bad or inconsistent part exits as a read failure.
  if (a.merge) {
    try {
      WriteStudy(out, MergeStudyParts(a.parts), a.csv ? StudyFormat::Csv : StudyFormat::Json);
    } catch (const StudyMergeError& e) {
      err << "oxtavel-cli: " << e.what() << "\n";
      return kExitReadFailed;
    }
    out.flush();
    return out ? kExitOk : kExitOutputFailed;
  }

  // For machine-readable output the platform gets no stream, so messages are not echoed while the
  // file is read. ReadDocument (echo false) then prints the collected messages only when reading
  // fails.
  const bool machine = a.json || a.csv || a.slice;
  CliPlatform platform(machine ? nullptr : &err);
  // Progress is shown only when err really is the process's stderr and that is a terminal.
  if (&err == &std::cerr && isatty(STDERR_FILENO)) platform.SetProgressStream(&err);
  MemorySettings settings;
  // Must come before ApplyOptions: the scope saves the options it finds and puts them back when
  // RunSizing returns by any path.
  RunScope scope(platform, settings);
  ApplyOptions(a.options);
  auto doc = ReadDocument(a.file, platform, !machine, err);
  if (!doc) return kExitReadFailed;

  // Text lines read "path = value unit"; JSON gives an array of name, value and unit objects.
  if (a.list) {
    const auto list = ListParameters(*doc);
    if (a.json) {
      Json all = Json::array();
      for (const ParameterInfo& p : list) all.push_back({{"name", p.path}, {"value", NumberOrNull(p.value)}, {"unit", p.unit}});
      out << all.dump(2) << "\n";
    } else {
      for (const ParameterInfo& p : list) out << p.path << " = " << WithUnit(p.value, p.unit) << "\n";
    }
    out.flush();
    return out ? kExitOk : kExitOutputFailed;
  }

  try {
    if (a.command == "seek") {
      // An OxError raised while a name is looked up here or below reaches the catch at the end.
      const ParameterInfo parameter = GetParameter(*doc, *a.param);
      const std::string unit = OutputUnit(*doc, *a.output);
      std::pair<double, double> range;
      if (a.range) {
        range = *a.range;
      } else if (const auto around = DefaultSeekRange(parameter.value)) {
        range = *around;
      } else {
        err << "oxtavel-cli: " << *a.param << " is " << Number(parameter.value) << ": give the range with --range\n";
        return kExitUsage;
      }
      const SeekResult r = Seek(*doc, *a.param, *a.output, *a.target, range.first, range.second);
      const bool found = r.outcome == SeekResult::Outcome::Found;
      // Only a found value is written. A failed write exits with the output-failure status before
      // anything goes to out.
      if (found && a.write) {
        // The file as read with the value found: solving it gives the output reached.
        // A copy as the editors make one: every element's channel ranges kept.
        auto written = CopyDocument(*doc);
        SetParameter(*written, *a.param, r.value);
        try {
          written->WriteData(*a.write);
        } catch (const OxError& e) {
          err << "oxtavel-cli: could not write " << *a.write << ": " << e.Description() << "\n";
          return kExitOutputFailed;
        }
      }
      // value and reached are null unless the target was found. The jump object appears only for
      // Jumps, where r.value holds the place near the jump.
      if (a.json) {
        Json o;
        o["parameter"] = {{"name", *a.param}, {"unit", parameter.unit}, {"from", range.first}, {"to", range.second}};
        o["output"] = {{"name", *a.output}, {"unit", unit}, {"target", *a.target}};
        o["found"] = found;
        o["value"] = found ? NumberOrNull(r.value) : Json(nullptr);
        o["reached"] = found ? NumberOrNull(r.reached) : Json(nullptr);
        o["at_from"] = NumberOrNull(r.atFrom);
        o["at_to"] = NumberOrNull(r.atTo);
        if (r.outcome == SeekResult::Outcome::Jumps)
          o["jump"] = {{"near", NumberOrNull(r.value)}, {"before", NumberOrNull(r.before)}, {"after", NumberOrNull(r.after)}};
        o["solves"] = r.solves;
        out << o.dump(2) << "\n";
      } else if (found) {
        out << *a.param << " = " << WithUnit(r.value, parameter.unit) << "\n"
            << *a.output << " = " << WithUnit(r.reached, unit) << " (target " << WithUnit(*a.target, unit) << ")\n";
      } else {
        // Where the output jumps is known to a billionth of the range: six figures say it.
        if (r.outcome == SeekResult::Outcome::Jumps)
          out << "The target cannot be reached: " << *a.output << " jumps across " << WithUnit(*a.target, unit)
              << " near " << *a.param << " = " << WithUnit(Rounded(r.value), parameter.unit) << ", from "
              << WithUnit(r.before, unit) << " to " << WithUnit(r.after, unit) << "\n";
        else
          out << (r.outcome == SeekResult::Outcome::OutOfRange ? "The target cannot be reached"
                                                               : "No solution at an end of the range or on the way")
              << ": " << *a.output << " = " << WithUnit(*a.target, unit) << " with " << *a.param << " from "
              << WithUnit(range.first, parameter.unit) << " to " << WithUnit(range.second, parameter.unit) << "\n";
        // For every outcome that was not found, the output at both ends of the range follows so
        // the user can see where the target lies.
        out << "  at " << WithUnit(range.first, parameter.unit) << ": " << WithUnit(r.atFrom, unit) << "\n"
            << "  at " << WithUnit(range.second, parameter.unit) << ": " << WithUnit(r.atTo, unit) << "\n";
      }
      out.flush();
      // A failed write to out outranks the seek's outcome.
      if (!out) return kExitOutputFailed;
      const bool unreachable =
          r.outcome == SeekResult::Outcome::OutOfRange || r.outcome == SeekResult::Outcome::Jumps;
      // Found gives success; OutOfRange and Jumps give the out-of-range status; any other outcome
      // is a failed calculation.
      return found ? kExitOk : unreachable ? kExitOutOfRange : kExitCalculationFailed;
    }

    // A study.
    StudyTable study = PlanStudy(*doc, a.axes, a.outputs);
    // With --slice K/N only indices where i mod N == K run. For 10 variants and 1/3 that is 1, 4
    // and 7; without a slice every variant runs.
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < study.variantCount; ++i)
      if (!a.slice || static_cast<long>(i % static_cast<std::size_t>(a.slice->second)) == a.slice->first)
        indices.push_back(i);
    // Busy is cleared on both paths: the catch clears it and rethrows, so a failing study does not
    // leave the platform marked busy.
    Platform().SetBusy(true);
    try {
      // The callback hands Platform().Progress's answer straight back to RunStudy.
      RunStudy(*doc, a.axes, study, indices, a.threads, [](double done) { return Platform().Progress(done); });
    } catch (...) {
      Platform().SetBusy(false);
      throw;
    }
    Platform().SetBusy(false);
    // The slice header records K and N so that --merge can check the parts against each other.
    if (a.slice)
      WriteStudySlice(out, study, a.slice->first, a.slice->second);
    else
      WriteStudy(out, study, a.json ? StudyFormat::Json : a.csv ? StudyFormat::Csv : StudyFormat::Text);
    out.flush();
    return out ? kExitOk : kExitOutputFailed;
  } catch (const OxError& e) {
    // An invalid argument from Parameters or Outputs means a name given on the command line, so it
    // gets a usage status and a message without number or source.
    if (e.Number() == err::InvalidArgument && (e.Source() == "Parameters" || e.Source() == "Outputs")) {
      err << "oxtavel-cli: " << e.Description() << "\n";
      return kExitUsage;
    }
    // Any other OxError reports description, number and source and counts as a failed calculation.
    err << "oxtavel-cli: " << e.Description() << " (" << e.Number() << ", " << e.Source() << ")\n";
    return kExitCalculationFailed;
  }
}

}  // namespace ox::cli
