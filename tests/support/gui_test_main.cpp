// Test entry point for the desktop program's suite. The widgets run on the offscreen
// platform with their own settings and runtime folders, so a test never touches the
// user's desktop or configuration; every test starts with a fresh recording platform,
// default options, in-memory settings and a new document.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdlib>

#include "app/app_state.h"
#include "app/settings.h"
#include "numerics/platform.h"
#include "support/reset_state.h"

namespace {

class ResetState : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { oxtest::ResetCoreState(); }
  void OnTestEnd(const testing::TestInfo&) override {
    // Windows a test left open must not answer the next test's events.
    for (QWidget* window : QApplication::topLevelWidgets()) window->close();
    QApplication::processEvents();
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QTemporaryDir config(QDir::temp().filePath("oxtavel-ui-config-XXXXXX"));
  QTemporaryDir runtime(QDir::temp().filePath("oxtavel-ui-runtime-XXXXXX"));
  if (!config.isValid() || !runtime.isValid()) return 2;
  chmod(runtime.path().toLocal8Bit().constData(), 0700);
  setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
  setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);

  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new ResetState);
  const int result = RUN_ALL_TESTS();
  ox::App().CurrentSystem.reset();
  ox::SetPlatform(nullptr);
  ox::SetSettings(nullptr);
  return result;
}
