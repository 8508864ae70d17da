#pragma once
// frmElementProperties: "System Properties", the editor of every input of the cooling
// system. It works on a copy of the current document: the tree shows the copy's items
// and elements, one of five pages the selected one's properties; elements are added,
// removed and moved in the copy. Apply (or OK) validates the copy, asks through the
// warning window when it is invalid, and hands a copy of it to the main window as one
// applied change; Cancel drops what was not applied. The page rules live in
// app/element_properties.h; this class moves text between them and its widgets.
#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "app/element_properties.h"
#include "model/cooling_system.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace oxui {

class frmMain;
class MatrixGrid;
class NumericField;

inline constexpr const char* kElementPropertiesSection = "ElementProperties";
inline constexpr const char* kApplyStepName = "System Properties";

class frmElementProperties : public QDialog {
  Q_OBJECT

 public:
  explicit frmElementProperties(frmMain& main, QWidget* parent = nullptr);
  ~frmElementProperties() override;

  // Opens the editor on a copy of the current document: its place, the matrix file
  // lists, the tree with the environment selected and its page. A failure beeps and
  // leaves the dialog as far as it got.
  void Load();
  // The main window's command: Load, then the modal dialog until it unloads.
  static void Open(frmMain& main);

  // The buttons' work, callable as the buttons are pressed.
  void cmdAdd_Click();
  void cmdRemove_Click();
  void cmdMoveUp_Click();
  void cmdMoveDown_Click();
  void cmdApply_Click();
  void cmdOk_Click();
  void cmdCancel_Click();
  // Stores the page and makes the copy current (see the class comment); true when the
  // changes were applied.
  bool Apply();

  // Selects a tree node (1-based, in tree order) as a click on it does.
  void SelectNode(int index);
  int SelectedNode() const { return selectedNode_; }
  int PageIndex() const { return pageIndex_; }
  ox::CCoolingSystem& EditSystem() { return *editSystem_; }
  const ox::EditTarget& EditObject() const { return editObject_; }
  QTreeWidgetItem* TreeNode(int index) const;

 private:
  void BuildWindow();
  QWidget* BuildEnvironmentPage();
  QWidget* BuildCircuitPage();
  QWidget* BuildDuctedPage();
  QWidget* BuildIntercooledPage();
  QWidget* BuildHeatSourcePage();
  void FillMatrixLists();
  void BuildTree();
  void RefreshTreeNames();
  void SetEditObject(int index);
  void ShowPage();
  // Writes the fields the user changed into EditObject and builds the copy; raises what
  // a setter or the build raises. Answers whether a stored value differs from before.
  bool StorePage();
  void TreeSelectionChanged();
  void SelectTreeItem(int index);
  void ShowFaceArea(QLineEdit* width, QLineEdit* height, QLabel* area);
  // Lists the data folder's files in `box`, with an entry for a file it does not hold,
  // and selects `text`.
  void ShowEntry(QComboBox* box, const std::string& text);
  // The text of `field` for storing; a field typed into whose text came back to what
  // loading showed is marked in `loadedText` so that it is stored as typed.
  std::string Typed(const QLineEdit* field, std::string& loadedText) const;
  std::string Chosen(const QComboBox* box, std::string& loadedText) const;
  int CheckedCoolant() const;  // 1 water, 2 oil, 0 neither option
  QWidget* BuildFanFrame(QWidget* page);
  void ShowFan(const ox::DuctedPage& page);
  void ReadFan(ox::DuctedPage& page) const;
  void PasteFanCurve(int row, int col);
  // Lists the ducted exchangers whose duct the one shown can sit in and selects `ref`.
  void ShowDuctChoices(const ox::CDuctedHeatExchanger& dhe, const std::string& ref);
  // The duct chosen: another's leaves the model data and the fan to that exchanger.
  void ShowDuctOf();

  frmMain& main_;
  std::unique_ptr<ox::CCoolingSystem> editSystem_;
  ox::SystemOutline outline_;
  ox::EditTarget editObject_;
  int selectedNode_ = 0;
  int pageIndex_ = ox::kNoPage;
  bool structureChanged_ = false;  // elements added, removed or moved since the last apply
  bool selecting_ = false;         // the tree's selection is being set by the code
  bool pendingChange_ = false;     // a stored value differs from the document last applied
  std::vector<std::string> matrixEntries_;
  // Each page as it was loaded: a field is stored only when the user changed it.
  ox::EnvironmentPage loadedEnvironment_;
  ox::CircuitPage loadedCircuit_;
  ox::DuctedPage loadedDucted_;
  ox::IntercooledPage loadedIntercooled_;
  ox::HeatSourcePage loadedHeatSource_;
  std::vector<QComboBox*> chosen_;  // file boxes the user picked an entry in since loading
  bool coolantPicked_ = false;      // an intercooling fluid option clicked since loading

  QTreeWidget* tvwSystem_ = nullptr;
  std::vector<QTreeWidgetItem*> treeNodes_;  // node i at [i - 1]
  QTabWidget* tabSystem_ = nullptr;
  QPushButton *cmdAdd_ = nullptr, *cmdRemove_ = nullptr, *cmdMoveUp_ = nullptr, *cmdMoveDown_ = nullptr;
  QPushButton *cmdOk_ = nullptr, *cmdApply_ = nullptr, *cmdCancel_ = nullptr;

  // Page 0, environment.
  QLineEdit *txtNameEnvironment_ = nullptr, *txtDescriptionEnvironment_ = nullptr;
  NumericField *txtTtrackC_ = nullptr, *txtVCar_ = nullptr, *txtVMinPC_ = nullptr, *txtVSteps_ = nullptr;
  NumericField *txtHMinPC_ = nullptr, *txtHSteps_ = nullptr;
  // The operating points: name, car velocity, heat rejection %, air temperature.
  QTableWidget* tblOperatingPoints_ = nullptr;
  QPushButton *cmdAddPoint_ = nullptr, *cmdRemovePoint_ = nullptr;
  // Page 1, circuit.
  QLineEdit *txtNameCircuit_ = nullptr, *txtDescriptionEngine_ = nullptr;
  NumericField *txtHR_ = nullptr, *txtMassflowW_ = nullptr, *txtCoolantLimit_ = nullptr;
  // Page 2, ducted heat exchanger.
  QLineEdit *txtNameDHE_ = nullptr, *txtDescriptionDHE_ = nullptr;
  // The duct it sits in: its own, or another exchanger's (each entry's data the stored
  // reference); while another's, the model frame and the fan frame are the front's.
  QComboBox* cboInDuctOf_ = nullptr;
  QLabel* lblDuctOf_ = nullptr;
  QGroupBox *fraModel_ = nullptr, *fraFan_ = nullptr;
  NumericField *txtAngle_ = nullptr, *txtHeight_ = nullptr, *txtWidth_ = nullptr;
  QLabel* labFaceArea_ = nullptr;
  QComboBox *cboM1CarVKQ_ = nullptr, *cboM1ModelVKQ_ = nullptr;
  NumericField *txtVtun_ = nullptr, *txtTtunC_ = nullptr, *txtP2_ = nullptr, *txtP3_ = nullptr, *txtP1b_ = nullptr;
  std::vector<QLabel*> labPressure_;
  // The duct's fan: its curve (flow, pressure rise; pasteable from a spreadsheet), its
  // efficiency and when it runs.
  QCheckBox* chkFan_ = nullptr;
  MatrixGrid* grdFan_ = nullptr;
  QPushButton *cmdAddFanPoint_ = nullptr, *cmdRemoveFanPoint_ = nullptr;
  NumericField *txtFanEfficiency_ = nullptr, *txtFanSwitchSpeed_ = nullptr;
  QComboBox* cboFanMode_ = nullptr;
  QWidget* fraFanFields_ = nullptr;
  // Page 3, intercooled heat exchanger.
  QLineEdit *txtNameIHE_ = nullptr, *txtDescriptionIHE_ = nullptr;
  NumericField* txtHeatRejectionIHE_ = nullptr;
  QRadioButton *optWater_ = nullptr, *optOil_ = nullptr;
  NumericField *txtHeightIHE_ = nullptr, *txtWidthIHE_ = nullptr, *txtMassflowO_ = nullptr;
  QLabel* labFaceAreaIHE_ = nullptr;
  QComboBox* cboM3CarVKQ_ = nullptr;
  // Page 4, heat source.
  QLineEdit *txtNameHS_ = nullptr, *txtDescriptionHS_ = nullptr;
  NumericField* txtHSHeatRejection_ = nullptr;
  QLabel* labDerived_ = nullptr;
};

}  // namespace oxui
