// The System Properties editor and the Add Element dialog on the offscreen platform: the
// pages and their conversions, the tree commands with their beeps, Apply / OK / Cancel on
// the editor's copy with the warning window, and the red numeric field.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <string>
#include <tuple>

#include "app/app_state.h"
#include "app/channel_selection.h"
#include "app/settings.h"
#include "model/ducted_heat_exchanger.h"
#include "model/intercooled_heat_exchanger.h"
#include "support/modal_watch.h"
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

// An element's field whose number is beyond what can be computed with warns by the
// label on screen, as the environment and circuit fields do; "no" applies nothing.
TEST_F(ElementProperties, AnElementInputThatIsNoFiniteNumberWarnsByItsLabel) {
  Open();
  editor->SelectNode(4);
  Type("txtWidth", "1e308");
  Type("txtHeight", "1e308");
  Button("cmdApply").click();
  EXPECT_EQ(answers.warnings, 1);
  EXPECT_NE(answers.report.find("Face area is not a number"), std::string::npos) << answers.report;
  EXPECT_EQ(ox::App().CurrentSystem.get(), original);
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
            "The changes could not be applied. The number of steps in the heat rejection range must not be greater "
            "than 1000.");
  EXPECT_EQ(Fake().messages[0].icon, ox::MsgIcon::Information);
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(ox::App().CurrentSystem.get(), original);
  // Leaving the page with it beeps and stays there.
  editor->SelectNode(2);
  EXPECT_EQ(Fake().beeps, 1);
  EXPECT_EQ(editor->SelectedNode(), 1);
  EXPECT_EQ(editor->PageIndex(), ox::kPageEnvironment);
}

// A change whose calculation fails as a whole (a grid the sweep refuses, applied anyway
// past the warning) or is stopped by the user is not applied: the dialog stays open with
// the change, and the main window keeps its document, results, views, history, caption
// and shown channel. Mended, the same change applies.
TEST_F(ElementProperties, AnApplyWhoseCalculationFailsOrIsStoppedChangesNothing) {
  struct Case {
    const char* what;
    const char* field;  // typed into on the environment page, or nullptr to remove the radiator
    const char* text;
    bool stop;
    std::vector<std::string> messages;
  } cases[] = {
      {"2000 speed steps", "txtVSteps", "2000", false,
       {"The system could not be calculated. The number of steps in the speed range must not be greater than "
        "1000."}},
      {"stopped", "txtTtrackC", "31", true, {}},
      {"radiator removed, stopped", nullptr, nullptr, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ox::Selection().SetElementIndex(2);
    ox::Selection().SetChannelKey("TOutAir");
    oxui::RefreshOutput(*window);
    window->NoteSelection();
    window->ToggleViews(ox::kViewTable);
    const std::string caption = Caption(), corner = window->Table().Text(0, 0).toStdString(),
                      value = window->Table().Text(2, 1).toStdString();
    const int columns = window->Table().columnCount();
    Open();
    answers.applyAnyway = true;
    if (c.field) {
      Type(c.field, c.text);
    } else {
      editor->SelectNode(4);
      Button("cmdRemove").click();
    }
    Fake().Reset();
    Fake().stopSweeps = c.stop;
    Button("cmdOk").click();
    EXPECT_EQ(Fake().Texts(), c.messages);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(ox::App().CurrentSystem.get(), original);
    EXPECT_EQ(window->History().count(), 0);
    EXPECT_EQ(Caption(), caption);
    EXPECT_TRUE(ox::ResultsAvailable());
    EXPECT_EQ(Visible(), "T");
    EXPECT_EQ(window->Table().columnCount(), columns);
    EXPECT_EQ(window->Table().Text(0, 0).toStdString(), corner);
    EXPECT_EQ(window->Table().Text(2, 1).toStdString(), value);
    EXPECT_EQ(ox::Selection().StoredElementIndex(), 2);
    EXPECT_EQ(ox::Selection().StoredChannelKey(), "TOutAir");

    // The change is still in the dialog and applies once the calculation can go through.
    Fake().stopSweeps = false;
    if (c.field && !c.stop) Type(c.field, "4");
    Button("cmdApply").click();
    EXPECT_EQ(window->History().count(), 1);
    EXPECT_NE(ox::App().CurrentSystem.get(), original);
    Button("cmdCancel").click();
    Menu("mnuEUndo")->trigger();
    window->History().clear();
    original = ox::App().CurrentSystem.get();
  }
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

// The bundled example's engine is named "Engine": its name and description are made in
// the editor; its heat rejection, its share of the circuit's, is shown but not edited.
TEST_F(ElementProperties, AnEngineBlocksNameAndDescriptionAreEditedItsHeatRejectionIsDerived) {
  Open();
  editor->SelectNode(3);
  EXPECT_EQ(editor->PageIndex(), ox::kPageHeatSource);
  EXPECT_TRUE(Text("txtNameHS").isEnabled());
  EXPECT_TRUE(Text("txtDescriptionHS").isEnabled());
  EXPECT_FALSE(Text("txtHSHeatRejection").isEnabled());
  EXPECT_FALSE(Field<QLabel>("labDerived").isHidden());
  EXPECT_EQ(Field<QLabel>("labDerived").text().toStdString(), "Properties derived from coolant circuit");
  Type("txtNameHS", "V8");
  Type("txtDescriptionHS", "Engine block and heads, water jacket");
  Type("txtHSHeatRejection", "1");
  Button("cmdOk").click();
  EXPECT_FALSE(editor->isVisible());
  ox::CElement& engine = CurrentWater().Item(1);
  EXPECT_EQ(engine.Name(), "V8");
  EXPECT_EQ(engine.Description(), "Engine block and heads, water jacket");
  EXPECT_EQ(dynamic_cast<ox::CHeatSource&>(engine).HeatRejection(), 75);  // the circuit's, not the 1 typed

  // Another heat source's page edits all three, the note hidden.
  Open();
  answers.addAnswer = [](oxui::frmAddElement& d) { d.HeatSourceOption().click(), d.OkButton().click(); };
  editor->SelectNode(2);
  Button("cmdAdd").click();
  EXPECT_TRUE(Text("txtHSHeatRejection").isEnabled());
  EXPECT_TRUE(Field<QLabel>("labDerived").isHidden());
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
  EXPECT_FALSE(Text("txtHSHeatRejection").isEnabled());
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
    oxtest::ModalWatch watch([&title, &modal](QWidget* w) {
      title = w->windowTitle();
      modal = w->isModal();
      w->findChild<QPushButton*>("cmdCancel")->click();
    });
    if (std::string(how) == "menu")
      Menu("mnuVSystemProperties")->trigger();
    else
      window->ToolButton("properties")->trigger();
    EXPECT_EQ(watch.Answered(), 1);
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

// What an engineer does: opens the race car, switches the options to coefficients in
// the Options window, opens System Properties, visits every page and presses OK, then
// saves under a new name. No value changed: the file holds the numbers the race car's
// own save holds, no undo step was added and the caption carries no mark.
TEST_F(ElementProperties, VisitingEveryPageInCoefficientsAndOkChangesNothingInTheFile) {
  ox::Options().DataPath = OX_SOURCE_DIR "/data";
  window->FileOpen(OX_SOURCE_DIR "/examples/race-car.csy");
  ASSERT_TRUE(ox::ResultsAvailable());
  ASSERT_TRUE(window->FileSave(dir.File("plain.csy")));
  const std::string plain = oxtest::ReadAll(dir.File("plain.csy"));
  {
    oxtest::ModalWatch watch([](QWidget* options) {
      options->findChild<QRadioButton*>("optCoefficients")->click();
      options->findChild<QPushButton*>("cmdOK")->click();
    });
    Menu("mnuTOptions")->trigger();
    ASSERT_EQ(watch.Answered(), 1);
  }
  ASSERT_FALSE(ox::Options().IsPascals);
  int pages = 0;
  {
    oxtest::ModalWatch watch([&pages](QWidget* modal) {
      auto* dialog = qobject_cast<oxui::frmElementProperties*>(modal);
      ASSERT_TRUE(dialog);
      auto* tree = dialog->findChild<QTreeWidget*>("tvwSystem");
      for (int node = 1; dialog->TreeNode(node); ++node) {
        tree->setCurrentItem(dialog->TreeNode(node));  // as a click does
        ++pages;
      }
      dialog->findChild<QPushButton*>("cmdOk")->click();
    });
    Menu("mnuVSystemProperties")->trigger();
    ASSERT_EQ(watch.Answered(), 1);
  }
  EXPECT_EQ(pages, 9);
  EXPECT_EQ(answers.warnings, 0);
  EXPECT_EQ(window->History().count(), 0);
  EXPECT_EQ(Caption().find(" *"), std::string::npos) << Caption();
  Fake().fileAnswers.push_back(dir.File("saved-as.csy"));
  Menu("mnuFSaveAs")->trigger();
  EXPECT_EQ(oxtest::ReadAll(dir.File("saved-as.csy")), plain);
  EXPECT_TRUE(Fake().messages.empty()) << Fake().messages.front().text;
}

// An Apply that changes nothing adds no step and no mark; OK after an Apply neither. A
// change applied is one step, and undoing and redoing it leave every view showing the
// results of the document brought back.
TEST_F(ElementProperties, AnApplyOrOkThatChangesNothingAddsNoStepAndUndoShowsResults) {
  window->History().setClean();
  Open();
  Button("cmdApply").click();
  EXPECT_EQ(window->History().count(), 0);
  EXPECT_EQ(ox::App().CurrentSystem.get(), original);
  editor->SelectNode(4);
  editor->SelectNode(2);
  Type("txtHR", "90");
  Button("cmdApply").click();
  EXPECT_EQ(window->History().count(), 1);
  EXPECT_NE(Caption().find(" *"), std::string::npos);
  Button("cmdOk").click();  // nothing changed since the Apply
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(window->History().count(), 1);
  window->ToggleViews(ox::kViewTable);

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Menu("mnuEUndo")->trigger();
    EXPECT_EQ(CurrentWater().HeatRejection, 75);
    EXPECT_TRUE(ox::ResultsAvailable());
    EXPECT_TRUE(Menu("mnuVTable")->isEnabled());
    EXPECT_EQ(window->Table().Text(2, 0).toStdString().rfind("75", 0), 0u);
    EXPECT_EQ(Caption().find(" *"), std::string::npos) << Caption();
    Menu("mnuERedo")->trigger();
    EXPECT_EQ(CurrentWater().HeatRejection, 90);
    EXPECT_TRUE(ox::ResultsAvailable());
    EXPECT_TRUE(Menu("mnuVTable")->isEnabled());
    EXPECT_EQ(window->Table().Text(2, 0).toStdString().rfind("90", 0), 0u);
  }
  EXPECT_TRUE(Fake().messages.empty()) << Fake().messages.front().text;
}

// After an Apply the page's texts are what the document holds: setting a field back to
// what it showed before the Apply is a change of its own.
TEST_F(ElementProperties, AFieldSetBackAfterAnApplyIsStoredAgain) {
  Open();
  editor->SelectNode(2);
  Type("txtHR", "90");
  Button("cmdApply").click();
  Type("txtHR", "75");
  Button("cmdApply").click();
  EXPECT_EQ(CurrentWater().HeatRejection, 75);
  EXPECT_EQ(window->History().count(), 2);
}

// The shown formats round; only what the user typed is stored, at the precision typed.
// An angle of 12.5 shows "13": untouched it stays 12.5; "13" typed over it is 13. With
// coefficients, changing only the width leaves the pascals as measured.
TEST_F(ElementProperties, OnlyTypedFieldsAreStoredAndAsTyped) {
  auto& radiator = dynamic_cast<ox::CDuctedHeatExchanger&>(CurrentWater().Item(2));
  radiator.SetAngle(12.5);
  ox::Options().IsPascals = false;
  Open();
  editor->SelectNode(4);
  EXPECT_EQ(Text("txtAngle").text().toStdString(), "13");
  Text("txtWidth").selectAll();
  QTest::keyClicks(&Text("txtWidth"), "612.5");
  editor->SelectNode(1);
  auto& edited = dynamic_cast<ox::CDuctedHeatExchanger&>(editor->EditSystem().Circuit("Water Circuit").Item(2));
  EXPECT_EQ(edited.MatrixWidth(), 0.6125);
  EXPECT_EQ(edited.Angle(), 12.5);
  EXPECT_EQ(edited.ModelPressureFront(), 700);
  EXPECT_EQ(edited.ModelPressureBack(), 100);
  EXPECT_EQ(edited.ModelPressureFrontBlanked(), 900);

  editor->SelectNode(4);
  Text("txtAngle").selectAll();
  QTest::keyClicks(&Text("txtAngle"), "13");  // what it showed, now typed
  Text("txtP3").selectAll();
  QTest::keyClicks(&Text("txtP3"), "0.25");
  editor->SelectNode(1);
  EXPECT_EQ(edited.Angle(), 13);
  EXPECT_EQ(edited.ModelPressureBack(), 0.25 * ox::DynamicPressureOf(20, 40));
  EXPECT_EQ(edited.ModelPressureFront(), 700);
}

// An intercooler whose fluid code is neither water nor oil leaves the options as the page
// before left them; passing through its page does not store what they show.
TEST_F(ElementProperties, AFluidTheOptionsOnlyHappenToShowIsNotStored) {
  for (int code : {ox::kCoolantWater, 7}) {
    auto cooler = std::make_unique<ox::CIntercooledHeatExchanger>();
    cooler->SetCoolantTypeSecondary(code);
    ox::App().CurrentSystem->AddHex("Oil Circuit", std::move(cooler));
  }
  Open();
  editor->SelectNode(6);  // the water intercooler
  EXPECT_TRUE(Field<QRadioButton>("optWater").isChecked());
  editor->SelectNode(7);  // code 7: the options stay on water
  editor->SelectNode(1);
  auto& odd = dynamic_cast<ox::CIntercooledHeatExchanger&>(editor->EditSystem().Circuit("Oil Circuit").Item(2));
  EXPECT_EQ(odd.CoolantTypeSecondary(), 7);
  editor->SelectNode(7);
  Field<QRadioButton>("optWater").click();  // picked: stored
  editor->SelectNode(1);
  EXPECT_EQ(odd.CoolantTypeSecondary(), ox::kCoolantWater);
}

// A file that is not in the data folder shows as "name (missing)" and is kept; an entry
// picked from the list is stored, " none" included, even when it was the one shown.
TEST_F(ElementProperties, AMissingMatrixFileIsShownAsSuchAndKeptUntilAnotherIsPicked) {
  oxtest::WriteRadiatorMatrix(dir.File("big-rad.vkq"));
  auto& radiator = dynamic_cast<ox::CDuctedHeatExchanger&>(CurrentWater().Item(2));
  radiator.SetModelVKQFilename("rad-old");
  Open();
  Fake().Reset();  // the copy's own report of the missing file
  editor->SelectNode(4);
  auto& car = Field<QComboBox>("cboM1CarVKQ");
  auto& model = Field<QComboBox>("cboM1ModelVKQ");
  EXPECT_EQ(car.currentText().toStdString(), "RAD");
  EXPECT_EQ(model.currentText().toStdString(), "rad-old (missing)");
  editor->SelectNode(1);
  auto& edited = dynamic_cast<ox::CDuctedHeatExchanger&>(editor->EditSystem().Circuit("Water Circuit").Item(2));
  EXPECT_EQ(edited.ModelVKQFilename(), "rad-old");
  // Another element's page lists no missing entry of this one.
  editor->SelectNode(4);
  EXPECT_EQ(car.count(), 3);  // " none", "big-rad", "RAD"
  EXPECT_EQ(model.count(), 4);
  EXPECT_EQ(model.itemText(3).toStdString(), "rad-old (missing)");

  model.setFocus();
  QTest::keyClick(&model, Qt::Key_Home);  // picks " none" as a user does
  EXPECT_EQ(model.currentText().toStdString(), " none");
  editor->SelectNode(1);
  EXPECT_EQ(edited.ModelVKQFilename(), " none");
  EXPECT_TRUE(Fake().messages.empty()) << Fake().messages.front().text;
}

}  // namespace

namespace {

// The fan of the radiator's duct: ticked, a curve pasted from a spreadsheet (decimal
// commas, a third column left out), a mode and a switch speed; moving to another node
// stores it, and the page shows it again. Unticked, the fan is gone.
TEST_F(ElementProperties, TheFanIsPastedTickedAndStored) {
  Open();
  editor->SelectNode(4);
  auto& box = Field<QCheckBox>("chkFan");
  EXPECT_FALSE(box.isChecked());
  box.setChecked(true);
  auto& grid = Field<QTableWidget>("grdFan");
  grid.setCurrentCell(0, 0);
  QApplication::clipboard()->setText("0\t250\t9\n1,5\t180\n3\t0\n");
  QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(grid.rowCount(), 3);
  Field<QComboBox>("cboFanMode").setCurrentIndex(ox::kFanBelowSpeed);
  Type("txtFanSwitchSpeed", "15");
  editor->SelectNode(1);
  auto& radiator = dynamic_cast<ox::CDuctedHeatExchanger&>(editor->EditSystem().Circuit("Water Circuit").Item(2));
  ASSERT_TRUE(radiator.Fan().has_value());
  EXPECT_EQ(radiator.Fan()->curve, (std::vector<ox::FanPoint>{{0, 250}, {1.5, 180}, {3, 0}}));
  EXPECT_EQ(radiator.Fan()->efficiency, 0.35);
  EXPECT_EQ(radiator.Fan()->mode, ox::kFanBelowSpeed);
  EXPECT_EQ(radiator.Fan()->switchSpeed, 15);
  std::string messages;
  EXPECT_TRUE(radiator.IsValid(messages)) << messages;

  editor->SelectNode(4);
  EXPECT_TRUE(Field<QCheckBox>("chkFan").isChecked());
  EXPECT_EQ(grid.item(1, 0)->text().toStdString(), "1.5");
  EXPECT_EQ(Text("txtFanSwitchSpeed").text().toStdString(), "15");
  Field<QCheckBox>("chkFan").setChecked(false);
  editor->SelectNode(1);
  EXPECT_FALSE(radiator.Fan().has_value());
}

}  // namespace

namespace {

// The small system with an oil circuit of its own: an engine block and an oil cooler of
// the radiator's size with a fan (nodes 6 and 7).
class DuctListTest : public ElementProperties {
 protected:
  void SetUp() override {
    ElementProperties::SetUp();
    ox::CCoolingSystem& doc = *ox::App().CurrentSystem;
    ox::CEngineCircuit& oil = doc.Circuit("Oil Circuit");
    oil.SetCoolantType(ox::kCoolantOil);
    oil.HeatRejection = 15;
    oil.MassFlowPrimary = 0.6;
    oil.AirSpeed = doc.Environment().AirSpeedMax;
    auto engine = std::make_unique<ox::CHeatSource>();
    engine->SetIsEngine(true);
    engine->SetName("Engine");
    doc.AddHex("Oil Circuit", std::move(engine));
    auto cooler = std::make_unique<ox::CDuctedHeatExchanger>();
    cooler->SetName("Oil Cooler");
    cooler->SetVKQFilenameCar("RAD");
    cooler->SetMatrixWidth(0.5);
    cooler->SetMatrixHeight(0.4);
    cooler->SetModelVKQFilename("RAD");
    cooler->SetModelAirSpeed(40);
    cooler->SetModelAirTemperature(20);
    cooler->SetModelPressureFrontBlanked(900);
    cooler->SetModelPressureFront(700);
    cooler->SetModelPressureBack(100);
    cooler->SetFan(ox::DuctFan{{{0, 200}, {2, 0}}, 0.4, ox::kFanAlwaysOn, 0});
    doc.AddHex("Oil Circuit", std::move(cooler));
    doc.Build();
  }
  ox::CDuctedHeatExchanger& EditedRadiator() {
    return *editor->EditSystem().Circuit("Water Circuit").Item(2).AsDucted();
  }
  QComboBox& List() { return Field<QComboBox>("cboInDuctOf"); }
  bool DuctFieldsEnabled() {
    const bool model = Text("txtVtun").isEnabled();
    EXPECT_EQ(Field<QComboBox>("cboM1ModelVKQ").isEnabled(), model);
    EXPECT_EQ(Field<QCheckBox>("chkFan").isEnabled(), model);
    return model;
  }
};

// The radiator put behind the oil cooler: the list holds its own duct and the cooler; the
// model data and the fan are disabled with a note of whose duct it is in, the radiator's
// own values still shown. Applied, it is one step, solved, and undone as one.
TEST_F(DuctListTest, ChoosingAFrontDisablesTheDuctFieldsAndStoresTheReference) {
  window->History().setClean();
  Open();
  editor->SelectNode(4);
  auto& list = List();
  ASSERT_EQ(list.count(), 2);
  EXPECT_EQ(list.itemText(0).toStdString(), "(own duct)");
  EXPECT_EQ(list.itemText(1).toStdString(), "Oil Cooler (Oil Circuit)");
  EXPECT_EQ(list.currentIndex(), 0);
  auto& note = Field<QLabel>("lblDuctOf");
  EXPECT_TRUE(note.isHidden());
  EXPECT_TRUE(DuctFieldsEnabled());

  list.setCurrentIndex(1);
  EXPECT_FALSE(note.isHidden());
  EXPECT_EQ(note.text().toStdString(), "Uses the duct of Oil Cooler: its model data and fan");
  EXPECT_FALSE(DuctFieldsEnabled());
  EXPECT_TRUE(Text("txtAngle").isEnabled());  // the car matrix is its own
  EXPECT_TRUE(Field<QComboBox>("cboM1CarVKQ").isEnabled());
  EXPECT_EQ(Text("txtVtun").text().toStdString(), "40");

  editor->SelectNode(7);  // the cooler's own page: its duct, its fan
  EXPECT_EQ(List().currentIndex(), 0);
  EXPECT_EQ(List().itemText(1).toStdString(), "Radiator (Water Circuit)");
  EXPECT_TRUE(DuctFieldsEnabled());
  EXPECT_TRUE(Field<QCheckBox>("chkFan").isChecked());
  EXPECT_EQ(EditedRadiator().InDuctOf(), "Oil Circuit:Duct 1");
  EXPECT_EQ(EditedRadiator().ModelAirSpeed(), 40);

  Button("cmdApply").click();
  EXPECT_EQ(answers.warnings, 0) << answers.report;
  EXPECT_EQ(window->History().count(), 1);
  auto& radiator = dynamic_cast<ox::CDuctedHeatExchanger&>(CurrentWater().Item(2));
  EXPECT_EQ(radiator.InDuctOf(), "Oil Circuit:Duct 1");
  EXPECT_TRUE(radiator.Stacked());
  EXPECT_TRUE(ox::ResultsAvailable());
  Menu("mnuEUndo")->trigger();
  EXPECT_EQ(dynamic_cast<ox::CDuctedHeatExchanger&>(CurrentWater().Item(2)).InDuctOf(), "");
  EXPECT_TRUE(Fake().messages.empty()) << Fake().messages.front().text;
}

// A radiator already in a duct, of the cooler or of an exchanger the file does not hold:
// its page shows that entry, and visiting every page and pressing OK writes the file's
// bytes again, with no step.
TEST_F(DuctListTest, AStoredReferenceIsShownAndKeptWhenNothingIsEdited) {
  auto& radiator = dynamic_cast<ox::CDuctedHeatExchanger&>(CurrentWater().Item(2));
  const struct {
    std::string ref, shown, note;
  } cases[] = {
      {"Oil Circuit:Duct 1", "Oil Cooler (Oil Circuit)", "Uses the duct of Oil Cooler: its model data and fan"},
      {"Oil Circuit:Gone", "Oil Circuit:Gone (missing)",
       "Uses the duct of Oil Circuit:Gone (missing): its model data and fan"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ref);
    radiator.SetInDuctOf(c.ref);
    ox::App().CurrentSystem->Build();
    window->History().clear();
    const std::string before = Written(*ox::App().CurrentSystem, "before.csy");
    Open();
    for (int node = 1; editor->TreeNode(node); ++node) {
      editor->SelectNode(node);
      if (node != 4) continue;
      EXPECT_EQ(List().currentText().toStdString(), c.shown);
      EXPECT_EQ(List().count(), 2 + (c.shown.find("(missing)") != std::string::npos));
      EXPECT_EQ(Field<QLabel>("lblDuctOf").text().toStdString(), c.note);
      EXPECT_FALSE(DuctFieldsEnabled());
    }
    Button("cmdOk").click();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(window->History().count(), 0);
    EXPECT_EQ(Written(*ox::App().CurrentSystem, "after.csy"), before);
    editor.reset();
  }
}

// A front whose matrix area differs from the radiator's: Apply names both in the
// validation report, and No applies nothing.
TEST_F(DuctListTest, UnequalAreasAreReportedByValidation) {
  Open();
  editor->SelectNode(7);
  Type("txtWidth", "600");
  editor->SelectNode(4);
  List().setCurrentIndex(1);
  Button("cmdApply").click();
  EXPECT_EQ(answers.warnings, 1);
  EXPECT_NE(answers.report.find("\"Radiator\" (Water Circuit) and \"Oil Cooler\" (Oil Circuit) share one duct, so "
                                "their matrix areas must be equal"),
            std::string::npos)
      << answers.report;
  EXPECT_EQ(dynamic_cast<ox::CDuctedHeatExchanger&>(CurrentWater().Item(2)).InDuctOf(), "");
}

}  // namespace
