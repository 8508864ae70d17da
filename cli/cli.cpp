/*
 * Parses and runs the solve, validate and check commands. Run hands sizing commands and diff to
 * their own runners and parses the rest with ParseArguments. It then sets up a CliPlatform and
 * default-only settings for the run, applies the options, reads and validates the file, and for
 * solve and check refreshes the document and reports grid points that have no solution. Reports go
 * to out as text, JSON or CSV, and messages go to err unless JSON is asked for. The exit status
 * tells how far the run got.
 */
#include "cli/cli.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <ostream>
#include <system_error>

#include "app/failure_report.h"
#include "app/options.h"
#include "app/settings.h"
#include "cli/cli_platform.h"
#include "cli/diff.h"
#include "cli/report.h"
#include "cli/results_export.h"
#include "cli/session.h"
#include "cli/sizing.h"
#include "model/cooling_system.h"
#include "numerics/error.h"
#include "numerics/platform.h"

namespace ox::cli {

namespace {

// A capacity from the command line: a plain decimal number above 0. Text after the
// number, "inf" or "nan" are refused rather than half read.
double ParseCapacity(const std::string& option, const std::string& text) {
  // ParseNumber already refuses trailing text and non-finite values, so only zero and negative
  // values are left to refuse here: "0" and "-1" both fail with the same message.
  const double value = ParseNumber(option, text);
  if (value <= 0) throw UsageError(option + " must be greater than 0");
  return value;
}

}  // namespace

std::string UsageText() {
  return "Usage:\n"
         "  oxtavel-cli solve FILE.csy [--data-path DIR] [--cp-water X] [--cp-oil X] [--cp-air X] [--json | --csv]\n"
         "  oxtavel-cli validate FILE.csy [--data-path DIR]\n"
         "  oxtavel-cli check FILE.csy [--data-path DIR] [--cp-water X] [--cp-oil X] [--cp-air X] [--json]\n"
         "  oxtavel-cli seek FILE.csy --param P --output O --target T [--range A:B] [--write OUT.csy] [--json]\n"
         "  oxtavel-cli study FILE.csy --list [--json]\n"
         "  oxtavel-cli study FILE.csy --vary P=FROM:TO:STEPS [--vary ...] [--output O ...] [--json|--csv]\n"
         "                    [--slice K/N] [--threads N]\n"
         "  oxtavel-cli study --merge PARTS... [--csv]\n"
         "  oxtavel-cli diff A.csy B.csy [--data-path DIR] [--json]\n"
         "  oxtavel-cli --help\n"
         "\n"
         "solve     reads the cooling system file, runs the range sweep and prints the results at the\n"
         "          design point (full heat rejection at the maximum air speed), a table per circuit;\n"
         "          with --json one JSON object with every element's results and range grids.\n"
         "validate  reads the file and prints its validation report.\n"
         "check     solves the file and prints each circuit's coolant limit figures at the design point\n"
         "          and each operating point with pass or fail; with --json as one JSON object.\n"
         "seek      finds the value of parameter P within A..B (default: half to twice its value)\n"
         "          at which output O reaches the target T, solving the file again at each step;\n"
         "          prints the value found and the output reached; --write saves the file with it.\n"
         "study     --list prints every parameter of the file with its value and unit;\n"
         "          --vary solves every variant of the parameters (STEPS counts intervals:\n"
         "          0.3:0.5:4 gives 5 values; the first --vary varies slowest) on every processor\n"
         "          (--threads N: on N) and prints the outputs O (default: every element channel\n"
         "          and circuit figure at the design point) of each; --slice K/N solves only the\n"
         "          variants whose index modulo N is K, as JSON lines, and --merge joins such parts\n"
         "          into the document one run writes with --json.\n"
         "diff      solves both files and prints, for every element (matched by circuit and name)\n"
         "          and channel in both, the values of A and B at the design point, B - A, and the\n"
         "          largest |B - A| over the grid where both grids have the same axes.\n"
         "\n"
         "Parameters are named by path and property: Environment/AirTemperature,\n"
         "Water Circuit/MassFlowPrimary, Water Circuit/Left Radiator/MatrixWidth. Outputs alike:\n"
         "Water Circuit/Left Radiator/TOutPrimary (a channel), Water Circuit/margin (a circuit\n"
         "figure: hottest_coolant, margin, ambient_limit, holding_speed_full_heat, drag), at the\n"
         "design point, or with @worst (over the grid) or @NAME (an operating point) appended.\n"
         "A \"/\", \"\\\" or \"@\" inside a name is written with a \"\\\" before it.\n"
         "\n"
         "Options:\n"
         "  --data-path DIR  folder of the matrix data files (.vkq); default: the DATA folder\n"
         "                   beside the program\n"
         "  --cp-water X     specific heat capacity of water, kJ/kg.C (default 4.2)\n"
         "  --cp-oil X       specific heat capacity of oil, kJ/kg.C (default 2.1)\n"
         "  --cp-air X       specific heat capacity of air, kJ/kg.C (default 1)\n"
         "  --json           print the results as JSON on stdout; messages and beeps go into it\n"
         "  --csv            print the results as CSV on stdout (circuit, element, channel key and\n"
         "                   name, unit, air speed in m/s, heat rejection in kW, value, marks);\n"
         "                   messages go to stderr\n"
         "  --help           print this text\n"
         "\n"
         "The desktop program's saved options are not read: only the defaults and these options apply.\n"
         "\n"
         "Messages: each distinct message is printed once; a message that came again and the beeps\n"
         "are counted at the end.\n"
         "\n"
         "Exit status: 0 read and solved (even when not valid), or valid; 1 the file could not be read\n"
         "or is not a cooling system file; 2 bad usage; 3 validate found the system not valid;\n"
         "4 solve: the calculation failed (the reason is printed; the results are printed as they stand),\n"
         "or some grid points have no solution (how many per circuit is printed on stderr);\n"
         "5 check: a coolant limit does not hold at the design point or at an operating point;\n"
         "6 seek: the target lies outside what the output reaches within the range (the output at\n"
         "both ends is printed). seek and study exit 2 for a parameter or output the file does not\n"
         "have, and seek exits 4 when an end of the range or a step has no solution.\n";
}

OptionWord SplitOption(const std::string& word) {
  OptionWord option{word, std::nullopt};
  // A word that does not start with "--" is returned whole, so a file name that holds an "=" is
  // not split. The first "=" splits: "--cp-water=4=2" gives the value "4=2", which ParseNumber
  // then refuses.
  if (word.rfind("--", 0) != 0) return option;
  // "--vary P=..." holds an "=" of its own in the next word: only "--option=value" splits.
  if (const auto eq = word.find('='); eq != std::string::npos) {
    option.inlineValue = word.substr(eq + 1);
    option.name = word.substr(0, eq);
  }
  return option;
}

double ParseNumber(const std::string& option, const std::string& text) {
  double value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // from_chars takes no leading space or plus sign. "4.2x" stops early and is refused by the end
  // check, and "inf" is read but then fails isfinite.
  const auto [end, ec] = std::from_chars(first, last, value);
  if (text.empty() || ec != std::errc() || end != last || !std::isfinite(value))
    throw UsageError(option + " needs a number, not \"" + text + "\"");
  return value;
}

std::string OptionValue(const OptionWord& option, const std::vector<std::string>& args, std::size_t& i) {
  if (option.inlineValue) return *option.inlineValue;
  // When the option is the last word it has no value, so "solve f.csy --data-path" is a usage
  // error. Otherwise i moves past the value word, and the caller's loop skips it.
  if (i + 1 >= args.size()) throw UsageError(option.name + " needs a value");
  return args[++i];
}

Arguments ParseArguments(const std::vector<std::string>& args) {
  // Help is looked for in every word before the command is read, so "bogus --help" still prints
  // the usage text, and so does "--help" given as the value of an option.
  for (const std::string& arg : args)
    if (arg == "--help" || arg == "-h") return Arguments{};  // Command::Help

  if (args.empty()) throw UsageError("no command given");
  Arguments result;
  if (args[0] == "solve") {
    result.command = Command::Solve;
  } else if (args[0] == "validate") {
    result.command = Command::Validate;
  } else if (args[0] == "check") {
    result.command = Command::Check;
  } else {
    throw UsageError("unknown command \"" + args[0] + "\"");
  }
  // check solves as solve does, and takes its options.
  const bool solve = result.command == Command::Solve || result.command == Command::Check;

  bool haveFile = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const OptionWord option = SplitOption(args[i]);
    const std::string& arg = option.name;
    const std::optional<std::string>& inlineValue = option.inlineValue;
    // Reads the value only for options that take one, and may advance i.
    auto value = [&] { return OptionValue(option, args, i); };

    if (arg == "--data-path") {
      result.dataPath = value();
      // An empty folder is refused, whether it comes as "--data-path=" or as an empty next word.
      if (result.dataPath->empty()) throw UsageError("--data-path needs a folder");
    } else if (arg == "--cp-water" || arg == "--cp-oil" || arg == "--cp-air") {
      if (!solve) throw UsageError(arg + " is an option of solve and check only");
      // A repeated capacity option overwrites the value given earlier.
      const double cp = ParseCapacity(arg, value());
      (arg == "--cp-water" ? result.cpWater : arg == "--cp-oil" ? result.cpOil : result.cpAir) = cp;
    } else if (arg == "--json") {
      // "--json=yes" is refused rather than read as the plain flag.
      if (inlineValue) throw UsageError("--json takes no value");
      if (!solve) throw UsageError("--json is an option of solve and check only");
      if (result.csv) throw UsageError("--json and --csv exclude each other");
      result.json = true;
    } else if (arg == "--csv") {
      if (inlineValue) throw UsageError("--csv takes no value");
      if (!solve) throw UsageError("--csv is an option of solve only");
      if (result.json) throw UsageError("--json and --csv exclude each other");
      result.csv = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw UsageError("unknown option " + arg);
    } else if (haveFile) {
      throw UsageError("more than one file given");
    } else {
      result.file = arg;
      haveFile = true;
    }
  }
  // An empty argument given as the file counts as no file.
  if (!haveFile || result.file.empty()) throw UsageError("no cooling system file given");
  return result;
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Help is searched for here as well, so that sizing and diff, which parse their own words, still
  // yield to it.
  const bool help = std::find_if(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; }) != args.end();
  if (!help && !args.empty() && IsSizingCommand(args[0])) return RunSizing(args, out, err);
  if (!help && !args.empty() && args[0] == "diff") return RunDiff(args, out, err);
  Arguments arguments;
  try {
    arguments = ParseArguments(args);
  } catch (const UsageError& e) {
    err << "oxtavel-cli: " << e.what() << "\n\n" << UsageText();
    return kExitUsage;
  }
  if (arguments.command == Command::Help) {
    out << UsageText();
    return kExitOk;
  }

  // In JSON mode stdout carries only the object: messages go into it instead.
  const bool echo = !arguments.json;
  // A null echo stream keeps messages off err; they are still gathered for the report through
  // Messages().
  CliPlatform platform(echo ? &err : nullptr);
  // A long sweep shows how far it has come, on a terminal only.
  if (&err == &std::cerr && isatty(STDERR_FILENO)) platform.SetProgressStream(&err);
  MemorySettings settings;  // the defaults only: never the desktop program's settings
  // platform and settings are declared before scope, so they are destroyed after it and outlive
  // it.
  RunScope scope(platform, settings);

  ApplyOptions({arguments.dataPath, arguments.cpWater, arguments.cpOil, arguments.cpAir});

  RunRecord run;
  run.file = arguments.file;

  auto doc = ReadDocument(arguments.file, platform, echo, err);
  if (!doc) return kExitReadFailed;

  // Validation runs for every command, so the solve and check reports carry its result too.
  run.valid = doc->IsValid(run.validation);

  if (arguments.command == Command::Validate) {
    platform.PrintSummary();
    run.messages = platform.Messages();
    out << ValidationReport(run);
    // validate never solves; an invalid system gets its own exit status, distinct from a read
    // failure.
    return run.valid ? kExitOk : kExitInvalid;
  }

  // The main window's refresh: a failing sweep is reported and the values are shown as
  // they stand. Unlike the window, the tool also says why and exits with its own status.
  try {
    doc->Refresh();
  } catch (const std::exception& e) {
    // The error box goes through the platform like every other message, so it is printed or kept
    // the same way.
    Platform().MessageBox(kCalculationError, MsgIcon::Information, MsgButtons::OK);
    if (const auto* ox = dynamic_cast<const OxError*>(&e))
      run.calculationError = ox->Description() + " (" + std::to_string(ox->Number()) + ", " + ox->Source() + ")";
    else
      run.calculationError = e.what();
    // The reason is printed only when messages are echoed; in JSON mode it stays in
    // run.calculationError.
    if (echo) err << "Reason: " << ForTerminal(run.calculationError) << "\n";
  }
  platform.PrintSummary();

  // Grid points without a solution make the run a failed calculation too: the values
  // there mean nothing.
  bool noSolution = false;
  // After a thrown error the failed grids are not examined, so the calculation error alone decides
  // the status.
  if (run.calculationError.empty()) {
    int index = 0;
    for (const auto& item : doc->Items()) {
      const auto* circuit = dynamic_cast<const CEngineCircuit*>(item.get());
      if (!circuit) continue;
      // Circuits are numbered from 1 in document order, counting only items that are circuits;
      // FailedGrid and DesignPointFailure take this number.
      const FlagGrid* failed = doc->FailedGrid(++index);
      if (!failed || !failed->Any()) continue;
      noSolution = true;
      // Prints for example "Water Circuit: no solution at 3 of 121 grid points".
      err << circuit->Name() << ": no solution at " << failed->Count() << " of "
          << failed->Speeds() * failed->Heats() << " grid points";
      if (const std::string reason = doc->DesignPointFailure(index); !reason.empty())
        err << " (design point: " << reason << ")";
      err << "\n";
    }
  }

  // Messages are gathered after the refresh, so those raised while solving appear in the report.
  run.messages = platform.Messages();
  run.messageCounts = platform.MessageCounts();
  run.beeps = platform.Beeps();
  if (arguments.command == Command::Check) {
    bool holds = true;
    // holds starts true, and the report writer is left to clear it when a limit fails.
    if (arguments.json)
      WriteCheckJson(out, run, *doc, holds);
    else
      out << CheckReport(run, *doc, holds);
    out.flush();
    // A failed calculation outranks a failed limit, since the limits were judged on values that
    // mean nothing.
    if (!run.calculationError.empty()) return kExitCalculationFailed;
    return holds ? kExitOk : kExitLimitsFail;
  }
  if (arguments.json)
    WriteJsonReport(out, run, *doc);
  else if (arguments.csv)
    WriteResultsCsv(out, *doc);
  else
    out << ReadableReport(run, *doc);
  // The flush comes before returning so that a buffered stream has received every byte before the
  // caller checks it.
  out.flush();
  // Either a thrown error or any circuit with unsolved grid points gives the calculation-failed
  // status; the results have been printed all the same.
  return run.calculationError.empty() && !noSolution ? kExitOk : kExitCalculationFailed;
}

}  // namespace ox::cli
