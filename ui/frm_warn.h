#pragma once
// frmWarn: the problems found in input data, and the question whether to go on anyway.
// The editors ask it before they apply data that failed validation:
//
//   frmWarn warn(this);
//   warn.Load(kWarnTopProperties, kWarnBottomProperties, messages);
//   if (!warn.ApplyAnyway()) return;
//
// or in one call: if (!frmWarn::Ask(this, top, bottom, messages)) return;
#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace oxui {

// The texts of the two editors that ask. The report is their validation messages, each
// ended by "\r\n".
inline constexpr const char* kWarnTopProperties = "The following problems have been found in the input data:";
inline constexpr const char* kWarnBottomProperties =
    "This means that the results will not be valid. \r\nTry to apply the changes anyway?";
inline constexpr const char* kWarnTopMatrix = "The following possible problems were found:";
inline constexpr const char* kWarnBottomMatrix =
    "Depending on the type of matrix you are defining this may not matter.\r\nTry to complete operation anyway?";

class frmWarn : public QDialog {
  Q_OBJECT

 public:
  explicit frmWarn(QWidget* parent = nullptr);

  // Fills the texts (report in "Courier New" 8 point), resets the answer to No and asks
  // modally; returns when the user has answered. Returns ApplyAnyway().
  bool Load(const QString& topText, const QString& bottomText, const QString& report);
  bool Load(const std::string& topText, const std::string& bottomText, const std::string& report);
  // True only when the last question was answered "&Yes"; "&No", Escape and the
  // title bar's close button leave it false.
  bool ApplyAnyway() const { return applyAnyway_; }

  // A question asked by a window of `owner`'s (nullptr: the active window).
  static bool Ask(QWidget* owner, const std::string& topText, const std::string& bottomText,
                  const std::string& report);

  // Stands in for the user where no one can answer a modal window (tests, the
  // screenshot mode): called with the filled, shown window instead of the modal loop.
  // It answers as a user would, by clicking a button, closing the window, or not at all
  // (which counts as No). An empty function restores the modal loop. Returns the
  // previous responder.
  using Responder = std::function<void(frmWarn&)>;
  static Responder SetResponder(Responder responder);

  QLabel& TopText() { return *labTopText_; }
  QLabel& BottomText() { return *labBottomText_; }
  QPlainTextEdit& Report() { return *txtReport_; }
  QPushButton& YesButton() { return *cmdYes_; }
  QPushButton& NoButton() { return *cmdNo_; }

 private:
  QLabel* labTopText_ = nullptr;
  QLabel* labBottomText_ = nullptr;
  QPlainTextEdit* txtReport_ = nullptr;
  QPushButton* cmdYes_ = nullptr;
  QPushButton* cmdNo_ = nullptr;
  bool applyAnyway_ = false;
};

}  // namespace oxui
