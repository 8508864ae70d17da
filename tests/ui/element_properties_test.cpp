// The System Properties editor and the Add Element dialog on the offscreen platform: the
// pages and their conversions, the tree commands with their beeps, Apply / OK / Cancel on
// the editor's copy with the warning window, and the red numeric field.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <tuple>

#include "app/app_state.h"
#include "app/channel_selection.h"
#include "app/settings.h"
#include "model/intercooled_heat_exchanger.h"
#include "support/temp_dir.h"
#include "ui/frm_add_element.h"
#include "ui/frm_element_properties.h"
#include "ui/frm_warn.h"
#include "ui/numeric_field.h"
#include "ui/output.h"
#include "ui_fixtures.h"

namespace {

using oxtest::Fake;

// Stands in for the user at the warning window and the add element dialog for one test.
class Answers {
 public:
  Answers() {
    previousWarn_ = oxui::frmWarn::SetResponder([this](oxui::frmWarn& warn) {
      ++warnings;
      report = warn.Report().toPlainText().toStdString();
      (applyAnyway ? warn.YesButton() : warn.NoButton()).click();
    });
    previousAdd_ = oxui::frmAddElement::SetResponder([this](oxui::frmAddElement& dialog) {
      if (addAnswer) addAnswer(dialog);
    });
  }
  ~Answers() {
    oxui::frmWarn::SetResponder(previousWarn_);
    oxui::frmAddElement::SetResponder(previousAdd_);
  }
  bool applyAnyway = false;
  int warnings = 0;
  std::string report;
  std::function<void(oxui::frmAddElement&)> addAnswer;

 private:
  oxui::frmWarn::Responder previousWarn_;
  oxui::frmAddElement::Responder previousAdd_;
};

// The current document is the small system (nodes: 1 Environment, 2 Water Circuit,
// 3 Engine, 4 Radiator, 5 Oil Circuit), the editor open on it.
class ElementProperties : public oxtest::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    ox::App().CurrentSystem = oxtest::SmallSystem();
    ox::Selection().ResetSelection(*ox::App().CurrentSystem);
    oxui::RefreshOutput(*window);
    original = ox::App().CurrentSystem.get();
    Fake().Reset();
  }
  void TearDown() override {
    editor.reset();
    MainWindowTest::TearDown();
  }
  oxui::frmElementProperties& Open() {
    editor = std::make_unique<oxui::frmElementProperties>(*window);
    editor->Load();
    editor->show();
    return *editor;
  }
  template <typename T>
  T& Field(const char* name) {
    T* field = editor->findChild<T*>(name);
    EXPECT_TRUE(field) << name;
    return *field;
  }
  QLineEdit& Text(const char* name) { return Field<QLineEdit>(name); }
  void Type(const char* name, const QString& text) { Text(name).setText(text); }
  QPushButton& Button(const char* name) { return Field<QPushButton>(name); }
  std::string Tree() const {
    std::string s;
    for (int i = 1; editor->TreeNode(i); ++i) {
      if (i > 1) s += ",";
      if (editor->TreeNode(i)->parent()) s += "  ";
      s += editor->TreeNode(i)->text(0).toStdString();
    }
    return s;
  }
  std::string Written(const ox::CCoolingSystem& doc, const std::string& name) {
    const std::string path = dir.File(name);
    ox::CCoolingSystem& writable = const_cast<ox::CCoolingSystem&>(doc);
    writable.WriteData(path);
    return oxtest::ReadAll(path);
  }
  ox::CEngineCircuit& CurrentWater() { return ox::App().CurrentSystem->Circuit("Water Circuit"); }

  Answers answers;
  std::unique_ptr<oxui::frmElementProperties> editor;
  const ox::CCoolingSystem* original = nullptr;
};

TEST_F(ElementProperties, OpensOnTheEnvironmentOfACopy) {
  Open();
  EXPECT_EQ(editor->windowTitle().toStdString(), "System Properties");
  EXPECT_NE(&editor->EditSystem(), ox::App().CurrentSystem.get());
  EXPECT_EQ(Tree(), "Environment,Water Circuit,  Engine,  Radiator,Oil Circuit");
  EXPECT_EQ(editor->SelectedNode(), 1);
  EXPECT_EQ(editor->PageIndex(), ox::kPageEnvironment);
  auto& tabs = Field<QTabWidget>("tabSystem");
  EXPECT_EQ(tabs.currentIndex(), 0);
  EXPECT_EQ(tabs.tabText(2).toStdString(), "Ducted Heat Exchanger");
  for (int i = 1; i < 5; ++i) EXPECT_FALSE(tabs.isTabEnabled(i)) << i;
  for (const char* b : {"cmdAdd", "cmdRemove", "cmdMoveUp", "cmdMoveDown"}) EXPECT_FALSE(Button(b).isEnabled()) << b;
  EXPECT_TRUE(Button("cmdApply").isDefault());
  EXPECT_EQ(Text("txtNameEnvironment").text().toStdString(), "Environment");
  EXPECT_EQ(Text("txtVCar").text().toStdString(), "45");
  EXPECT_EQ(Text("txtVSteps").text().toStdString(), "3");
  EXPECT_EQ(Text("txtHMinPC").text().toStdString(), "60");
  // The matrix lists: " none", then the data folder's files without extension.
  auto& car = Field<QComboBox>("cboM1CarVKQ");
  ASSERT_EQ(car.count(), 2);
  EXPECT_EQ(car.itemText(0).toStdString(), " none");
  EXPECT_EQ(car.itemText(1).toStdString(), "RAD");
  EXPECT_TRUE(Fake().messages.empty());
  EXPECT_EQ(Fake().beeps, 0);
}

TEST_F(ElementProperties, PagesFollowTheSelectedNodeAndEnableTheirButtons) {
  Open();
  struct Case {
    int node;
    int page;
    bool add, others;
  };
  for (const Case& c : {Case{2, ox::kPageCircuit, true, false}, Case{4, ox::kPageDucted, true, true},
                        Case{3, ox::kPageHeatSource, true, true}, Case{5, ox::kPageCircuit, true, false},
                        Case{1, ox::kPageEnvironment, false, false}}) {
    SCOPED_TRACE(c.node);
    editor->TreeNode(c.node)->treeWidget()->setCurrentItem(editor->TreeNode(c.node));  // as a click does
    EXPECT_EQ(editor->SelectedNode(), c.node);
    EXPECT_EQ(editor->PageIndex(), c.page);
    EXPECT_EQ(Field<QTabWidget>("tabSystem").currentIndex(), c.page);
    EXPECT_EQ(Button("cmdAdd").isEnabled(), c.add);
    EXPECT_EQ(Button("cmdRemove").isEnabled(), c.others);
    EXPECT_EQ(Button("cmdMoveDown").isEnabled(), c.others);
  }
  editor->SelectNode(2);
  EXPECT_EQ(Text("txtMassflowW").text().toStdString(), "2");
  EXPECT_EQ(Text("txtHR").text().toStdString(), "75");
}

TEST_F(ElementProperties, CancelAfterEditsAddsAndRemovalsLeavesTheDocumentUntouched) {
  const std::string before = Written(*ox::App().CurrentSystem, "before.csy");
  Open();
  editor->SelectNode(2);
  Type("txtMassflowW", "9");
  Type("txtNameCircuit", "Renamed");
  editor->SelectNode(4);
  Type("txtWidth", "800");
  answers.addAnswer = [](oxui::frmAddElement& d) { d.IntercooledOption().click(), d.OkButton().click(); };
  editor->cmdAdd_Click();
  editor->SelectNode(3);
  editor->cmdRemove_Click();
  EXPECT_EQ(Tree(), "Environment,Renamed,  Radiator,  Intercooler 1,Oil Circuit");
  Button("cmdCancel").click();
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(ox::App().CurrentSystem.get(), original);
  EXPECT_EQ(Written(*ox::App().CurrentSystem, "after.csy"), before);
  EXPECT_EQ(ox::Settings().Read(ox::kAppName, "ElementProperties", "Left", "unset"), "unset");
}

TEST_F(ElementProperties, LettersAsCoolantFlowWarnAndNoAppliesNothing) {
  Open();
  editor->SelectNode(2);
  Type("txtMassflowW", "two");
  EXPECT_EQ(Field<oxui::NumericField>("txtMassflowW").IsNumber(), false);
  Button("cmdOk").click();
  EXPECT_EQ(answers.warnings, 1);
  EXPECT_NE(answers.report.find("Coolant flow rate is 0 kg/s"), std::string::npos) << answers.report;
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(ox::App().CurrentSystem.get(), original);
  EXPECT_EQ(CurrentWater().MassFlowPrimary, 2.0);
  EXPECT_EQ(editor->EditSystem().Circuit("Water Circuit").MassFlowPrimary, 0);  // stored as 0
  EXPECT_EQ(ox::Settings().Read(ox::kAppName, "ElementProperties", "Left", "unset"), "unset");

  // Yes applies the invalid system anyway.
  answers.applyAnyway = true;
  Button("cmdOk").click();
  EXPECT_EQ(answers.warnings, 2);
  EXPECT_FALSE(editor->isVisible());
  EXPECT_NE(ox::App().CurrentSystem.get(), original);
  EXPECT_EQ(CurrentWater().MassFlowPrimary, 0);
  EXPECT_NE(ox::Settings().Read(ox::kAppName, "ElementProperties", "Left", "unset"), "unset");
}

TEST_F(ElementProperties, ApplyHandsACopyToTheMainWindowAndKeepsEditing) {
  Open();
  editor->SelectNode(2);
  Type("txtHR", "90");
  Button("cmdApply").click();
  EXPECT_EQ(answers.warnings, 0);
  EXPECT_TRUE(editor->isVisible());
  ASSERT_NE(ox::App().CurrentSystem.get(), original);
  EXPECT_EQ(CurrentWater().HeatRejection, 90);
  EXPECT_NE(&editor->EditSystem(), ox::App().CurrentSystem.get());
  EXPECT_TRUE(ox::ResultsAvailable());
  EXPECT_TRUE(Fake().messages.empty());
  // The table shows the new maximum heat rejection in its top row.
  EXPECT_EQ(window->Table().Text(2, 0).toStdString().rfind("90", 0), 0u);
  const std::string left = ox::Settings().Read(ox::kAppName, "ElementProperties", "Left", "unset");
  EXPECT_NE(left, "unset");

  // Edits after an apply reach the document only with the next apply.
  Type("txtHR", "95");
  editor->SelectNode(1);
  EXPECT_EQ(CurrentWater().HeatRejection, 90);
  Button("cmdCancel").click();
  EXPECT_EQ(CurrentWater().HeatRejection, 90);
}

// The ranges chosen for the channels of every element (contour limits and steps) come
// through the editor and an apply unchanged, the engine block's as well as the
// radiator's, and the document's channels are its own, not shared with the editor's copy.
TEST_F(ElementProperties, ApplyKeepsTheChannelRangesOfEveryElement) {
  auto setRange = [](ox::CElement& element, double min, double max, double step) {
    ox::CChannel& channel = element.Channels()->Item(1);
    channel.Min = min;
    channel.Max = max;
    channel.ContourStep = step;
  };
  setRange(CurrentWater().Item(1), 60, 140, 5);
  setRange(CurrentWater().Item(2), 10, 90, 4);
  Open();
  editor->SelectNode(2);
  Type("txtHR", "90");
  Button("cmdApply").click();
  ASSERT_NE(ox::App().CurrentSystem.get(), original);
  for (const auto& [position, min, max, step] : {std::tuple{1, 60.0, 140.0, 5.0}, std::tuple{2, 10.0, 90.0, 4.0}}) {
    SCOPED_TRACE(position);
    const ox::CChannel& channel = CurrentWater().Item(position).Channels()->Item(1);
    EXPECT_EQ(channel.Min, min);
    EXPECT_EQ(channel.Max, max);
    EXPECT_EQ(channel.ContourStep, step);
    EXPECT_NE(CurrentWater().Item(position).Channels(),
              editor->EditSystem().Circuit("Water Circuit").Item(position).Channels());
  }
}

TEST_F(ElementProperties, AFailingApplyReportsAndKeepsTheDialogOpen) {
  Open();
  Type("txtHSteps", "40000");  // beyond any grid: the store fails
  Button("cmdOk").click();
  ASSERT_EQ(Fake().messages.size(), 1u);
  EXPECT_EQ(Fake().messages[0].text,
            "There was an error while trying to calculate the system. Check your data and try again.");
  EXPECT_EQ(Fake().messages[0].icon, ox::MsgIcon::Information);
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(ox::App().CurrentSystem.get(), original);
  // Leaving the page with it beeps and stays there.
  editor->SelectNode(2);
  EXPECT_EQ(Fake().beeps, 1);
  EXPECT_EQ(editor->SelectedNode(), 1);
  EXPECT_EQ(editor->PageIndex(), ox::kPageEnvironment);
}

TEST_F(ElementProperties, MillimetresShowTheFaceAreaAndStoreMetres) {
  Open();
  editor->SelectNode(4);
  EXPECT_EQ(Text("txtWidth").text().toStdString(), "500");
  EXPECT_EQ(Text("txtHeight").text().toStdString(), "400");
  Type("txtWidth", "612");
  Type("txtHeight", "388");
  EXPECT_EQ(Field<QLabel>("labFaceArea").text().toStdString(), "0.2375");
  Type("txtWidth", "500");
  Type("txtHeight", "400");
  EXPECT_EQ(Field<QLabel>("labFaceArea").text().toStdString(), "0.2000");
  Type("txtAngle", "12.4");
  editor->SelectNode(1);
  auto& radiator = dynamic_cast<ox::CDuctedHeatExchanger&>(editor->EditSystem().Circuit("Water Circuit").Item(2));
  EXPECT_DOUBLE_EQ(radiator.MatrixWidth(), 0.5);
  EXPECT_DOUBLE_EQ(radiator.MatrixHeight(), 0.4);
  EXPECT_DOUBLE_EQ(radiator.Angle(), 12.4);
  editor->SelectNode(4);
  EXPECT_EQ(Text("txtAngle").text().toStdString(), "12");
  EXPECT_EQ(Text("txtP2").text().toStdString(), "700.0");
  for (QLabel* unit : editor->findChildren<QLabel*>("labPressure")) EXPECT_EQ(unit->text().toStdString(), "Pa");
}

TEST_F(ElementProperties, CoefficientModeWithoutTunnelVelocityShowsZeroAndKeepsThePressures) {
  ox::Options().IsPascals = false;
  auto& radiator = dynamic_cast<ox::CDuctedHeatExchanger&>(CurrentWater().Item(2));
  radiator.SetModelAirSpeed(0);
  Open();
  editor->SelectNode(4);
  for (QLabel* unit : editor->findChildren<QLabel*>("labPressure")) EXPECT_EQ(unit->text().toStdString(), "Cp");
  for (const char* name : {"txtP2", "txtP3", "txtP1b"}) EXPECT_EQ(Text(name).text().toStdString(), "0") << name;
  Type("txtP2", "1.5");
  editor->SelectNode(1);
  auto& edited = dynamic_cast<ox::CDuctedHeatExchanger&>(editor->EditSystem().Circuit("Water Circuit").Item(2));
  EXPECT_EQ(edited.ModelPressureFront(), 700);
  EXPECT_EQ(edited.ModelPressureBack(), 100);
  EXPECT_EQ(edited.ModelPressureFrontBlanked(), 900);

  // With a tunnel velocity typed the coefficients become pascals through it.
  editor->SelectNode(4);
  Type("txtVtun", "40");
  Type("txtTtunC", "15");
  Type("txtP2", "2");
  editor->SelectNode(1);
  EXPECT_NEAR(edited.ModelPressureFront(), 2 * 0.5 * 1.225 * 1600, 1e-3);
  editor->SelectNode(4);
  EXPECT_EQ(Text("txtP2").text().toStdString(), "2.000");
}

TEST_F(ElementProperties, TheEngineBlockPageIsDisabledAndStoresNothing) {
  Open();
  editor->SelectNode(3);
  EXPECT_EQ(editor->PageIndex(), ox::kPageHeatSource);
  EXPECT_EQ(Text("txtDescriptionHS").text().toStdString(), "Properties derived from coolant circuit");
  for (const char* name : {"txtNameHS", "txtDescriptionHS", "txtHSHeatRejection"})
    EXPECT_FALSE(Text(name).isEnabled()) << name;
  Type("txtNameHS", "Changed");
  editor->SelectNode(1);
  EXPECT_EQ(editor->EditSystem().Circuit("Water Circuit").Item(1).Name(), "Engine");
  EXPECT_EQ(editor->EditSystem().Circuit("Water Circuit").Item(1).Description(), "");
}

TEST_F(ElementProperties, AddWhileAnElementIsSelectedAddsAtTheEndOfItsCircuitAndSelectsIt) {
  Open();
  editor->SelectNode(3);
  answers.addAnswer = [](oxui::frmAddElement& d) { d.DuctedOption().click(), d.OkButton().click(); };
  Button("cmdAdd").click();
  EXPECT_EQ(Tree(), "Environment,Water Circuit,  Engine,  Radiator,  Duct 2,Oil Circuit");
  EXPECT_EQ(editor->SelectedNode(), 5);
  EXPECT_EQ(editor->PageIndex(), ox::kPageDucted);
  EXPECT_EQ(Text("txtNameDHE").text().toStdString(), "Duct 2");
  EXPECT_EQ(Field<QComboBox>("cboM1CarVKQ").currentText().toStdString(), " none");
  // Added to the oil circuit from its node; a new element has no file and says nothing.
  editor->SelectNode(6);
  answers.addAnswer = [](oxui::frmAddElement& d) { d.IntercooledOption().click(), d.OkButton().click(); };
  Button("cmdAdd").click();
  EXPECT_EQ(Tree(), "Environment,Water Circuit,  Engine,  Radiator,  Duct 2,Oil Circuit,  Intercooler 1");
  EXPECT_EQ(editor->SelectedNode(), 7);
  EXPECT_EQ(editor->PageIndex(), ox::kPageIntercooled);
  EXPECT_TRUE(Field<QRadioButton>("optOil").isChecked());
  EXPECT_TRUE(Fake().messages.empty());
  EXPECT_EQ(Fake().beeps, 0);
}

TEST_F(ElementProperties, AddElementDialogEnterAddsAHeatSourceEscapeNothing) {
  Open();
  editor->SelectNode(2);
  QString title;
  answers.addAnswer = [&title](oxui::frmAddElement& d) {
    title = d.windowTitle();
    EXPECT_TRUE(d.HeatSourceOption().isChecked());
    QTest::keyClick(&d, Qt::Key_Return);
  };
  Button("cmdAdd").click();
  EXPECT_EQ(title.toStdString(), "Add Element");
  EXPECT_EQ(Tree(), "Environment,Water Circuit,  Engine,  Radiator,  Heat Source 1,Oil Circuit");
  EXPECT_TRUE(Text("txtNameHS").isEnabled());

  answers.addAnswer = [](oxui::frmAddElement& d) {
    d.EngineBlockOption().click();
    QTest::keyClick(&d, Qt::Key_Escape);
  };
  Button("cmdAdd").click();
  answers.addAnswer = [](oxui::frmAddElement& d) { d.close(); };
  Button("cmdAdd").click();
  EXPECT_EQ(Tree(), "Environment,Water Circuit,  Engine,  Radiator,  Heat Source 1,Oil Circuit");

  answers.addAnswer = [](oxui::frmAddElement& d) { d.EngineBlockOption().click(), d.OkButton().click(); };
  Button("cmdAdd").click();
  EXPECT_EQ(Tree(), "Environment,Water Circuit,  Engine,  Radiator,  Heat Source 1,  Engine Block 2,Oil Circuit");
  EXPECT_FALSE(Text("txtNameHS").isEnabled());
  EXPECT_EQ(Fake().beeps, 0);
}

TEST_F(ElementProperties, RemoveAndMoveSelectWhereTheElementWentAndBeepWhenTheyCannot) {
  Open();
  editor->SelectNode(3);
  Button("cmdMoveUp").click();  // the first element
  EXPECT_EQ(Fake().beeps, 1);
  EXPECT_EQ(Tree(), "Environment,Water Circuit,  Engine,  Radiator,Oil Circuit");
  EXPECT_EQ(editor->SelectedNode(), 3);
  editor->SelectNode(4);
  Button("cmdMoveDown").click();  // the last
  EXPECT_EQ(Fake().beeps, 2);

  // A renamed circuit is still found by its key.
  editor->SelectNode(2);
  Type("txtNameCircuit", "Coolant");
  editor->SelectNode(4);
  EXPECT_EQ(Tree(), "Environment,Coolant,  Engine,  Radiator,Oil Circuit");
  Button("cmdMoveUp").click();
  EXPECT_EQ(Fake().beeps, 2);
  EXPECT_EQ(Tree(), "Environment,Coolant,  Radiator,  Engine,Oil Circuit");
  EXPECT_EQ(editor->SelectedNode(), 3);
  EXPECT_EQ(editor->PageIndex(), ox::kPageDucted);

  // Remove the first element: the circuit's node is selected and its page shown.
  Button("cmdRemove").click();
  EXPECT_EQ(Tree(), "Environment,Coolant,  Engine,Oil Circuit");
  EXPECT_EQ(editor->SelectedNode(), 2);
  EXPECT_EQ(editor->PageIndex(), ox::kPageCircuit);
  EXPECT_EQ(Text("txtNameCircuit").text().toStdString(), "Coolant");
  Button("cmdRemove").setEnabled(true);
  Button("cmdRemove").click();  // a circuit cannot be removed
  EXPECT_EQ(Fake().beeps, 3);
  EXPECT_EQ(Tree(), "Environment,Coolant,  Engine,Oil Circuit");
  EXPECT_TRUE(Fake().messages.empty());
}

TEST_F(ElementProperties, ANoneMatrixGivesNoMessageOnlyTheValidationReport) {
  Open();
  editor->SelectNode(4);
  Field<QComboBox>("cboM1CarVKQ").setCurrentIndex(0);
  editor->SelectNode(1);
  Button("cmdApply").click();
  EXPECT_TRUE(Fake().messages.empty()) << Fake().messages.front().text;
  EXPECT_EQ(answers.warnings, 1);
  EXPECT_NE(answers.report.find("No car pressure drop file is selected"), std::string::npos) << answers.report;
  EXPECT_EQ(ox::App().CurrentSystem.get(), original);
  auto& radiator = dynamic_cast<ox::CDuctedHeatExchanger&>(editor->EditSystem().Circuit("Water Circuit").Item(2));
  EXPECT_EQ(radiator.VKQFilenameCar(), " none");
  EXPECT_TRUE(radiator.HeatTransferTable().Empty());
}

TEST_F(ElementProperties, StructuralChangesPointTheShownChannelAtTheFirstElement) {
  ox::Selection().SetElementIndex(2);
  Open();
  editor->SelectNode(3);
  Button("cmdRemove").click();
  answers.applyAnyway = true;  // a radiator without a heat source need not validate
  Button("cmdApply").click();
  EXPECT_EQ(ox::Selection().StoredElementIndex(), 1);
  EXPECT_TRUE(Fake().messages.empty()) << Fake().messages.front().text;
}

TEST_F(ElementProperties, F4AndTheToolbarButtonOpenTheModalEditor) {
  for (const char* how : {"menu", "toolbar"}) {
    SCOPED_TRACE(how);
    QString title;
    bool modal = false;
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, &title, &modal] {
      if (QWidget* w = QApplication::activeModalWidget()) {
        poll->stop();
        poll->deleteLater();
        title = w->windowTitle();
        modal = w->isModal();
        QTest::keyClick(w, Qt::Key_Escape);
      }
    });
    poll->start(20);
    if (std::string(how) == "menu")
      Menu("mnuVSystemProperties")->trigger();
    else
      window->ToolButton("properties")->trigger();
    EXPECT_EQ(title.toStdString(), "System Properties");
    EXPECT_TRUE(modal);
    EXPECT_EQ(ox::App().CurrentSystem.get(), original);
  }
}

TEST_F(ElementProperties, TheDialogReopensWhereItWasWhenChangesWereLastApplied) {
  Open();
  // A place other than the centre, on the screen whatever its size.
  editor->move(editor->screen()->availableGeometry().topLeft() + QPoint(3, 17));
  const QPoint applied = editor->pos();
  Button("cmdApply").click();
  editor->move(applied + QPoint(50, 50));
  Button("cmdCancel").click();
  Open();
  EXPECT_EQ(editor->pos(), applied);
}

// What a new user does: File > New, then the whole minimal example typed into the editor.
// The result is the bundled example's, to the last digit of every grid value.
TEST_F(ElementProperties, ANewUserBuildsTheMinimalExampleFromFileNew) {
  ox::Options().DataPath = OX_SOURCE_DIR "/data";
  Menu("mnuFNew")->trigger();
  EXPECT_FALSE(ox::ResultsAvailable());
  Open();
  Type("txtTtrackC", "25");
  Type("txtVCar", "45");
  Type("txtVMinPC", "50");
  Type("txtVSteps", "3");
  Type("txtHMinPC", "60");
  Type("txtHSteps", "2");
  editor->SelectNode(2);
  Type("txtHR", "75");
  Type("txtMassflowW", "2");
  answers.addAnswer = [](oxui::frmAddElement& d) { d.EngineBlockOption().click(), d.OkButton().click(); };
  Button("cmdAdd").click();
  answers.addAnswer = [](oxui::frmAddElement& d) { d.DuctedOption().click(), d.OkButton().click(); };
  Button("cmdAdd").click();
  ASSERT_EQ(editor->PageIndex(), ox::kPageDucted);
  Type("txtNameDHE", "Radiator");
  Type("txtWidth", "500");
  Type("txtHeight", "400");
  Field<QComboBox>("cboM1CarVKQ").setCurrentText("water-radiator");
  Field<QComboBox>("cboM1ModelVKQ").setCurrentText("tunnel-model");
  Type("txtVtun", "40");
  Type("txtTtunC", "20");
  Type("txtP2", "700");
  Type("txtP3", "100");
  Type("txtP1b", "900");
  Button("cmdOk").click();
  EXPECT_EQ(answers.warnings, 0) << answers.report;
  EXPECT_FALSE(editor->isVisible());
  EXPECT_TRUE(Fake().messages.empty()) << Fake().messages.front().text;
  EXPECT_EQ(Fake().beeps, 0);
  EXPECT_TRUE(ox::ResultsAvailable());
  EXPECT_TRUE(Menu("mnuVRange")->isEnabled());

  auto example = ox::CCoolingSystem::MakeDefault();
  example->ReadData(OX_SOURCE_DIR "/examples/minimal.csy");
  example->Refresh();
  EXPECT_TRUE(ox::App().CurrentSystem->RangeData() == example->RangeData());
}

// Not a check: prints how long an Apply of the race car takes from the editor (copy,
// validation, sweep and redraw of the current view), at its own grid and at 50 x 50.
TEST(ElementPropertiesSpeed, PrintsTheApplyTimesOfTheRaceCar) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "times of a sanitized build say nothing";
#endif
  oxtest::TempDir scratch;
  auto race = ox::CCoolingSystem::MakeDefault();
  race->ReadData(OX_SOURCE_DIR "/examples/race-car.csy");
  oxui::frmMain main;
  main.Load();
  ox::Options().DataPath = OX_SOURCE_DIR "/data";
  main.About().Unload();
  main.resize(1000, 680);
  main.show();
  for (int grid : {0, 50}) {
    if (grid > 0) {
      race->Environment().RangeSpeedSteps = static_cast<int16_t>(grid);
      race->Environment().RangeHeatSteps = static_cast<int16_t>(grid);
    }
    for (int view : {ox::kViewSystem, ox::kViewRange, ox::kViewTable}) {
      ox::App().CurrentSystem = race->Clone();
      ox::Selection().ResetSelection(*ox::App().CurrentSystem);
      oxui::RefreshOutput(main);
      main.ToggleViews(view);
      oxui::frmElementProperties editor(main);
      editor.Load();
      Answers answers;
      answers.applyAnyway = true;
      double best = 1e9;
      for (int run = 0; run < 2; ++run) {
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(editor.Apply());
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
      }
      std::printf("[ apply    ] race car, %d x %d steps, view %d: %.1f ms\n",
                  ox::App().CurrentSystem->Environment().RangeSpeedSteps,
                  ox::App().CurrentSystem->Environment().RangeHeatSteps, view, best);
      EXPECT_TRUE(Fake().messages.empty()) << Fake().messages.front().text;
    }
  }
  main.close();
}

}  // namespace
