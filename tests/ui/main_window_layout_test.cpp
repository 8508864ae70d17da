// The System view is laid out and drawn again for a window size that changed while
// another view was showing.
#include <gtest/gtest.h>

#include <QApplication>

#include "app/app_state.h"
#include "ui_fixtures.h"

namespace {

class MainWindowLayout : public oxtest::MainWindowTest {};

TEST_F(MainWindowLayout, TheSystemViewFollowsAResizeMadeWhileAnotherViewShowed) {
  window->FileOpen(SaveSmallSystem("car.csy"));
  Settle();
  const QSize before = window->System().size();
  window->ToggleViews(ox::kViewRange);
  ASSERT_TRUE(window->System().isHidden());

  window->resize(window->width() + 200, window->height() + 150);
  Settle();
  window->ToggleViews(ox::kViewSystem);
  EXPECT_TRUE(window->ResizePending());
  Settle();
  EXPECT_FALSE(window->ResizePending());
  const QSize after = window->System().size();
  EXPECT_GT(after.width(), before.width());
  EXPECT_GT(after.height(), before.height());
  EXPECT_EQ(window->System().Picture().deviceIndependentSize().toSize(), after);
}

}  // namespace
