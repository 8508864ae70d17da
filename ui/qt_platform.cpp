/*
 * Implements the core's platform services with Qt widgets. Message boxes and file dialogs take
 * their owner from DialogParent and, while open, cover any busy override cursor with an arrow,
 * then remove only that arrow. Filter strings of description|pattern pairs become Qt name filters
 * and a default save suffix. SetBusy keeps a nesting depth and two timers that Progress reads: it
 * pumps events at most every 30 ms, builds the modal progress dialog only after progressDelay_
 * milliseconds of being busy, and the outermost SetBusy(false) deletes that dialog.
 */
#include "ui/qt_platform.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QStringList>

#include "numerics/error.h"
#include "ui/frm_help.h"

namespace oxui {
namespace {

// Maps the core's icon kinds to Qt's; None, and any value outside the listed cases, falls through
// to NoIcon.
QMessageBox::Icon ToQtIcon(ox::MsgIcon icon) {
  switch (icon) {
    case ox::MsgIcon::Critical: return QMessageBox::Critical;
    case ox::MsgIcon::Question: return QMessageBox::Question;
    case ox::MsgIcon::Exclamation: return QMessageBox::Warning;
    case ox::MsgIcon::Information: return QMessageBox::Information;
    case ox::MsgIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

// Splits on the separator, trims each piece and drops the empty ones, so "*.csy; ;*.dat" gives two
// patterns.
QStringList Split(const QString& text, QChar separator) {
  QStringList parts;
  for (const QString& part : text.split(separator)) {
    const QString trimmed = part.trimmed();
    if (!trimmed.isEmpty()) parts << trimmed;
  }
  return parts;
}

}  // namespace

QString MessageText(const std::string& text) {
  // "\r\n" is replaced before lone '\r', because the other order would turn each Windows line
  // break into two.
  return QString::fromStdString(text).replace("\r\n", "\n").replace('\r', '\n');
}

// Tries an open modal dialog first, then the active window unless it is the splash named frmAbout,
// then a top-level window named frmMain; nullptr leaves the dialog without a parent.
QWidget* DialogParent() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  // The splash goes away by itself; a question must not go with it.
  QWidget* active = QApplication::activeWindow();
  if (active && active->objectName() != "frmAbout") return active;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->objectName() == "frmMain") return top;
  return nullptr;
}

QString QtFileFilter(const std::string& filter) {
  const QStringList fields = QString::fromStdString(filter).split('|');
  QStringList filters;
  // Fields come as description, pattern pairs; the i + 1 bound skips a trailing description that
  // has no patterns, and an empty filter string gives an empty result.
  for (int i = 0; i + 1 < fields.size(); i += 2) {
    QString description = fields[i].trimmed();
    // Qt reads the patterns from the last parenthesised group; the description's own
    // group (which names only the upper-case form) gives way to the full list.
    if (description.endsWith(')')) {
      const int open = description.lastIndexOf('(');
      if (open >= 0) description = description.left(open).trimmed();
    }
    QStringList patterns;
    for (const QString& pattern : Split(fields[i + 1], ';')) {
      // Each pattern adds its upper, lower and given forms, skipping any already present: "*.Csy"
      // gives "*.CSY *.csy *.Csy".
      for (const QString& form : {pattern.toUpper(), pattern.toLower(), pattern})
        if (!patterns.contains(form)) patterns << form;
    }
    filters << description + " (" + patterns.join(' ') + ")";
  }
  return filters.join(";;");
}

QString DefaultSuffix(const std::string& filter) {
  const QStringList fields = QString::fromStdString(filter).split('|');
  if (fields.size() < 2) return {};
  // Only the first pattern of the first pair counts: "*.csy;*.dat" gives "csy".
  const QStringList patterns = Split(fields[1], ';');
  if (patterns.isEmpty()) return {};
  const QString& pattern = patterns.front();
  const int dot = pattern.lastIndexOf('.');
  if (dot < 0) return {};
  const QString suffix = pattern.mid(dot + 1);
  // A suffix holding a wildcard, as in "*.*", gives empty, so no extension is added.
  return suffix.contains('*') || suffix.contains('?') ? QString() : suffix.toLower();
}

ox::MsgResult QtPlatform::MessageBox(const std::string& text, ox::MsgIcon icon, ox::MsgButtons buttons,
                                     const std::string& title) {
  QMessageBox box(DialogParent());
  box.setWindowTitle(title.empty() ? QStringLiteral("Oxtavel") : QString::fromStdString(title));
  box.setText(MessageText(text));
  box.setIcon(ToQtIcon(icon));
  switch (buttons) {
    case ox::MsgButtons::OK: box.setStandardButtons(QMessageBox::Ok); break;
    case ox::MsgButtons::OKCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case ox::MsgButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case ox::MsgButtons::YesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
    case ox::MsgButtons::SaveDiscardCancel:
      box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
      box.setDefaultButton(QMessageBox::Save);
      break;
  }
  // A busy pointer left over from a computation must not hide the question.
  const bool busy = QApplication::overrideCursor() != nullptr;
  // The arrow is pushed on top of the override cursor stack and only it is popped after exec, so
  // the busy cursor and SetBusy's depth stay as they were.
  if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
  const int answer = box.exec();
  if (busy) QApplication::restoreOverrideCursor();
  switch (answer) {
    case QMessageBox::Yes: return ox::MsgResult::Yes;
    case QMessageBox::No: return ox::MsgResult::No;
    // Save and Discard are answered as Yes and No, so callers read SaveDiscardCancel the same way
    // as YesNoCancel.
    case QMessageBox::Save: return ox::MsgResult::Yes;
    case QMessageBox::Discard: return ox::MsgResult::No;
    case QMessageBox::Cancel: return ox::MsgResult::Cancel;
    case QMessageBox::Ok: return ox::MsgResult::OK;
    default: break;
  }
  // Closed with the window's close button or Escape: the gentlest answer on offer.
  switch (buttons) {
    case ox::MsgButtons::OK: return ox::MsgResult::OK;
    case ox::MsgButtons::YesNo: return ox::MsgResult::No;
    // OKCancel, YesNoCancel and SaveDiscardCancel all fall back to Cancel.
    default: return ox::MsgResult::Cancel;
  }
}

void QtPlatform::Beep() { QApplication::beep(); }

std::optional<std::string> QtPlatform::FileDialog(ox::FileDialogMode mode, const std::string& title,
                                                  const std::string& filter, const std::string& startFolder,
                                                  const std::string& proposedName) {
  QFileDialog dialog(DialogParent(), QString::fromStdString(title));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setNameFilter(QtFileFilter(filter));
  const QString folder = QString::fromStdString(startFolder);
  // A start folder that is empty or not an existing directory is ignored, leaving Qt's default.
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) dialog.setDirectory(folder);
  if (mode == ox::FileDialogMode::Save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name typed without extension still lands among the files the filter lists.
    dialog.setDefaultSuffix(DefaultSuffix(filter));
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  if (!proposedName.empty()) {
    const QFileInfo proposed(QString::fromStdString(proposedName));
    // An absolute proposed path with an existing folder overrides the start folder; otherwise only
    // its file name is preselected in the current folder.
    if (proposed.isAbsolute() && proposed.dir().exists()) dialog.setDirectory(proposed.dir());
    dialog.selectFile(proposed.fileName());
  }
  const bool busy = QApplication::overrideCursor() != nullptr;
  if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
  const int answer = dialog.exec();
  if (busy) QApplication::restoreOverrideCursor();
  if (answer != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  // A cancelled dialog or an empty selection yields nullopt; a chosen path comes back with native
  // separators.
  if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
  return QDir::toNativeSeparators(chosen.front()).toStdString();
}

std::optional<std::string> QtPlatform::BrowseForFolder(const std::string& heading, const std::string& startFolder) {
  const QString folder =
      QFileDialog::getExistingDirectory(DialogParent(), QString::fromStdString(heading),
                                        QString::fromStdString(startFolder),
                                        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  // getExistingDirectory answers an empty string when cancelled.
  if (folder.isEmpty()) return std::nullopt;
  return QDir::toNativeSeparators(folder).toStdString();
}

void QtPlatform::ShowHelp(int topic) { frmHelp::Open(topic); }

void QtPlatform::SetBusy(bool busy) {
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Every true pushes one wait cursor, but only the first level starts the timers, so nested
    // calls do not restart the progress delay.
    if (++busyDepth_ == 1) {
      busySince_.start();
      lastPump_.start();
    }
  } else if (busyDepth_ > 0) {
    QApplication::restoreOverrideCursor();
    // progress_ is a QPointer: it reads null once the dialog is destroyed, so the next busy period
    // builds a new one.
    if (--busyDepth_ == 0) delete progress_;
  }
}

QString QtPlatform::SetProgressText(const QString& text) {
  // The old text is answered so the caller can put it back; a dialog already showing takes the new
  // label at once.
  QString previous = progressText_;
  progressText_ = text;
  if (progress_) progress_->setLabelText(text);
  return previous;
}

bool QtPlatform::Progress(double done) {
  // Outside a busy period it answers "go on" without pumping any events.
  if (busyDepth_ == 0) return true;
  // Events are let through a few dozen times a second; more would slow the computation.
  if (lastPump_.isValid() && lastPump_.elapsed() < 30) return !progress_ || !progress_->wasCanceled();
  lastPump_.start();
  // The dialog is built at most once per busy period, and only after progressDelay_ ms (500 by
  // default) of being busy.
  if (!progress_ && busySince_.isValid() && busySince_.elapsed() >= progressDelay_) {
    progress_ = new QProgressDialog(progressText_, QStringLiteral("Cancel"), 0, 1000,
                                    DialogParent());
    progress_->setObjectName("frmProgress");
    progress_->setWindowTitle(QStringLiteral("Oxtavel"));
    progress_->setWindowModality(Qt::ApplicationModal);
    progress_->setMinimumDuration(0);
    progress_->setAutoReset(false);
    // Reaching the maximum neither resets nor closes it; it lives until the depth drops to zero.
    progress_->setAutoClose(false);
    progress_->show();
  }
  if (!progress_) {
    // Before the dialog exists, user input is excluded from the pump, so clicks and keys stay
    // queued.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return true;
  }
  // The range is 0 to 1000, so done 0.25 shows 250.
  progress_->setValue(static_cast<int>(done * 1000));
  QApplication::processEvents();
  // progress_ is tested again because the events just processed may have destroyed the dialog.
  return progress_ && !progress_->wasCanceled();
}

}  // namespace oxui
