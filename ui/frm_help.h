#pragma once
// frmHelp: the program's help, the user guide (docs/user-guide/, built into the program)
// in a browser with a contents list, back and forward, and a search over every page.
#include <QPointer>
#include <QString>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;
class QToolButton;
class QUrl;

namespace oxui {

class frmHelp : public QWidget {
  Q_OBJECT

 public:
  explicit frmHelp(QWidget* parent = nullptr);

  // The one help window, made on first use, shown at a topic's page and raised. While a
  // modal dialog is open the window belongs to it, so it can be used beside it.
  static frmHelp& Open(int topic);
  // The help window while one exists.
  static frmHelp* Current();

  // Shows a page by its path under docs/ ("user-guide/options.md").
  void ShowPage(const QString& page);
  // The page shown, by its path under docs/.
  QString CurrentPage() const;
  // Lists the pages that contain `text` (letter case ignored) and returns their number.
  int Search(const QString& text);
  // Opens the search result at `row` and marks the first place of the searched text.
  void OpenResult(int row);

  QTextBrowser& Browser() { return *browser_; }
  QListWidget& Contents() { return *contents_; }
  QListWidget& Results() { return *results_; }

 private:
  // Marks the page shown in the contents list.
  void SyncContents(const QUrl& source);

  QTextBrowser* browser_ = nullptr;
  QListWidget* contents_ = nullptr;
  QListWidget* results_ = nullptr;
  QLineEdit* txtSearch_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QToolButton* cmdBack_ = nullptr;
  QToolButton* cmdForward_ = nullptr;
  QString searched_;
};

// The text of a built-in page ("" when there is none).
QString HelpPageText(const QString& page);

}  // namespace oxui
