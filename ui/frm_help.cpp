/*
 * Shows the program's help in one window: a contents list and a search tab beside a text browser
 * that reads Markdown pages built into the program's resources under qrc:/docs/. A guarded pointer
 * holds the window while it exists. Open makes it on first use, places it, gives it to any open
 * modal dialog and shows a topic's page. Contents entries and search results both go through
 * ShowPage. The browser's source change comes back through SyncContents, so the contents list
 * follows links, Back and Forward as well as clicks.
 */
#include "ui/frm_help.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/help_topics.h"

// Resources of a static library are registered by hand; the name is the .qrc's.
static void InitHelpResources() { Q_INIT_RESOURCE(help); }

namespace oxui {
namespace {

// QPointer turns null by itself when the window is deleted, which closing does (WA_DeleteOnClose),
// so the next Open builds a new window.
QPointer<frmHelp> g_help;
// PageOf strips this prefix off again, and HelpPageText reads the same folder as ":/docs/", so the
// three must stay in step.
const QString kRoot = QStringLiteral("qrc:/docs/");

QUrl PageUrl(const QString& page) { return QUrl(kRoot + page); }

}  // namespace

// Registers the resources itself, so it works before any window exists. A page that cannot be
// opened gives "", which Search counts as no hits.
QString HelpPageText(const QString& page) {
  InitHelpResources();
  QFile file(":/docs/" + page);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

frmHelp::frmHelp(QWidget* parent) : QWidget(parent, Qt::Window) {
  InitHelpResources();
  setObjectName("frmHelp");
  setWindowTitle("Oxtavel Help");
  setAttribute(Qt::WA_DeleteOnClose);
  resize(940, 680);

  auto* bar = new QHBoxLayout;
  cmdBack_ = new QToolButton(this);
  cmdBack_->setObjectName("cmdBack");
  cmdBack_->setText("Back");
  cmdBack_->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
  cmdBack_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  cmdForward_ = new QToolButton(this);
  cmdForward_->setObjectName("cmdForward");
  cmdForward_->setText("Forward");
  cmdForward_->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
  cmdForward_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  auto* home = new QToolButton(this);
  home->setObjectName("cmdContents");
  home->setText("Contents");
  home->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bar->addWidget(cmdBack_);
  bar->addWidget(cmdForward_);
  bar->addWidget(home);
  bar->addStretch();

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("tabHelp");
  contents_ = new QListWidget(tabs_);
  contents_->setObjectName("lstContents");
  for (const ox::HelpPage& page : ox::HelpPages()) {
    auto* item = new QListWidgetItem(QString::fromStdString(page.title), contents_);
    item->setData(Qt::UserRole, QString::fromStdString(page.file));
  }
  tabs_->addTab(contents_, "Contents");
  auto* search = new QWidget(tabs_);
  auto* searchLayout = new QVBoxLayout(search);
  txtSearch_ = new QLineEdit(search);
  txtSearch_->setObjectName("txtSearch");
  txtSearch_->setPlaceholderText("Word to find, then Enter");
  results_ = new QListWidget(search);
  results_->setObjectName("lstResults");
  searchLayout->addWidget(txtSearch_);
  searchLayout->addWidget(results_);
  tabs_->addTab(search, "Search");

  browser_ = new QTextBrowser(this);
  browser_->setObjectName("txtPage");
  browser_->setOpenLinks(true);
  browser_->setOpenExternalLinks(true);
  browser_->document()->setDocumentMargin(12);

  auto* splitter = new QSplitter(this);
  splitter->addWidget(tabs_);
  splitter->addWidget(browser_);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({250, 690});
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(splitter);

  connect(cmdBack_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
  connect(cmdForward_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
  connect(home, &QToolButton::clicked, this, [this] { ShowPage(QString::fromStdString(ox::HelpPageForTopic(0))); });
  connect(browser_, &QTextBrowser::backwardAvailable, cmdBack_, &QToolButton::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, cmdForward_, &QToolButton::setEnabled);
  connect(browser_, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) { SyncContents(url); });
  // A click can also activate an item, so a page may be asked for twice. ShowPage ignores the
  // second request because the source is already that page.
  connect(contents_, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { ShowPage(item->data(Qt::UserRole).toString()); });
  connect(contents_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { ShowPage(item->data(Qt::UserRole).toString()); });
  connect(txtSearch_, &QLineEdit::returnPressed, this, [this] { Search(txtSearch_->text()); });
  connect(results_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { OpenResult(results_->row(item)); });
  connect(results_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { OpenResult(results_->row(item)); });
  // Both buttons stay off until the browser reports history to go back or forward through.
  cmdBack_->setEnabled(false);
  cmdForward_->setEnabled(false);
}

frmHelp* frmHelp::Current() { return g_help.data(); }

frmHelp& frmHelp::Open(int topic) {
  // A window beside a modal dialog is blocked unless it belongs to that dialog.
  QWidget* owner = QApplication::activeModalWidget();
  if (!g_help) {
    g_help = new frmHelp(owner);
    if (QWidget* main = owner ? owner : QApplication::activeWindow()) {
      const QRect around = main->frameGeometry();
      // The window is centred on the owner and then clamped into the screen. On a screen 0..1919
      // wide, centring at x 1800 gives left 1330, which is clamped to min(1330, 1919 - 940) = 979.
      QRect place(QPoint(0, 0), g_help->size());
      place.moveCenter(around.center());
      if (const QScreen* screen = main->screen()) {
        const QRect room = screen->availableGeometry();
        place.moveLeft(std::max(room.left(), std::min(place.left(), room.right() - place.width())));
        place.moveTop(std::max(room.top(), std::min(place.top(), room.bottom() - place.height())));
      }
      g_help->move(place.topLeft());
    }
  } else if (g_help->parentWidget() != owner) {
    const QPoint at = g_help->pos();
    g_help->setParent(owner, Qt::Window);
    g_help->move(at);
  }
  g_help->ShowPage(QString::fromStdString(ox::HelpPageForTopic(topic)));
  g_help->show();
  g_help->raise();
  g_help->activateWindow();
  return *g_help;
}

void frmHelp::ShowPage(const QString& page) {
  const QUrl url = PageUrl(page);
  // Setting the same source again would reload the page and add a history entry.
  if (browser_->source() == url) return;
  browser_->setSource(url, QTextDocument::MarkdownResource);
}

namespace {
// Drops the fragment and the root: "qrc:/docs/user-guide/options.md#units" gives
// "user-guide/options.md". A URL outside the root comes back whole and matches no contents entry.
QString PageOf(const QUrl& source) {
  const QString url = source.toString(QUrl::RemoveFragment);
  return url.startsWith(kRoot) ? url.mid(kRoot.size()) : url;
}
}  // namespace

QString frmHelp::CurrentPage() const { return PageOf(browser_->source()); }

void frmHelp::SyncContents(const QUrl& source) {
  const QString page = PageOf(source);
  for (int i = 0; i < contents_->count(); ++i)
    if (contents_->item(i)->data(Qt::UserRole).toString() == page) {
      // Signals are blocked so that marking the row is not taken as a choice of page. Without a
      // break, the last matching row is the one left current.
      QSignalBlocker quiet(contents_);
      contents_->setCurrentRow(i);
    }
}

int frmHelp::Search(const QString& text) {
  results_->clear();
  searched_ = text.trimmed();
  // Whitespace only leaves the list empty and returns 0.
  if (searched_.isEmpty()) return 0;
  tabs_->setCurrentIndex(1);
  // A caller's text is put in the box so the box shows what was searched for.
  if (txtSearch_->text() != text) txtSearch_->setText(text);
  for (const ox::HelpPage& page : ox::HelpPages()) {
    const QString file = QString::fromStdString(page.file);
    const QString body = HelpPageText(file);
    const int hits = body.count(searched_, Qt::CaseInsensitive);
    if (hits == 0) continue;
    auto* item = new QListWidgetItem(QString("%1 (%2)").arg(QString::fromStdString(page.title)).arg(hits), results_);
    item->setData(Qt::UserRole, file);
  }
  if (results_->count() == 0) {
    // The placeholder has no flags, so it can be neither chosen nor opened.
    auto* none = new QListWidgetItem("Nothing found", results_);
    none->setFlags(Qt::NoItemFlags);
  }
  // The placeholder alone counts as 0 results.
  return results_->count() == 1 && !(results_->item(0)->flags() & Qt::ItemIsEnabled) ? 0 : results_->count();
}

void frmHelp::OpenResult(int row) {
  QListWidgetItem* item = results_->item(row);
  // An out-of-range row gives a null item and is ignored, like the placeholder.
  if (!item || !(item->flags() & Qt::ItemIsEnabled)) return;
  ShowPage(item->data(Qt::UserRole).toString());
  // Starting from the top makes find mark the first occurrence. find without flags ignores letter
  // case, as the count in Search does.
  browser_->moveCursor(QTextCursor::Start);
  browser_->find(searched_);
}

}  // namespace oxui
