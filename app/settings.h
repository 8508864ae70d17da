#pragma once
// The per-user settings store: text values by application, section and key.
#include <map>
#include <string>
#include <tuple>

namespace ox {

inline constexpr const char* kAppName = "Oxtavel";

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  virtual std::string Read(const std::string& app, const std::string& section, const std::string& key,
                           const std::string& defaultValue) = 0;
  virtual void Write(const std::string& app, const std::string& section, const std::string& key,
                     const std::string& value) = 0;
};

// In memory, for tests and for a run without a settings file.
class MemorySettings : public SettingsStore {
 public:
  std::string Read(const std::string& app, const std::string& section, const std::string& key,
                   const std::string& defaultValue) override;
  void Write(const std::string& app, const std::string& section, const std::string& key,
             const std::string& value) override;
  bool Has(const std::string& app, const std::string& section, const std::string& key) const;

  std::map<std::tuple<std::string, std::string, std::string>, std::string> values;
};

// The installed settings store (a MemorySettings until the program installs another).
SettingsStore& Settings();
void SetSettings(SettingsStore* store);  // not owned; nullptr restores the default

// Shorthands for the program's own application name.
std::string GetSetting(const std::string& section, const std::string& key, const std::string& defaultValue);
void SaveSetting(const std::string& section, const std::string& key, const std::string& value);
// A number kept in the settings, for a use that takes values from `low` to `high` only:
// the default when the key is absent, holds no number, or a number outside that range
// (a hand-edited 1e10 rows must not reach a conversion to int).
double SettingNumber(const std::string& section, const std::string& key, double defaultValue, double low,
                     double high);

}  // namespace ox
