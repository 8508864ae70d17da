// The help: every topic the program opens has its page built in, the pages' links lead to
// built-in pages and pictures, and the window's contents, back/forward and search work.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QListWidget>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

#include "app/help_topics.h"
#include "support/fake_platform.h"
#include "ui/frm_help.h"
#include "ui/qt_platform.h"
#include "ui_fixtures.h"

namespace {

using oxtest::Fake;

// Checks that each topic number HelpTopicsInUse lists maps, through HelpPageForTopic, to built-in
// text that starts with a level-one Markdown heading "# ". A page name with no built-in text fails
// here, and the topic and page name are printed.
TEST(HelpPages, EveryTopicTheProgramOpensIsBuiltIn) {
  for (const int topic : ox::HelpTopicsInUse()) {
    const QString page = QString::fromStdString(ox::HelpPageForTopic(topic));
    EXPECT_TRUE(oxui::HelpPageText(page).startsWith("# ")) << "topic " << topic << ": " << page.toStdString();
  }
}

TEST(HelpPages, LinksLeadToBuiltInPagesAndPictures) {
  // Matches a Markdown link "](target)" or "](target#anchor)". Group 1 is the target up to any
  // '#', space or ')'; the optional group 2 holds the anchor, which is not checked.
  const QRegularExpression link(R"(\]\(([^)#\s]+)(#[^)]*)?\))");
  for (const ox::HelpPage& page : ox::HelpPages()) {
    const QString file = QString::fromStdString(page.file);
    const QString text = oxui::HelpPageText(file);
    ASSERT_FALSE(text.isEmpty()) << page.file;
    // The folder part of the page name with its trailing slash, e.g. "user-guide/options.md" gives
    // "user-guide/". A page at the top gives an empty folder, so its links resolve from
    // qrc:/docs/.
    const QString folder = file.contains('/') ? file.left(file.lastIndexOf('/') + 1) : QString();
    for (auto it = link.globalMatch(text); it.hasNext();) {
      const QString target = it.next().captured(1);
      // Targets starting with "http" lie outside the program's resources and are not looked up.
      if (target.startsWith("http")) continue;
      // Resolves the target against the page's own folder, e.g. "../index.md" from "user-guide/"
      // becomes "/docs/index.md". path() drops the scheme so that ":" can be put in front for the
      // Qt resource lookup below.
      const QString resolved = QUrl("qrc:/docs/" + folder).resolved(QUrl(target)).path();
      // Links out of the documentation (to the README) are for readers of the repository.
      if (!resolved.startsWith("/docs/")) continue;
      EXPECT_TRUE(QFile::exists(":" + resolved)) << page.file << " links to " << target.toStdString();
    }
  }
}

class HelpWindow : public oxtest::MainWindowTest {
 protected:
  void TearDown() override {
    // Open hands back the existing window (see the "one window" check), so it is deleted here and
    // every test starts without one.
    if (oxui::frmHelp* help = oxui::frmHelp::Current()) delete help;
    MainWindowTest::TearDown();
  }
};

TEST_F(HelpWindow, MainWindowOpensTheContentsFromTheMenuAndF1) {
  Menu("mnuHelpContents")->trigger();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QTest::keyClick(window.get(), Qt::Key_F1);
  // The fake records each help request in call order; both the menu command and F1 ask for topic
  // 0.
  EXPECT_EQ(Fake().helpTopics, (std::vector<int>{0, 0}));
}

TEST_F(HelpWindow, OpensAtATopicAndGoesBackAndForward) {
  oxui::frmHelp& help = oxui::frmHelp::Open(ox::kHelpOptions);
  EXPECT_EQ(help.windowTitle().toStdString(), "Oxtavel Help");
  EXPECT_EQ(help.CurrentPage().toStdString(), "user-guide/options.md");
  EXPECT_TRUE(help.Browser().toPlainText().startsWith("Options"));
  // A second Open with another topic switches the same window to that page instead of making a new
  // window.
  EXPECT_EQ(&oxui::frmHelp::Open(ox::kHelpMatrixFiles), &help);  // one window
  EXPECT_EQ(help.CurrentPage().toStdString(), "user-guide/matrix-files.md");
  EXPECT_EQ(help.Contents().currentItem()->data(Qt::UserRole).toString().toStdString(), "user-guide/matrix-files.md");
  help.findChild<QToolButton*>("cmdBack")->click();
  EXPECT_EQ(help.CurrentPage().toStdString(), "user-guide/options.md");
  help.findChild<QToolButton*>("cmdForward")->click();
  EXPECT_EQ(help.CurrentPage().toStdString(), "user-guide/matrix-files.md");
  help.findChild<QToolButton*>("cmdContents")->click();
  EXPECT_EQ(help.CurrentPage().toStdString(), "user-guide/index.md");
}

TEST_F(HelpWindow, SearchListsThePagesThatHoldAWordAndOpensThem) {
  oxui::frmHelp& help = oxui::frmHelp::Open(ox::kHelpContents);
  // Search returns how many pages it lists. OpenResult(0) opens the first of them with the found
  // words selected, and the selection is compared without regard to case.
  EXPECT_GT(help.Search("velocity ratio"), 0);
  help.OpenResult(0);
  EXPECT_TRUE(help.Browser().textCursor().selectedText().compare("velocity ratio", Qt::CaseInsensitive) == 0);
  EXPECT_EQ(help.Search("zzqx-nowhere"), 0);
}

TEST_F(HelpWindow, ThePlatformsHelpOpensTheWindowAtTheTopicsPage) {
  // Uses the real Qt platform instead of the fake, so ShowHelp itself must open and show the help
  // window.
  oxui::QtPlatform platform;
  platform.ShowHelp(ox::kHelpMatrixFiles);
  ASSERT_NE(oxui::frmHelp::Current(), nullptr);
  EXPECT_TRUE(oxui::frmHelp::Current()->isVisible());
  EXPECT_EQ(oxui::frmHelp::Current()->CurrentPage().toStdString(), "user-guide/matrix-files.md");
}

}  // namespace
