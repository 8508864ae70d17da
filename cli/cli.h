#pragma once
// oxtavel-cli: solves or validates a cooling system file without a display.
//
//   oxtavel-cli solve FILE.csy [--data-path DIR] [--cp-water X] [--cp-oil X] [--cp-air X] [--json | --csv]
//   oxtavel-cli validate FILE.csy [--data-path DIR]
//   oxtavel-cli check FILE.csy [--data-path DIR] [--cp-water X] [--cp-oil X] [--cp-air X] [--json]
//   oxtavel-cli seek ... and oxtavel-cli study ...: see cli/sizing.h
//
// The tool starts from the options' defaults (an in-memory settings store: it never
// reads or writes the desktop program's settings), so a batch run gives the same
// answer on every machine; the options above override them.
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ox::cli {

// Exit status of the tool.
inline constexpr int kExitOk = 0;          // read and solved (even when invalid); validate: valid
inline constexpr int kExitReadFailed = 1;  // the file is missing or could not be read
inline constexpr int kExitUsage = 2;       // bad command line
inline constexpr int kExitInvalid = 3;     // validate: the system is not valid
inline constexpr int kExitCalculationFailed = 4;  // solve: the range sweep failed or some grid points have no solution (results still printed)
inline constexpr int kExitLimitsFail = 5;  // check: a coolant limit does not hold at the design point or an operating point
inline constexpr int kExitOutputFailed = 1;       // standard output could not be written
inline constexpr int kExitOutOfRange = 6;  // seek: the target lies outside what the range reaches

// The main window's text when the document's range sweep fails.
inline constexpr const char* kCalculationError =
    "There was an error while trying to calculate the system. Check your data and try again.";

enum class Command { Help, Solve, Validate, Check };

struct Arguments {
  Command command = Command::Help;
  std::string file;
  std::optional<std::string> dataPath;
  std::optional<double> cpWater, cpOil, cpAir;
  bool json = false;
  bool csv = false;  // the results CSV on stdout
};

// A command line the tool cannot act on; what() says why.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One word of a command line: an option written "--option=value" is split at its first
// "="; any other word stands as it is.
struct OptionWord {
  std::string name;
  std::optional<std::string> inlineValue;
};
OptionWord SplitOption(const std::string& word);
// The option's value: the inline one, or else the next word (i moves on to it). Throws
// UsageError when there is none.
std::string OptionValue(const OptionWord& option, const std::vector<std::string>& args, std::size_t& i);
// A number typed for an option: plain decimal, the whole word read, finite. Text after
// the number, "inf" or "nan" throw UsageError rather than being half read.
double ParseNumber(const std::string& option, const std::string& text);

// args without the program name. Throws UsageError.
Arguments ParseArguments(const std::vector<std::string>& args);

std::string UsageText();

// The whole tool: parses, reads, solves or validates and prints. Returns the exit status.
// Installs its own platform services, settings store and options for the run and puts
// the previous ones back before it returns.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace ox::cli
