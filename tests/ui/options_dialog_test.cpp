// The Options dialog: filled from the options, OK stores the page, Cancel and a refused
// page store nothing, the folder chooser and the help.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "app/channel_selection.h"
#include "app/options.h"
#include "app/settings.h"
#include "numerics/platform.h"
#include "support/fake_platform.h"
#include "ui/frm_options.h"
#include "ui/numeric_field.h"
#include "ui/output.h"
#include "ui/output_grid.h"
#include "ui_fixtures.h"

namespace {

using oxtest::Fake;

class OptionsDialog : public testing::Test {
 protected:
  void SetUp() override {
    ox::Options() = {true, "/data/matrices", 2.1, 4.2, 1.0};
    dialog.LoadPage();
  }
  QLineEdit* Box(const char* name) { return dialog.findChild<QLineEdit*>(name); }
  QRadioButton* Option(const char* name) { return dialog.findChild<QRadioButton*>(name); }
  std::string Stored(const char* key) { return ox::GetSetting("Options", key, "(none)"); }
  void Press(const char* button) { dialog.findChild<QAbstractButton*>(button)->click(); }
  oxui::frmOptions dialog;
};

TEST_F(OptionsDialog, OpensWithTheCurrentOptions) {
  ox::Options() = {false, "/d", 2.05, 4.18, 1.005};
  dialog.LoadPage();
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Options");
  EXPECT_FALSE(Option("optPascals")->isChecked());
  EXPECT_TRUE(Option("optCoefficients")->isChecked());
  EXPECT_EQ(Box("txtDataPath")->text().toStdString(), "/d");
  EXPECT_EQ(Box("txtCpAir")->text().toStdString(), "1.005");
  EXPECT_EQ(Box("txtCpWater")->text().toStdString(), "4.18");
  EXPECT_EQ(Box("txtCpOil")->text().toStdString(), "2.05");
}

TEST_F(OptionsDialog, OkWithoutChangesRewritesTheSameFiveValues) {
  Press("cmdOK");
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(Stored("IsPascals"), "True");
  EXPECT_EQ(Stored("DataPath"), "/data/matrices");
  EXPECT_EQ(Stored("CpOil"), "2.1");
  EXPECT_EQ(Stored("CpWater"), "4.2");
  EXPECT_EQ(Stored("CpAir"), "1");
}

TEST_F(OptionsDialog, CoefficientsAreStoredAsFalseAndReadBackSo) {
  Option("optCoefficients")->click();
  Press("cmdOK");
  EXPECT_EQ(Stored("IsPascals"), "False");
  ox::Options().IsPascals = true;
  ox::ReadSettings();
  EXPECT_FALSE(ox::Options().IsPascals);
}

TEST_F(OptionsDialog, CancelStoresNothing) {
  dialog.show();
  Box("txtCpWater")->setText("4.0");
  Option("optCoefficients")->click();
  Press("cmdCancel");
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_TRUE(ox::Options().IsPascals);
  EXPECT_EQ(Stored("CpWater"), "(none)");
  EXPECT_EQ(ox::Options().CpWater, 4.2);
}

TEST_F(OptionsDialog, FolderChooserAsksWithTheCurrentPathAndACancelChangesNothing) {
  dialog.findChild<QWidget*>("cmdBrowse")->setFocus();
  QTest::mouseClick(dialog.findChild<QWidget*>("cmdBrowse"), Qt::LeftButton);
  ASSERT_EQ(Fake().folderHeadings.size(), 1u);
  EXPECT_EQ(Fake().folderHeadings[0], "Current data path is /data/matrices");
  EXPECT_EQ(Box("txtDataPath")->text().toStdString(), "/data/matrices");

  Fake().folderAnswers.push_back("/home/u/cores");
  Press("cmdBrowse");
  EXPECT_EQ(Box("txtDataPath")->text().toStdString(), "/home/u/cores");
  EXPECT_EQ(ox::Options().DataPath, "/data/matrices");  // taken on OK only
}

TEST_F(OptionsDialog, ACapacityThatIsNoNumberIsRefusedAndTheDialogStaysOpen) {
  dialog.show();
  Box("txtCpOil")->setText("two");
  EXPECT_FALSE(dialog.findChild<oxui::NumericField*>("txtCpOil")->IsNumber());  // shown in red
  Option("optCoefficients")->click();
  Press("cmdOK");
  ASSERT_EQ(Fake().messages.size(), 1u);
  EXPECT_EQ(Fake().messages[0].text, "The oil specific heat capacity must be a number (kJ/kg.C).");
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(ox::Options().IsPascals);
  EXPECT_EQ(Stored("CpOil"), "(none)");
}

TEST_F(OptionsDialog, HelpButtonAndF1OpenTheOptionsTopic) {
  dialog.show();
  Press("cmdHelp");
  // F1 in a field reaches the dialog, whichever window the system thinks is active.
  QTest::keyClick(Box("txtCpAir"), Qt::Key_F1);
  EXPECT_EQ(Fake().helpTopics, (std::vector<int>{35, 35}));
}

// A capacity of 0 would divide every heat balance by zero: refused by name, as the
// command-line tool refuses it, and nothing is stored.
TEST_F(OptionsDialog, ACapacityNotGreaterThanZeroIsRefusedByName) {
  dialog.show();
  Box("txtCpWater")->setText("0");
  Press("cmdOK");
  ASSERT_EQ(Fake().messages.size(), 1u);
  EXPECT_EQ(Fake().messages[0].text, "The water specific heat capacity must be greater than 0 (kJ/kg.C).");
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(ox::Options().CpWater, 4.2);
  EXPECT_EQ(Stored("CpWater"), "(none)");
}

// The results shown were solved with the specific heat capacities of their time: OK with
// another capacity solves the current document again (as reopening it would), without
// marking it changed; Cancel and an OK that changes no capacity solve nothing.
class OptionsRecompute : public oxtest::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    path = SaveSmallSystem("small.csy");
    window->FileOpen(path);
    ShowRadiatorOutlet();
    Fake().Reset();
  }
  void ShowRadiatorOutlet() {
    ox::Selection().SetElementIndex(2);
    ox::Selection().SetChannelKey("TOutPrimary");
    window->NoteSelection();
    oxui::RefreshOutput(*window);
    window->ToggleViews(ox::kViewTable);
  }
  // The radiator's coolant outlet temperature at the lowest speed and the highest heat
  // (its inlet, the engine's outlet, is set by the air side alone).
  std::string Shown() { return window->Table().Text(2, 1).toStdString(); }
  void Close(const char* button, const char* cpWater = nullptr) {
    oxui::frmOptions dialog(window.get());
    dialog.LoadPage();
    dialog.show();
    if (cpWater) dialog.findChild<QLineEdit*>("txtCpWater")->setText(cpWater);
    dialog.findChild<QAbstractButton*>(button)->click();
  }
  std::string path;
};

TEST_F(OptionsRecompute, AnotherCapacitySolvesTheDocumentAgainCancelAndNoChangeDoNot) {
  const std::string before = Shown();
  const int renders = window->System().RenderCount();
  Close("cmdCancel", "2.1");
  Close("cmdOK");
  Close("cmdOK", "4.2");  // the same number
  EXPECT_EQ(window->System().RenderCount(), renders);
  EXPECT_EQ(Shown(), before);

  Close("cmdOK", "2.1");
  EXPECT_EQ(ox::Options().CpWater, 2.1);
  EXPECT_GT(window->System().RenderCount(), renders);
  const std::string after = Shown();
  EXPECT_NE(after, before);
  EXPECT_FALSE(window->IsModified());
  EXPECT_EQ(window->History().count(), 0);
  EXPECT_TRUE(Fake().messages.empty());
  window->FileOpen(path);
  ShowRadiatorOutlet();
  EXPECT_EQ(Shown(), after);
}

}  // namespace
