#pragma once
// frmAddElement: "Add Element", the choice of the kind of element to add to a circuit.
// The caller shows it modally and reads SelectedItem; the dialog itself creates nothing.
#include <QDialog>
#include <cstdint>
#include <functional>

class QPushButton;
class QRadioButton;

namespace oxui {

class frmAddElement : public QDialog {
  Q_OBJECT

 public:
  explicit frmAddElement(QWidget* parent = nullptr);

  // 0 nothing (cancelled), 1 heat source, 2 engine block, 3 ducted heat exchanger,
  // 4 intercooled heat exchanger (ox::kAdd... of app/element_properties.h). 0 until one
  // of the two buttons sets it.
  int16_t SelectedItem() const { return selectedItem_; }

  // Shows the dialog modally (heat source preselected) and returns SelectedItem.
  int16_t Choose();
  // One question asked by a window of `owner`'s: the kind chosen, 0 for none.
  static int16_t Ask(QWidget* owner);

  // Stands in for the user where no one can answer a modal window (tests, the
  // screenshot mode): called with the shown dialog instead of the modal loop; it
  // answers by pressing keys or buttons, or not at all (nothing chosen).
  using Responder = std::function<void(frmAddElement&)>;
  static Responder SetResponder(Responder responder);

  QRadioButton& HeatSourceOption() { return *optHeatSource_; }
  QRadioButton& EngineBlockOption() { return *optEngineBlock_; }
  QRadioButton& DuctedOption() { return *optDuctedHeatExchanger_; }
  QRadioButton& IntercooledOption() { return *optIntercooledHeatExchanger_; }
  QPushButton& OkButton() { return *cmdOk_; }
  QPushButton& CancelButton() { return *cmdCancel_; }

 private:
  void cmdOk_Click();
  void cmdCancel_Click();

  QRadioButton* optHeatSource_ = nullptr;
  QRadioButton* optEngineBlock_ = nullptr;
  QRadioButton* optDuctedHeatExchanger_ = nullptr;
  QRadioButton* optIntercooledHeatExchanger_ = nullptr;
  QPushButton* cmdOk_ = nullptr;
  QPushButton* cmdCancel_ = nullptr;
  int16_t selectedItem_ = 0;
};

}  // namespace oxui
