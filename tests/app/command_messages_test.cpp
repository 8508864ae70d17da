// A flood of one message within one command is held back in front of the platform.
#include "app/command_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace {

using oxtest::Fake;

TEST(CommandMessagesTest, AFloodOfOneMessageBecomesFourBoxes) {
  {
    ox::CommandMessages command;
    for (int i = 0; i < 501; ++i) ox::Platform().MessageBox("Error loading x.vkq file", ox::MsgIcon::Exclamation);
    ox::Platform().MessageBox("Another message");
    // A question always reaches the user, and is answered by the user.
    Fake().answers.push_back(ox::MsgResult::No);
    EXPECT_EQ(ox::Platform().MessageBox("Apply anyway?", ox::MsgIcon::Question, ox::MsgButtons::YesNo),
              ox::MsgResult::No);
    for (int i = 0; i < 1000; ++i) ox::Platform().Beep();
  }
  EXPECT_EQ(Fake().Texts(), (std::vector<std::string>{
                                "Error loading x.vkq file", "Error loading x.vkq file", "Error loading x.vkq file",
                                "Another message", "Apply anyway?",
                                "Error loading x.vkq file\r\n\r\n... and 498 more messages like this"}));
  EXPECT_EQ(Fake().messages.back().icon, ox::MsgIcon::Exclamation);
  EXPECT_EQ(Fake().beeps, 3);
  // Afterwards the platform is the one before.
  ox::Platform().MessageBox("after");
  EXPECT_EQ(Fake().messages.size(), 7u);
}

// A long sweep inside a command still reports its progress to the user, and the user's
// Cancel still reaches the sweep.
TEST(CommandMessagesTest, ProgressAndItsCancelPassThrough) {
  struct Cancelling : ox::PlatformServices {
    ox::MsgResult MessageBox(const std::string&, ox::MsgIcon, ox::MsgButtons, const std::string&) override {
      return ox::MsgResult::OK;
    }
    void Beep() override {}
    bool Progress(double done) override {
      reported.push_back(done);
      return done < 0.5;
    }
    std::vector<double> reported;
  } user;
  ox::SetPlatform(&user);
  {
    ox::CommandMessages command;
    EXPECT_TRUE(ox::Platform().Progress(0.25));
    EXPECT_FALSE(ox::Platform().Progress(0.75));
  }
  ox::SetPlatform(&Fake());
  EXPECT_EQ(user.reported, (std::vector<double>{0.25, 0.75}));
}

}  // namespace
