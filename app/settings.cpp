/*
 * Keeps one process-wide settings store pointer, which points at a built-in MemorySettings until
 * SetSettings installs another store. GetSetting and SaveSetting route through it under kAppName,
 * and SettingNumber adds number parsing and range checking on top of GetSetting. MemorySettings
 * keys its map by application, section and key together.
 */
#include "app/settings.h"

#include <cmath>

#include "numerics/numtext.h"

namespace ox {
namespace {
MemorySettings g_memory;
SettingsStore* g_settings = &g_memory;
}  // namespace

std::string MemorySettings::Read(const std::string& app, const std::string& section, const std::string& key,
                                 const std::string& defaultValue) {
  auto it = values.find({app, section, key});
  return it == values.end() ? defaultValue : it->second;
}

void MemorySettings::Write(const std::string& app, const std::string& section, const std::string& key,
                           const std::string& value) {
  values[{app, section, key}] = value;
}

bool MemorySettings::Has(const std::string& app, const std::string& section, const std::string& key) const {
  return values.count({app, section, key}) != 0;
}

SettingsStore& Settings() { return *g_settings; }
// A null pointer falls back to the built-in store, so Settings() always has a store to
// dereference. An installed store must stay alive while it is installed.
void SetSettings(SettingsStore* store) { g_settings = store ? store : &g_memory; }

std::string GetSetting(const std::string& section, const std::string& key, const std::string& defaultValue) {
  return Settings().Read(kAppName, section, key, defaultValue);
}

void SaveSetting(const std::string& section, const std::string& key, const std::string& value) {
  Settings().Write(kAppName, section, key, value);
}

double SettingNumber(const std::string& section, const std::string& key, double defaultValue, double low,
                     double high) {
  const std::string text = GetSetting(section, key, "");
  if (!IsNumeric(text)) return defaultValue;
  const double value = ToNumber(text);
  // The isfinite test also turns away infinite text when the bounds themselves are infinite. With
  // low 1 and high 100, a stored "250" gives the default.
  return std::isfinite(value) && value >= low && value <= high ? value : defaultValue;
}

}  // namespace ox
