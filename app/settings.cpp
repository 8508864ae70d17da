#include "app/settings.h"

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
void SetSettings(SettingsStore* store) { g_settings = store ? store : &g_memory; }

std::string GetSetting(const std::string& section, const std::string& key, const std::string& defaultValue) {
  return Settings().Read(kAppName, section, key, defaultValue);
}

void SaveSetting(const std::string& section, const std::string& key, const std::string& value) {
  Settings().Write(kAppName, section, key, value);
}

}  // namespace ox
