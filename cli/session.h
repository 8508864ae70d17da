#pragma once
// What every command of oxtavel-cli does before its own work: its own platform services,
// an in-memory settings store with the options' defaults (and the command line's), and
// the cooling system file read into a new default document.
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "app/settings.h"
#include "cli/cli_platform.h"
#include "numerics/platform.h"

namespace ox {
class CCoolingSystem;
}

namespace ox::cli {

// Puts the previous platform services, settings store and options back however the run ends.
class RunScope {
 public:
  RunScope(CliPlatform& platform, SettingsStore& settings);
  ~RunScope();
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

 private:
  PlatformServices* previousPlatform_;
  SettingsStore* previousSettings_;
  AppOptions previousOptions_;
};

// Options that change how a file is solved.
struct SolveOptions {
  std::optional<std::string> dataPath;
  std::optional<double> cpWater, cpOil, cpAir;
};
// Reads the settings' defaults into the options and applies these over them.
void ApplyOptions(const SolveOptions& options);

// Reads the file as File Open does into a new default document. On failure says why on
// err (with the messages that came, when they are not echoed) and answers nullptr.
std::unique_ptr<CCoolingSystem> ReadDocument(const std::string& file, CliPlatform& platform, bool echo,
                                             std::ostream& err);

// Each message text on a line of its own, CR LF made LF.
void PrintMessages(std::ostream& err, const std::vector<std::string>& messages);

}  // namespace ox::cli
