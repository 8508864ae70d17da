// The warning window: its texts, and Yes, No and the title bar's close button as answers;
// the shared placement of dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "support/modal_watch.h"
#include "app/settings.h"
#include "ui/frm_warn.h"
#include "ui/window_placement.h"
#include "ui_fixtures.h"

namespace {

// Written with "\r\n" line ends; the first test expects the report pane to show each "\r\n" as a
// single "\n".
const std::string kReport = "Coolant mass flow must be greater than 0\r\nNo car pressure drop file is selected\r\n";

// Answers the next modal window once it is up, as a user would.
template <typename Act>
[[nodiscard]] std::unique_ptr<oxtest::ModalWatch> WhenModal(Act act) {
  // The watch is handed back rather than dropped so the caller keeps it alive across the modal
  // call it answers; assigning a new one, as the modal test does, destroys the earlier watch.
  return std::make_unique<oxtest::ModalWatch>(act);
}

TEST(WarnWindow, ShowsTheCallersTextsAndTheReportInASmallMonospacedFont) {
  oxui::frmWarn warn;
  // The responder runs while Load shows the window, so every check here sees the window as shown;
  // Load calls it in place of waiting for a user.
  const auto previous = oxui::frmWarn::SetResponder([](oxui::frmWarn& shown) {
    EXPECT_TRUE(shown.isVisible());
    EXPECT_EQ(shown.windowTitle().toStdString(), "Oxtavel");
    EXPECT_EQ(shown.TopText().text().toStdString(), oxui::kWarnTopProperties);
    EXPECT_EQ(shown.BottomText().text().toStdString(),
              "This means that the results will not be valid. \nTry to apply the changes anyway?");
    EXPECT_EQ(shown.Report().toPlainText().toStdString(),
              "Coolant mass flow must be greater than 0\nNo car pressure drop file is selected\n");
    EXPECT_EQ(shown.Report().font().family().toStdString(), "Courier New");
    EXPECT_EQ(shown.Report().font().pointSize(), 8);
    EXPECT_TRUE(QFontInfo(shown.Report().font()).fixedPitch());
    EXPECT_EQ(shown.YesButton().text().toStdString(), "&Yes");
    EXPECT_EQ(shown.NoButton().text().toStdString(), "&No");
  });
  warn.Load(oxui::kWarnTopProperties, oxui::kWarnBottomProperties, kReport);
  // The earlier responder is put back so later tests do not inherit these checks.
  oxui::frmWarn::SetResponder(previous);
}

// A report line longer than the window (a long path, a list of fields) wraps: all of it
// is in sight without scrolling sideways.
TEST(WarnWindow, LongLinesWrapWithinTheWindow) {
  oxui::frmWarn warn;
  const std::string path = "/home/engineer/projects/" + std::string(120, 'x') + "/radiator-core.vkq";
  const std::string report = "The matrix data file " + path + " of Radiator cannot be read: " +
                             std::string(30, ' ') + "the folder is not readable\r\nSecond message\r\n";
  // The starting values make the check fail if the responder never ran: a horizontal scroll range
  // left at -1 is not 0.
  int scrollRange = -1, lines = 0;
  const auto previous = oxui::frmWarn::SetResponder([&](oxui::frmWarn& shown) {
    // Pending events are handled first so the wrapped text is laid out before it is measured.
    QApplication::processEvents();
    scrollRange = shown.Report().horizontalScrollBar()->maximum();
    lines = shown.Report().document()->documentLayout()->documentSize().toSize().height();
    // A document no wider than the viewport is what leaves the horizontal scroll bar with nothing
    // to scroll.
    EXPECT_LE(shown.Report().document()->size().width(), shown.Report().viewport()->width());
  });
  warn.Load(oxui::kWarnTopProperties, oxui::kWarnBottomProperties, report);
  oxui::frmWarn::SetResponder(previous);
  EXPECT_EQ(scrollRange, 0);
  EXPECT_GT(lines, 3);  // the first message takes several lines
}

TEST(WarnWindow, OnlyYesAppliesAnywayAndEachQuestionStartsAtNo) {
  struct Case {
    const char* what;
    std::function<void(oxui::frmWarn&)> answer;
    bool applyAnyway;
  } cases[] = {
      {"Yes", [](oxui::frmWarn& w) { w.YesButton().click(); }, true},
      {"No", [](oxui::frmWarn& w) { w.NoButton().click(); }, false},
      {"title bar close button", [](oxui::frmWarn& w) { w.close(); }, false},
      {"Escape", [](oxui::frmWarn& w) { QTest::keyClick(&w, Qt::Key_Escape); }, false},
      {"Enter (No is the default)", [](oxui::frmWarn& w) { QTest::keyClick(&w.NoButton(), Qt::Key_Return); }, false},
      {"no answer at all", [](oxui::frmWarn&) {}, false},
  };
  // Reusing one window shows that an answer from an earlier question does not carry over to the
  // next.
  oxui::frmWarn warn;  // one window, asked again and again
  for (const Case& c : cases) {
    // A Yes first, so a later answer must really reset the flag.
    oxui::frmWarn::SetResponder([](oxui::frmWarn& w) { w.YesButton().click(); });
    ASSERT_TRUE(warn.Load(oxui::kWarnTopMatrix, oxui::kWarnBottomMatrix, kReport));
    oxui::frmWarn::SetResponder(c.answer);
    // Load returns the answer given. "No answer at all" returns false, so each question starts at
    // No.
    EXPECT_EQ(warn.Load(oxui::kWarnTopMatrix, oxui::kWarnBottomMatrix, kReport), c.applyAnyway) << c.what;
    EXPECT_EQ(warn.ApplyAnyway(), c.applyAnyway) << c.what;
    // Every way of answering, including none, leaves the window hidden after Load.
    EXPECT_FALSE(warn.isVisible()) << c.what;
  }
  // Clears the responder so the next test's Ask shows a real modal window for its watch to answer.
  oxui::frmWarn::SetResponder({});
}

TEST(WarnWindow, TheModalWindowAnswersYesAndTitleBarCloseAsNo) {
  // The watch finds the Yes button by its object name "cmdYes" and clicks it, just as a user
  // would.
  auto watch = WhenModal([](QWidget* modal) { modal->findChild<QPushButton*>("cmdYes")->click(); });
  EXPECT_TRUE(oxui::frmWarn::Ask(nullptr, oxui::kWarnTopProperties, oxui::kWarnBottomProperties, kReport));
  watch = WhenModal([](QWidget* modal) {
    EXPECT_EQ(modal->objectName().toStdString(), "frmWarn");
    EXPECT_TRUE(modal->isModal());
    modal->close();
  });
  // Closing from the title bar counts as No, so Ask returns false.
  EXPECT_FALSE(oxui::frmWarn::Ask(nullptr, oxui::kWarnTopProperties, oxui::kWarnBottomProperties, kReport));
}

TEST(WarnWindow, TheTestAnswersHelperKeepsTheReports) {
  // Starts by answering No, then switches to Yes with Answer. Reports are kept in order with
  // "\r\n" turned into "\n".
  oxtest::WarnAnswers answers(false);
  EXPECT_FALSE(oxui::frmWarn::Ask(nullptr, "top", "bottom", "first\r\n"));
  answers.Answer(true);
  EXPECT_TRUE(oxui::frmWarn::Ask(nullptr, "top", "bottom", "second\r\n"));
  EXPECT_EQ(answers.reports, (std::vector<std::string>{"first\n", "second\n"}));
}

TEST(DialogPlacement, CentredOnTheOwnerFirstThenWhereItWasLeft) {
  QWidget owner;
  owner.setGeometry(100, 80, 600, 400);
  owner.show();
  QDialog dialog(&owner);
  dialog.resize(200, 100);
  oxui::RestorePlacement(dialog, &owner, "Position", "TestLeft", "TestTop");
  // The dialog is 200 by 100, so centring puts its top-left at the owner's frame centre minus
  // (100, 50); the 2-pixel tolerance allows for rounding.
  const QPoint centre = owner.frameGeometry().center();
  EXPECT_NEAR(dialog.pos().x() + 100, centre.x(), 2);
  EXPECT_NEAR(dialog.pos().y() + 50, centre.y(), 2);

  dialog.show();
  dialog.move(30, 40);
  oxui::SavePlacement(dialog, "Position", "TestLeft", "TestTop");
  // The setting stores the position multiplied by 15: x = 30 is saved as 450, and restoring
  // divides it back to 30.
  EXPECT_EQ(ox::GetSetting("Position", "TestLeft", ""), std::to_string(30 * 15));
  dialog.hide();
  // The dialog is moved away first, so the restore below has to move it back to (30, 40).
  dialog.move(300, 300);
  oxui::RestorePlacement(dialog, &owner, "Position", "TestLeft", "TestTop");
  EXPECT_EQ(dialog.pos(), QPoint(30, 40));

  // A place far off every screen comes back onto one.
  ox::SaveSetting("Position", "TestLeft", "999999");
  ox::SaveSetting("Position", "TestTop", "-999999");
  oxui::RestorePlacement(dialog, &owner, "Position", "TestLeft", "TestTop");
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(screen.contains(QRect(dialog.pos(), dialog.size()))) << dialog.pos().x() << "," << dialog.pos().y();
}

}  // namespace
