// The Options dialog's page: filled from the options, taken back on OK, refused when a
// capacity box holds no number or one not greater than 0; and the help topics the windows open.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/help_topics.h"
#include "app/options_page.h"
#include "numerics/numtext.h"

namespace {

TEST(OptionsPage, UnchangedPageGivesTheSameOptions) {
  // AppOptions is filled in the order IsPascals, DataPath, CpOil, CpWater, CpAir, SpeedInKmh.
  const ox::AppOptions before{false, "/data/m", 2.05, 4.18, 1.005, true};
  const ox::OptionsPage page = ox::OptionsPageFrom(before);
  EXPECT_FALSE(page.pascals);
  EXPECT_TRUE(page.speedInKmh);
  EXPECT_EQ(page.cpWater, "4.18");
  ox::AppOptions after;
  // An empty message means the page was accepted, and the capacities turned into text on the page
  // read back to the same doubles.
  EXPECT_EQ(ox::StoreOptionsPage(page, after), "");
  EXPECT_EQ(after.IsPascals, before.IsPascals);
  EXPECT_EQ(after.DataPath, before.DataPath);
  EXPECT_EQ(after.CpOil, before.CpOil);
  EXPECT_EQ(after.CpWater, before.CpWater);
  EXPECT_EQ(after.CpAir, before.CpAir);
  EXPECT_TRUE(after.SpeedInKmh);
}

TEST(OptionsPage, ACapacityThatIsNoNumberIsRefusedByNameAndNothingIsTaken) {
  const struct {
    const char *air, *water, *oil, *message;
  } cases[] = {
      {"x", "4.2", "2.1", "The air specific heat capacity must be a number (kJ/kg.C)."},
      {"1", "", "2.1", "The water specific heat capacity must be a number (kJ/kg.C)."},
      {"1", "4.2", "2,1", "The oil specific heat capacity must be a number (kJ/kg.C)."},
  };
  for (const auto& c : cases) {
    // Values that the page would change are set first, so any field taken from a refused page
    // would show in the checks below.
    ox::AppOptions options{true, "/keep", 9, 9, 9};
    const ox::OptionsPage page{false, "/other", c.air, c.water, c.oil};
    EXPECT_EQ(ox::StoreOptionsPage(page, options), c.message);
    EXPECT_TRUE(options.IsPascals);
    EXPECT_EQ(options.DataPath, "/keep");
    EXPECT_EQ(options.CpAir, 9);
  }
}

TEST(OptionsPage, ACapacityNotGreaterThanZeroIsRefusedByNameAndNothingIsTaken) {
  const struct {
    const char *air, *water, *oil, *message;
  } cases[] = {
      {"0", "4.2", "2.1", "The air specific heat capacity must be greater than 0 (kJ/kg.C)."},
      {"1", "-1", "2.1", "The water specific heat capacity must be greater than 0 (kJ/kg.C)."},
      {"1", "4.2", "-0", "The oil specific heat capacity must be greater than 0 (kJ/kg.C)."},
  };
  for (const auto& c : cases) {
    ox::AppOptions options{true, "/keep", 9, 9, 9};
    EXPECT_EQ(ox::StoreOptionsPage({false, "/other", c.air, c.water, c.oil}, options), c.message);
    EXPECT_TRUE(options.IsPascals);
    EXPECT_EQ(options.CpWater, 9);
  }
  ox::AppOptions options;
  // Any value above 0, however small, is accepted and stored.
  EXPECT_EQ(ox::StoreOptionsPage({true, "/d", "0.001", "4.2", "2"}, options), "");
  EXPECT_EQ(options.CpAir, 0.001);
}

TEST(OptionsPage, FolderBrowserHeadingNamesTheCurrentFolder) {
  EXPECT_EQ(ox::FolderBrowserHeading("/home/u/DATA"), "Current data path is /home/u/DATA");
}

TEST(HelpTopics, EveryTopicTheProgramOpensHasItsPageInTheUserGuide) {
  // The help pages are looked up in the source tree's docs folder, so each file that a topic names
  // must exist there.
  const std::filesystem::path guide = std::filesystem::path(OX_SOURCE_DIR) / "docs";
  for (const int topic : ox::HelpTopicsInUse()) {
    const std::string page = ox::HelpPageForTopic(topic);
    EXPECT_TRUE(std::filesystem::is_regular_file(guide / page)) << "topic " << topic << ": " << page;
  }
  EXPECT_EQ(ox::HelpPageForTopic(ox::kHelpOptions), "user-guide/options.md");
  EXPECT_EQ(ox::HelpPageForTopic(ox::kHelpMatrixFiles), "user-guide/matrix-files.md");
  EXPECT_EQ(ox::HelpPageForTopic(ox::kHelpContents), "user-guide/index.md");
  // The page list starts with the guide's index page, which the contents topic also opens.
  EXPECT_EQ(ox::HelpPages().front().file, "user-guide/index.md");
  for (const ox::HelpPage& page : ox::HelpPages())
    EXPECT_TRUE(std::filesystem::is_regular_file(guide / page.file)) << page.file;
}

}  // namespace
