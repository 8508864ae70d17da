#include "cli/cli.h"

#include <unistd.h>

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
#include "cli/report.h"
#include "cli/results_export.h"
#include "model/cooling_system.h"
#include "numerics/error.h"
#include "numerics/platform.h"

namespace ox::cli {

namespace {

// A capacity from the command line: a plain decimal number above 0. Text after the
// number, "inf" or "nan" are refused rather than half read.
double ParseCapacity(const std::string& option, const std::string& text) {
  double value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  const auto [end, ec] = std::from_chars(first, last, value);
  if (text.empty() || ec != std::errc() || end != last || !std::isfinite(value))
    throw UsageError(option + " needs a number, not \"" + text + "\"");
  if (value <= 0) throw UsageError(option + " must be greater than 0");
  return value;
}

// Puts the previous platform services, settings store and options back however the run ends.
class RunScope {
 public:
  RunScope(CliPlatform& platform, SettingsStore& settings)
      : previousPlatform_(&Platform()), previousSettings_(&Settings()), previousOptions_(Options()) {
    SetPlatform(&platform);
    SetSettings(&settings);
  }
  ~RunScope() {
    SetPlatform(previousPlatform_);
    SetSettings(previousSettings_);
    Options() = previousOptions_;
  }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

 private:
  PlatformServices* previousPlatform_;
  SettingsStore* previousSettings_;
  AppOptions previousOptions_;
};

void PrintMessages(std::ostream& err, const std::vector<std::string>& messages) {
  for (const std::string& text : messages) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i)
      if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) plain += text[i];
    err << plain << '\n';
  }
}

}  // namespace

std::string UsageText() {
  return "Usage:\n"
         "  oxtavel-cli solve FILE.csy [--data-path DIR] [--cp-water X] [--cp-oil X] [--cp-air X] [--json | --csv]\n"
         "  oxtavel-cli validate FILE.csy [--data-path DIR]\n"
         "  oxtavel-cli check FILE.csy [--data-path DIR] [--cp-water X] [--cp-oil X] [--cp-air X] [--json]\n"
         "  oxtavel-cli --help\n"
         "\n"
         "solve     reads the cooling system file, runs the range sweep and prints the results at the\n"
         "          design point (full heat rejection at the maximum air speed), a table per circuit;\n"
         "          with --json one JSON object with every element's results and range grids.\n"
         "validate  reads the file and prints its validation report.\n"
         "check     solves the file and prints each circuit's coolant limit figures at the design point\n"
         "          and each operating point with pass or fail; with --json as one JSON object.\n"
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
         "5 check: a coolant limit does not hold at the design point or at an operating point.\n";
}

Arguments ParseArguments(const std::vector<std::string>& args) {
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
    std::string arg = args[i];
    std::optional<std::string> inlineValue;
    if (arg.rfind("--", 0) == 0) {
      const auto eq = arg.find('=');
      if (eq != std::string::npos) {
        inlineValue = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
      }
    }
    auto value = [&]() -> std::string {
      if (inlineValue) return *inlineValue;
      if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
      return args[++i];
    };

    if (arg == "--data-path") {
      result.dataPath = value();
      if (result.dataPath->empty()) throw UsageError("--data-path needs a folder");
    } else if (arg == "--cp-water" || arg == "--cp-oil" || arg == "--cp-air") {
      if (!solve) throw UsageError(arg + " is an option of solve and check only");
      const double cp = ParseCapacity(arg, value());
      (arg == "--cp-water" ? result.cpWater : arg == "--cp-oil" ? result.cpOil : result.cpAir) = cp;
    } else if (arg == "--json") {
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
  if (!haveFile || result.file.empty()) throw UsageError("no cooling system file given");
  return result;
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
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
  CliPlatform platform(echo ? &err : nullptr);
  // A long sweep shows how far it has come, on a terminal only.
  if (&err == &std::cerr && isatty(STDERR_FILENO)) platform.SetProgressStream(&err);
  MemorySettings settings;  // the defaults only: never the desktop program's settings
  RunScope scope(platform, settings);

  ReadSettings();
  AppOptions& options = Options();
  if (arguments.dataPath) options.DataPath = *arguments.dataPath;
  if (arguments.cpWater) options.CpWater = *arguments.cpWater;
  if (arguments.cpOil) options.CpOil = *arguments.cpOil;
  if (arguments.cpAir) options.CpAir = *arguments.cpAir;

  RunRecord run;
  run.file = arguments.file;

  // File Open's own test: a name that does not exist is reported before any reading.
  // A name that leads nowhere; a symbolic link loop or a folder goes on to the read, which
  // says what is wrong with it.
  std::error_code ec;
  if (std::filesystem::status(arguments.file, ec).type() == std::filesystem::file_type::not_found) {
    err << "File: " << arguments.file << " not found\n";
    return kExitReadFailed;
  }

  // Read into a fresh default document, as File Open reads into a new document's items.
  auto doc = CCoolingSystem::MakeDefault();
  try {
    doc->ReadData(arguments.file);
  } catch (const OxError& e) {
    if (!echo) PrintMessages(err, platform.Messages());
    platform.PrintSummary();
    if (e.Number() == ox::err::OtherKindOfFile) {
      err << e.Description() << "\n";
      return kExitReadFailed;
    }
    // What went wrong first, in a sentence naming the file; the number and the internal
    // source last.
    err << FailureReport("Could not read " + arguments.file, e, "CCoolingSystem.ReadData", arguments.file, "\n")
        << "\n";
    return kExitReadFailed;
  } catch (const std::exception& e) {
    if (!echo) PrintMessages(err, platform.Messages());
    platform.PrintSummary();
    err << FailureReport("Could not read " + arguments.file, e, "CCoolingSystem.ReadData", arguments.file, "\n")
        << "\n";
    return kExitReadFailed;
  }

  run.valid = doc->IsValid(run.validation);

  if (arguments.command == Command::Validate) {
    platform.PrintSummary();
    run.messages = platform.Messages();
    out << ValidationReport(run);
    return run.valid ? kExitOk : kExitInvalid;
  }

  // The main window's refresh: a failing sweep is reported and the values are shown as
  // they stand. Unlike the window, the tool also says why and exits with its own status.
  try {
    doc->Refresh();
  } catch (const std::exception& e) {
    Platform().MessageBox(kCalculationError, MsgIcon::Information, MsgButtons::OK);
    if (const auto* ox = dynamic_cast<const OxError*>(&e))
      run.calculationError = ox->Description() + " (" + std::to_string(ox->Number()) + ", " + ox->Source() + ")";
    else
      run.calculationError = e.what();
    if (echo) err << "Reason: " << ForTerminal(run.calculationError) << "\n";
  }
  platform.PrintSummary();

  // Grid points without a solution make the run a failed calculation too: the values
  // there mean nothing.
  bool noSolution = false;
  if (run.calculationError.empty()) {
    int index = 0;
    for (const auto& item : doc->Items()) {
      const auto* circuit = dynamic_cast<const CEngineCircuit*>(item.get());
      if (!circuit) continue;
      const FlagGrid* failed = doc->FailedGrid(++index);
      if (!failed || !failed->Any()) continue;
      noSolution = true;
      err << circuit->Name() << ": no solution at " << failed->Count() << " of "
          << failed->Speeds() * failed->Heats() << " grid points";
      if (const std::string reason = doc->DesignPointFailure(index); !reason.empty())
        err << " (design point: " << reason << ")";
      err << "\n";
    }
  }

  run.messages = platform.Messages();
  run.messageCounts = platform.MessageCounts();
  run.beeps = platform.Beeps();
  if (arguments.command == Command::Check) {
    bool holds = true;
    if (arguments.json)
      WriteCheckJson(out, run, *doc, holds);
    else
      out << CheckReport(run, *doc, holds);
    out.flush();
    if (!run.calculationError.empty()) return kExitCalculationFailed;
    return holds ? kExitOk : kExitLimitsFail;
  }
  if (arguments.json)
    WriteJsonReport(out, run, *doc);
  else if (arguments.csv)
    WriteResultsCsv(out, *doc);
  else
    out << ReadableReport(run, *doc);
  out.flush();
  return run.calculationError.empty() && !noSolution ? kExitOk : kExitCalculationFailed;
}

}  // namespace ox::cli
