#pragma once
// frmOptions: the user's options (model duct pressures in Pa or as coefficients, the
// project folder, the three specific heat capacities, the unit of the car's air speed). Filled from ox::Options() when
// it opens; OK takes the page back and writes the settings, Cancel changes nothing.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace oxui {

class frmOptions : public QDialog {
  Q_OBJECT

 public:
  explicit frmOptions(QWidget* parent = nullptr);

  // Fills the controls from the options.
  void LoadPage();
  void cmdOK_Click();
  void cmdBrowse_Click();
  void cmdHelp_Click();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QRadioButton* optPascals_ = nullptr;
  QRadioButton* optCoefficients_ = nullptr;
  QLineEdit* txtDataPath_ = nullptr;
  QLineEdit* txtCpAir_ = nullptr;
  QLineEdit* txtCpWater_ = nullptr;
  QLineEdit* txtCpOil_ = nullptr;
  QCheckBox* chkSpeedInKmh_ = nullptr;
};

}  // namespace oxui
