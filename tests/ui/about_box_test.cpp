// The about box as splash (closes by itself or on a double-click, owner disabled
// meanwhile) and as Help > About (closes on a click or a key).
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "ui/frm_about.h"
#include "ui_fixtures.h"

namespace {

// The picture is looked up by object name so that the mouse events reach the picture widget
// itself, not the form.
QWidget* Picture(oxui::frmAbout& about) { return about.findChild<QWidget*>("imgMain"); }

TEST(AboutBox, ShowsNameVersionBuildAndLegalNotice) {
  oxui::frmAbout about;
  EXPECT_EQ(about.findChild<QLabel*>("labProductName")->text().toStdString(), "Oxtavel");
  EXPECT_EQ(about.findChild<QLabel*>("lblVersion")->text().toStdString(),
            std::string(oxui::kVersionComments) + " 2.3");
  EXPECT_EQ(about.findChild<QLabel*>("labBuild")->text().toStdString(), "Build 0");
  EXPECT_FALSE(about.findChild<QLabel*>("labLegal")->text().isEmpty());
  EXPECT_TRUE(about.findChild<QLabel*>("labProductName")->font().family().startsWith("Arial Black"));
}

TEST(AboutBox, SplashIgnoresASingleClickAndClosesOnADoubleClick) {
  QWidget owner;
  owner.show();
  oxui::frmAbout about;
  // Here false loads the box as a splash. With a time of 0 it stays up through all the checks
  // below.
  about.Load(0, &owner, false);
  EXPECT_TRUE(about.IsShowing());
  EXPECT_FALSE(owner.isEnabled());
  QTest::mouseClick(Picture(about), Qt::LeftButton);
  // Escape and an ordinary letter must leave the splash open as well; only the double-click below
  // closes it.
  QTest::keyClick(&about, Qt::Key_Escape);
  QTest::keyClick(&about, Qt::Key_A);
  EXPECT_TRUE(about.IsShowing());
  QTest::mouseDClick(Picture(about), Qt::LeftButton);
  EXPECT_FALSE(about.IsShowing());
  EXPECT_FALSE(about.isVisible());
  EXPECT_TRUE(owner.isEnabled());
}

TEST(AboutBox, SplashClosesByItselfWhenItsTimeIsUp) {
  QWidget owner;
  oxui::frmAbout about;
  // The splash is given 50 ms. qWaitFor runs the event loop for up to 2000 ms so that the timer
  // gets to fire.
  about.Load(50, &owner, false);
  EXPECT_FALSE(owner.isEnabled());
  EXPECT_TRUE(QTest::qWaitFor([&about] { return !about.IsShowing(); }, 2000));
  EXPECT_TRUE(owner.isEnabled());
}

TEST(AboutBox, FromTheHelpMenuAClickOrAKeyClosesIt) {
  QWidget owner;
  oxui::frmAbout about;
  about.Load(0, &owner, true);
  QTest::mouseClick(Picture(about), Qt::LeftButton);
  EXPECT_FALSE(about.IsShowing());
  EXPECT_TRUE(owner.isEnabled());
  // The box is loaded again because the click closed it, so the key press is tried on a fresh
  // showing.
  about.Load(0, &owner, true);
  QTest::keyClick(&about, Qt::Key_Space);
  EXPECT_FALSE(about.IsShowing());
  EXPECT_TRUE(owner.isEnabled());
}

TEST(AboutBox, TheNameAndTextsAnswerClicksAsThePictureDoes) {
  QWidget owner;
  oxui::frmAbout about;
  // The box is shown once so the labels exist on screen. Each round reloads it because the step
  // before closed it.
  about.show();
  for (const char* name : {"labProductName", "lblVersion", "labBuild", "labLegal"}) {
    QWidget* label = about.findChild<QWidget*>(name);
    // Each label is tried in both modes: as a splash a click is ignored and a double-click closes
    // it; from the menu a single click closes it.
    about.Load(0, &owner, false);
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_TRUE(about.IsShowing()) << name;
    QTest::mouseDClick(label, Qt::LeftButton);
    EXPECT_FALSE(about.IsShowing()) << name;
    about.Load(0, &owner, true);
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_FALSE(about.IsShowing()) << name;
    EXPECT_TRUE(owner.isEnabled()) << name;
  }
}

using AboutFromMainWindow = oxtest::DataFolderTest;

TEST_F(AboutFromMainWindow, StartUpShowsTheSplashForFourSecondsWithTheWindowDisabled) {
  oxui::frmMain window;
  window.Load();
  EXPECT_TRUE(window.About().IsShowing());
  // The start-up splash is given 4000 ms, which is four seconds.
  EXPECT_EQ(window.About().Interval(), 4000);
  EXPECT_FALSE(window.About().ClosesOnClick());
  EXPECT_FALSE(window.isEnabled());
  // Unload closes the box without waiting out the interval and must enable the window again.
  window.About().Unload();
  EXPECT_TRUE(window.isEnabled());

  // The same box, opened from the menu, must now close on a click and disable the window once
  // more.
  window.MenuItem("mnuHAbout")->trigger();
  EXPECT_TRUE(window.About().IsShowing());
  EXPECT_TRUE(window.About().ClosesOnClick());
  EXPECT_FALSE(window.isEnabled());
  QTest::keyClick(&window.About(), Qt::Key_Return);
  EXPECT_TRUE(window.isEnabled());
}

}  // namespace
