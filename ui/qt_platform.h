#pragma once
// The platform services of the desktop program: Qt message boxes, the beep, the file
// and folder dialogs and the busy pointer.
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <string>

#include "numerics/platform.h"

class QProgressDialog;
class QWidget;

namespace oxui {

class QtPlatform : public ox::PlatformServices {
 public:
  ox::MsgResult MessageBox(const std::string& text, ox::MsgIcon icon, ox::MsgButtons buttons,
                           const std::string& title) override;
  void Beep() override;
  std::optional<std::string> FileDialog(ox::FileDialogMode mode, const std::string& title, const std::string& filter,
                                        const std::string& startFolder, const std::string& proposedName) override;
  std::optional<std::string> BrowseForFolder(const std::string& heading, const std::string& startFolder) override;
  void ShowHelp(int topic) override;
  void SetBusy(bool busy) override;
  // Once a computation has run for ProgressDelay, a modal progress dialog with Cancel;
  // until then only paint events are let through, so the window keeps repainting but
  // takes no commands in the middle of the computation.
  bool Progress(double done) override;
  void SetProgressDelay(int milliseconds) { progressDelay_ = milliseconds; }
  // The progress dialog's text ("Calculating the range..." unless told otherwise); the
  // previous text is answered.
  QString SetProgressText(const QString& text);

 private:
  int busyDepth_ = 0;
  int progressDelay_ = 500;
  QElapsedTimer busySince_;
  QElapsedTimer lastPump_;
  QPointer<QProgressDialog> progress_;
  QString progressText_ = QStringLiteral("Calculating the range...");
};

// "COOLING SYSTEM files (*.CSY)|*.csy" -> "COOLING SYSTEM files (*.CSY *.csy)": Qt's
// form of a description|pattern filter list. File names on Linux are case sensitive,
// so every pattern is offered in lower and in upper case.
QString QtFileFilter(const std::string& filter);
// The extension of the first pattern of a filter ("csy"), empty when it has none.
QString DefaultSuffix(const std::string& filter);

// Message text as Qt shows it: "\r\n" line breaks become "\n".
QString MessageText(const std::string& text);

// The window that dialogs of the core belong to (the active one, else the main window).
QWidget* DialogParent();

}  // namespace oxui
