/*
 * Keeps one QSettings per application name, created on first use under the organization kAppName,
 * and stores each value under a "section/key" path. Flush syncs every store created so far, and
 * the destructor reports each file left in error on stderr.
 */
#include "ui/qt_settings.h"

#include <cstdio>

namespace oxui {
namespace {

QString SettingsKey(const std::string& section, const std::string& key) {
  return QString::fromStdString(section) + '/' + QString::fromStdString(key);
}

}  // namespace

QtSettings::~QtSettings() {
  // The last chance to say that the settings did not reach their file.
  if (!Flush())
    for (auto& [app, store] : stores_)
      if (store->status() != QSettings::NoError)
        std::fprintf(stderr, "oxtavel: the settings could not be saved to %s\n", qPrintable(store->fileName()));
}

QSettings& QtSettings::For(const std::string& app) {
  // A new name inserts an empty pointer here that is filled at once, so each name gets one store.
  auto& store = stores_[app];
  if (!store) store = std::make_unique<QSettings>(QString::fromStdString(ox::kAppName), QString::fromStdString(app));
  return *store;
}

std::string QtSettings::Read(const std::string& app, const std::string& section, const std::string& key,
                             const std::string& defaultValue) {
  const QVariant value = For(app).value(SettingsKey(section, key));
  // A missing key gives defaultValue, but a stored empty string comes back empty.
  return value.isValid() ? value.toString().toStdString() : defaultValue;
}

void QtSettings::Write(const std::string& app, const std::string& section, const std::string& key,
                       const std::string& value) {
  For(app).setValue(SettingsKey(section, key), QString::fromStdString(value));
}

bool QtSettings::Flush() {
  bool saved = true;
  for (auto& [app, store] : stores_) {
    // Every store is synced even after one fails.
    store->sync();
    saved = saved && store->status() == QSettings::NoError;
  }
  return saved;
}

}  // namespace oxui
