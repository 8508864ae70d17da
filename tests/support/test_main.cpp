// Test entry point for the display-free suites: every test starts with a fresh
// recording platform, default options and in-memory settings.
#include <gtest/gtest.h>

#include "app/settings.h"
#include "numerics/numtext.h"
#include "numerics/platform.h"
#include "support/fake_platform.h"

namespace {

class ResetState : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    oxtest::Fake().Reset();
    ox::SetPlatform(&oxtest::Fake());
    ox::Options() = ox::AppOptions{};
    ox::Options().DataPath = OX_SOURCE_DIR "/data";
    ox::ResultsAvailable() = false;
    ox::DecimalSeparator() = '.';
    static ox::MemorySettings settings;
    settings.values.clear();
    ox::SetSettings(&settings);
  }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new ResetState);
  return RUN_ALL_TESTS();
}
