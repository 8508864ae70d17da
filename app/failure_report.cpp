/*
 * Builds the message shown when a command fails. The message has a sentence about what could not
 * be done and why, then, on a new line, the error number and where the error arose. The first
 * FailureReport does all the text work. The exception overload only picks the number, description
 * and source to pass to it. CouldNot builds the usual heading.
 */
#include "app/failure_report.h"

#include <filesystem>

#include "numerics/error.h"

namespace ox {

namespace {
constexpr int kInternalError = 51;

bool StartsWith(const std::string& text, const std::string& head) { return text.compare(0, head.size(), head) == 0; }
}  // namespace

std::string FailureReport(const std::string& what, int number, const std::string& description,
                          const std::string& source, const std::string& file, const std::string& lineBreak) {
  std::string reason = description;
  // "... (in CEngineCircuit.ReadData)": where in the program, not what the user can act on.
  std::string origin;
  // Only a trailing " (in X)" moves to the details, and only where X is one word with a dot.
  // Example: "Bad row (in A.B)" gives in = 7 and size 16, so substr(12, 3) is "A.B". The 5 skips "
  // (in ", and the 6 also drops the closing bracket.
  if (const std::size_t in = reason.rfind(" (in "); in != std::string::npos && reason.back() == ')') {
    const std::string name = reason.substr(in + 5, reason.size() - in - 6);
    if (!name.empty() && name.find(' ') == std::string::npos && name.find('.') != std::string::npos) {
      origin = name;
      reason.erase(in);
    }
  }
  // "Cannot save /x/race-car.csy: the folder ..." after "Could not save race-car.csy".
  if (!file.empty() && StartsWith(reason, "Cannot ")) {
    const std::size_t named = reason.find(" " + file + ": ");
    // find(' ', 7) is the first space after the verb, so the heading is cut only when the file
    // name comes right after the verb. Example: "Cannot save /x/a.csy: why" becomes "why", while a
    // name later in the sentence stays.
    if (named != std::string::npos && reason.find(' ', 7) == named) reason.erase(0, named + file.size() + 3);
  }
  // Lower-cased so the reason reads on after the colon of the heading.
  if (StartsWith(reason, "Cannot ")) reason[0] = 'c';
  std::string text = what;
  if (!reason.empty()) {
    text += ": " + reason;
    const char last = reason.back();
    if (last != '.' && last != '!' && last != '?') text += '.';
  } else {
    text += '.';
  }
  text += lineBreak + "Details: error " + std::to_string(number);
  if (!source.empty()) text += ", " + source;
  // The origin is added only when it differs from the source, so the same place is never named
  // twice.
  if (!origin.empty() && origin != source) text += " (in " + origin + ")";
  return text;
}

std::string FailureReport(const std::string& what, const std::exception& error, const std::string& fallbackSource,
                          const std::string& file, const std::string& lineBreak) {
  if (const auto* ox = dynamic_cast<const OxError*>(&error))
    return FailureReport(what, ox->Number(), ox->Description(), ox->Source().empty() ? fallbackSource : ox->Source(),
                         file, lineBreak);
  // Any other exception gives its what() text as the description, under kInternalError and
  // fallbackSource.
  return FailureReport(what, kInternalError, error.what(), fallbackSource, file, lineBreak);
}

std::string CouldNot(const std::string& verb, const std::string& file) {
  const std::string name = std::filesystem::path(file).filename().string();
  // filename() is empty for a path ending in a separator, and then the whole text is used.
  return "Could not " + verb + " " + (name.empty() ? file : name);
}

}  // namespace ox
