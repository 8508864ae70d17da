// The Qt side of the platform services and the settings store.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>
#include <memory>

#include "support/modal_watch.h"
#include "model/cooling_system.h"
#include "numerics/platform.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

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
      {"COOLING SYSTEM files (*.CSY)|*.csy|All files (*)|*", "COOLING SYSTEM files (*.CSY *.csy);;All files (*)",
       "csy"},
      {"Text|*.txt;*.Log|All files|*.*", "Text (*.TXT *.txt *.LOG *.log *.Log);;All files (*.*)", "txt"},
      {"", "", ""},
  };
  // The filter is streamed into each failure message so that a failing row names its own case.
  for (const Case& c : cases) {
    EXPECT_EQ(oxui::QtFileFilter(c.filter).toStdString(), c.qt) << c.filter;
    EXPECT_EQ(oxui::DefaultSuffix(c.filter).toStdString(), c.suffix) << c.filter;
  }
}

TEST(QtPlatform, MessageLineBreaksBecomeNewlines) {
  // Both a CR LF pair and a lone CR become one "\n", so the three-line input stays three lines
  // rather than gaining an empty fourth.
  EXPECT_EQ(oxui::MessageText("a\r\nb\rc").toStdString(), "a\nb\nc");
}

TEST(QtSettings, ValuesLiveInTheUsersOxtavelConfigurationFile) {
  // The expected file is derived from XDG_CONFIG_HOME, so the test relies on QtSettings following
  // that variable. Removing the file first means the first Read finds nothing stored and must
  // return its fallback "absent".
  const QString file = QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath("Oxtavel/Oxtavel.conf");
  QFile::remove(file);
  {
    // This object lives only in the inner scope, so the existence check after it shows the values
    // are in the file once the object is gone.
    oxui::QtSettings settings;
    EXPECT_EQ(settings.Read("Oxtavel", "Position", "Left", "absent"), "absent");
    settings.Write("Oxtavel", "Position", "Left", "1500");
    // A value with spaces and a comma checks that it comes back whole rather than split or
    // trimmed.
    settings.Write("Oxtavel", "MRU", "File1", "/home/me/cars/race car, v2.csy");
    EXPECT_EQ(settings.Read("Oxtavel", "Position", "Left", ""), "1500");
  }
  ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
  // A second, fresh object can only see the values through the file written by the first.
  oxui::QtSettings reopened;
  EXPECT_EQ(reopened.Read("Oxtavel", "Position", "Left", ""), "1500");
  EXPECT_EQ(reopened.Read("Oxtavel", "MRU", "File1", ""), "/home/me/cars/race car, v2.csy");
}

}  // namespace

namespace {

// Answers the next modal dialog the way a user would: `act` runs on it once it is up.
template <typename Act>
[[nodiscard]] std::unique_ptr<oxtest::ModalWatch> WhenModal(Act act) {
  // Callers hold the returned watch in a local variable; assigning a new one replaces the previous
  // watch before the next dialog opens.
  return std::make_unique<oxtest::ModalWatch>(act);
}

TEST(QtPlatformDialogs, MessageBoxShowsTitleIconAndTextAndReportsTheButton) {
  oxui::QtPlatform platform;
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // The callback runs while MessageBox sits in its modal loop. It records what the box shows, then
  // clicks No, which MessageBox must then report.
  auto watch = WhenModal([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_TRUE(box);
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    box->button(QMessageBox::No)->click();
  });
  EXPECT_EQ(platform.MessageBox("Apply anyway?\r\nReally?", ox::MsgIcon::Question, ox::MsgButtons::YesNo, ""),
            ox::MsgResult::No);
  // The title is fixed and not taken from any argument; the CR LF in the text has become a plain
  // newline.
  EXPECT_EQ(title.toStdString(), "Oxtavel");
  EXPECT_EQ(text.toStdString(), "Apply anyway?\nReally?");
  EXPECT_EQ(icon, QMessageBox::Question);
}

TEST(QtPlatformDialogs, SaveDialogStartsInTheFolderAndAddsTheExtension) {
  oxtest::TempDir dir;
  oxui::QtPlatform platform;
  QString shownFolder, title;
  auto watch = WhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_TRUE(dialog);
    shownFolder = dialog->directory().absolutePath();
    title = dialog->windowTitle();
    // The test depends on the widget-based file dialog having a line edit with this object name;
    // it types a bare name with no extension.
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(name);
    name->clear();
    QTest::keyClicks(name, "sprint");
    QTest::keyClick(name, Qt::Key_Return);
  });
  const auto chosen = platform.FileDialog(ox::FileDialogMode::Save, "Save As", "COOLING SYSTEM files (*.CSY)|*.csy",
                                          dir.path().string(), "");
  ASSERT_TRUE(chosen);
  // The typed "sprint" comes back as "sprint.csy", so the filter's default suffix is appended to
  // the chosen file.
  EXPECT_EQ(*chosen, dir.File("sprint.csy"));
  EXPECT_EQ(shownFolder.toStdString(), QDir(QString::fromStdString(dir.path().string())).absolutePath().toStdString());
  EXPECT_EQ(title.toStdString(), "Save As");

  // Rejecting acts as Cancel, and FileDialog then gives an empty result.
  watch = WhenModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
  EXPECT_FALSE(platform.FileDialog(ox::FileDialogMode::Open, "Open", "COOLING SYSTEM files (*.CSY)|*.csy",
                                   dir.path().string(), ""));
}

}  // namespace

namespace {

// A long sweep shows the progress dialog; its Cancel stops the sweep, which then leaves
// the document's results and circuits as they were.
TEST(QtPlatformDialogs, ALongSweepShowsProgressAndCancelLeavesTheDocumentAsItWas) {
  oxui::QtPlatform platform;
  // This points ox's platform calls at the real Qt dialogs. The fake is put back before any check,
  // because `platform` is a local and the pointer must not outlive it.
  platform.SetProgressDelay(0);  // the dialog at once instead of after half a second
  ox::SetPlatform(&platform);
  auto doc = std::make_unique<ox::CCoolingSystem>();
  doc->ReadData(OX_SOURCE_DIR "/examples/race-car.csy");
  ASSERT_TRUE(doc->Refresh());
  // These snapshots, taken after a normal refresh, are what the cancelled refresh must leave
  // untouched.
  const ox::RangeResults before = doc->RangeData();
  const double outlet = doc->Circuit("Water Circuit").Item(1).TInPrimary();

  // A 600 by 600 grid keeps the sweep running long enough for the cancel to arrive before it
  // finishes.
  doc->Environment().RangeSpeedSteps = 600;
  doc->Environment().RangeHeatSteps = 600;
  QString label;
  auto watch = WhenModal([&](QWidget* modal) {
    auto* progress = qobject_cast<QProgressDialog*>(modal);
    ASSERT_TRUE(progress);
    label = progress->labelText();
    progress->cancel();
  });
  // Clearing the flag first shows that a cancelled refresh never sets it to true.
  ox::ResultsAvailable() = false;
  const bool completed = doc->Refresh();
  ox::SetPlatform(&oxtest::Fake());
  EXPECT_FALSE(completed);
  EXPECT_EQ(label.toStdString(), "Calculating the range...");
  EXPECT_FALSE(ox::ResultsAvailable());
  EXPECT_EQ(doc->RangeData(), before);
  EXPECT_EQ(doc->Circuit("Water Circuit").Item(1).TInPrimary(), outlet);
  // Neither the progress dialog nor the busy cursor may be left behind after the cancel.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // the dialog went with the sweep
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
