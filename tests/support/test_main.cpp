// Test entry point for the display-free suites: every test starts from a first start's
// state (see reset_state.h).
#include <gtest/gtest.h>

#include "support/reset_state.h"

namespace {

class ResetState : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { oxtest::ResetCoreState(); }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new ResetState);
  return RUN_ALL_TESTS();
}
