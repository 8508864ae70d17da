#pragma once
// The per-user settings store on QSettings: one file per application name
// ($XDG_CONFIG_HOME/Oxtavel/Oxtavel.conf on Linux), sections as groups.
#include <QSettings>
#include <map>
#include <memory>
#include <string>

#include "app/settings.h"

namespace oxui {

class QtSettings : public ox::SettingsStore {
 public:
  QtSettings() = default;
  ~QtSettings() override;
  std::string Read(const std::string& app, const std::string& section, const std::string& key,
                   const std::string& defaultValue) override;
  void Write(const std::string& app, const std::string& section, const std::string& key,
             const std::string& value) override;
  // Writes everything pending to disk (through QSaveFile: checked writes, renamed into
  // place, a symbolic link followed); false when a settings file could not be written.
  bool Flush();

 private:
  QSettings& For(const std::string& app);
  std::map<std::string, std::unique_ptr<QSettings>> stores_;
};

}  // namespace oxui
