#include "cli/session.h"

#include <exception>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "app/failure_report.h"
#include "app/options.h"
#include "model/cooling_system.h"
#include "numerics/error.h"

namespace ox::cli {

RunScope::RunScope(CliPlatform& platform, SettingsStore& settings)
    : previousPlatform_(&Platform()), previousSettings_(&Settings()), previousOptions_(Options()) {
  SetPlatform(&platform);
  SetSettings(&settings);
}

RunScope::~RunScope() {
  SetPlatform(previousPlatform_);
  SetSettings(previousSettings_);
  Options() = previousOptions_;
}

void ApplyOptions(const SolveOptions& given) {
  ReadSettings();
  AppOptions& options = Options();
  if (given.dataPath) options.DataPath = *given.dataPath;
  if (given.cpWater) options.CpWater = *given.cpWater;
  if (given.cpOil) options.CpOil = *given.cpOil;
  if (given.cpAir) options.CpAir = *given.cpAir;
}

void PrintMessages(std::ostream& err, const std::vector<std::string>& messages) {
  for (const std::string& text : messages) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i)
      if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) plain += text[i];
    err << plain << '\n';
  }
}

std::unique_ptr<CCoolingSystem> ReadDocument(const std::string& file, CliPlatform& platform, bool echo,
                                             std::ostream& err) {
  // File Open's own test: a name that does not exist is reported before any reading.
  // A name that leads nowhere; a symbolic link loop or a folder goes on to the read, which
  // says what is wrong with it.
  std::error_code ec;
  if (std::filesystem::status(file, ec).type() == std::filesystem::file_type::not_found) {
    err << "File: " << file << " not found\n";
    return nullptr;
  }

  // Read into a fresh default document, as File Open reads into a new document's items.
  auto doc = CCoolingSystem::MakeDefault();
  try {
    doc->ReadData(file);
  } catch (const OxError& e) {
    if (!echo) PrintMessages(err, platform.Messages());
    platform.PrintSummary();
    if (e.Number() == ox::err::OtherKindOfFile) {
      err << e.Description() << "\n";
      return nullptr;
    }
    // What went wrong first, in a sentence naming the file; the number and the internal
    // source last.
    err << FailureReport("Could not read " + file, e, "CCoolingSystem.ReadData", file, "\n") << "\n";
    return nullptr;
  } catch (const std::exception& e) {
    if (!echo) PrintMessages(err, platform.Messages());
    platform.PrintSummary();
    err << FailureReport("Could not read " + file, e, "CCoolingSystem.ReadData", file, "\n") << "\n";
    return nullptr;
  }
  return doc;
}

}  // namespace ox::cli
