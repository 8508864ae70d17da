#pragma once
// frmAbout: the product name, version and legal notice. Shown for a few seconds as the
// splash at start (the main window disabled meanwhile) and as Help > About.
#include <QDialog>
#include <QPointer>
#include <QTimer>

class QLabel;

namespace oxui {

// Texts of the program's version information beside the numbers of version.h.
inline constexpr const char* kVersionComments = "Vehicle cooling system design, version";
inline constexpr const char* kLegalNotice =
    "Copyright \u00A9 The Oxtavel developers. Provided as is, without warranty of any kind.";

// "Vehicle cooling system design, version 2.3", "Build 0".
QString VersionLabelText();
QString BuildLabelText();

class frmAbout : public QDialog {
  Q_OBJECT

 public:
  explicit frmAbout(QWidget* parent = nullptr);

  // Disables the owner, shows the box on top without moving it, and closes it after
  // `interval` ms (0: never by itself). With closeOnClick a click on the picture or any
  // key closes it; a double-click always does.
  void Load(int interval, QWidget* owner, bool closeOnClick);
  // Re-enables the owner and closes the box.
  void Unload();
  bool IsShowing() const { return showing_; }
  int Interval() const { return timer_.interval(); }
  bool ClosesOnClick() const { return closeOnClick_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Clicks on the name, the strips and the texts count as clicks on the picture: the
  // whole box is one picture to the user.
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<QWidget> owner_;
  bool closeOnClick_ = false;
  bool showing_ = false;
  QTimer timer_;
  QWidget* imgMain_ = nullptr;
};

}  // namespace oxui
