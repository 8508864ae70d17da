// The Qt side of the platform services and the settings store.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "ui/qt_platform.h"
#include "ui/qt_settings.h"

namespace {

TEST(QtPlatform, FileFiltersOfferBothLetterCases) {
  struct Case {
    const char* filter;
    const char* qt;
    const char* suffix;
  } cases[] = {
      {"COOLING SYSTEM files (*.CSY)|*.csy", "COOLING SYSTEM files (*.CSY *.csy)", "csy"},
      {"MATRIX files (*.VKQ)|*.vkq", "MATRIX files (*.VKQ *.vkq)", "vkq"},
      {"Text|*.txt;*.Log|All files|*.*", "Text (*.TXT *.txt *.LOG *.log *.Log);;All files (*.*)", "txt"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(oxui::QtFileFilter(c.filter).toStdString(), c.qt) << c.filter;
    EXPECT_EQ(oxui::DefaultSuffix(c.filter).toStdString(), c.suffix) << c.filter;
  }
}

TEST(QtPlatform, MessageLineBreaksBecomeNewlines) {
  EXPECT_EQ(oxui::MessageText("a\r\nb\rc").toStdString(), "a\nb\nc");
}

TEST(QtSettings, ValuesLiveInTheUsersOxtavelConfigurationFile) {
  const QString file = QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath("Oxtavel/Oxtavel.conf");
  QFile::remove(file);
  {
    oxui::QtSettings settings;
    EXPECT_EQ(settings.Read("Oxtavel", "Position", "Left", "absent"), "absent");
    settings.Write("Oxtavel", "Position", "Left", "1500");
    settings.Write("Oxtavel", "MRU", "File1", "/home/me/cars/race car, v2.csy");
    EXPECT_EQ(settings.Read("Oxtavel", "Position", "Left", ""), "1500");
  }
  ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
  oxui::QtSettings reopened;
  EXPECT_EQ(reopened.Read("Oxtavel", "Position", "Left", ""), "1500");
  EXPECT_EQ(reopened.Read("Oxtavel", "MRU", "File1", ""), "/home/me/cars/race car, v2.csy");
}

}  // namespace
