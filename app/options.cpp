#include "app/options.h"

#include <filesystem>
#include <system_error>

#include "app/settings.h"
#include "numerics/error.h"
#include "numerics/numtext.h"
#include "numerics/platform.h"
#include "store/data_file.h"

namespace ox {
namespace {

std::string& ProgramFolderOverride() {
  static std::string folder;
  return folder;
}

// A capacity read as a number; 0 (which is also what an absent key or a text that is no
// number reads as) would make every heat balance divide by zero, so it takes the default.
double ReadCapacity(const char* key, double defaultValue) {
  const double value = ToNumber(GetSetting(kOptionsSection, key, ""));
  return value == 0 ? defaultValue : value;
}

}  // namespace

std::string ProgramFolder() {
  if (!ProgramFolderOverride().empty()) return ProgramFolderOverride();
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && exe.has_parent_path()) return exe.parent_path().string();
  const auto here = std::filesystem::current_path(ec);
  return ec ? std::string(".") : here.string();
}

void SetProgramFolderForTesting(const std::string& folder) { ProgramFolderOverride() = folder; }

std::string DefaultDataPath() { return ProgramFolder() + "/DATA"; }

void ReadSettings() {
  AppOptions& options = Options();
  try {
    options.IsPascals = TextToBool(GetSetting(kOptionsSection, "IsPascals", "True"));
  } catch (const OxError&) {
    // A hand-edited or damaged value must not stop the program from starting.
    options.IsPascals = true;
  }
  options.DataPath = GetSetting(kOptionsSection, "DataPath", DefaultDataPath());
  options.CpOil = ReadCapacity("CpOil", kDefaultCpOil);
  options.CpWater = ReadCapacity("CpWater", kDefaultCpWater);
  options.CpAir = ReadCapacity("CpAir", kDefaultCpAir);
  try {
    options.SpeedInKmh = TextToBool(GetSetting(kOptionsSection, "SpeedInKmh", "False"));
  } catch (const OxError&) {
    options.SpeedInKmh = false;
  }
}

void WriteSettings() {
  const AppOptions& options = Options();
  SaveSetting(kOptionsSection, "IsPascals", options.IsPascals ? "True" : "False");
  SaveSetting(kOptionsSection, "DataPath", options.DataPath);
  SaveSetting(kOptionsSection, "CpOil", FormatGeneral(options.CpOil));
  SaveSetting(kOptionsSection, "CpWater", FormatGeneral(options.CpWater));
  SaveSetting(kOptionsSection, "CpAir", FormatGeneral(options.CpAir));
  SaveSetting(kOptionsSection, "SpeedInKmh", options.SpeedInKmh ? "True" : "False");
}

}  // namespace ox
