/*
 * Tests the channel collection that elements carry. It covers adding channels, looking them up by
 * key or by 1-based position, removing them, rejecting duplicate keys, writing and reading channel
 * blocks under a data-file section, and the plain display names and headings shown for channels.
 * Each file test writes through one element's Channels() and reads into a fresh element, so a
 * round trip keeps only what ReadData restores onto channels the element already created. Blocks
 * named "CHANNEL <key>" update existing channels, and numbered "CHANNEL<n>" blocks append new
 * ones. Fake() collects platform messages so that version warnings can be checked.
 */
#include "model/channel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "circuit_fixtures.h"
#include "model/ducted_heat_exchanger.h"
#include "model/heat_source.h"
#include "model/intercooled_heat_exchanger.h"
#include "store/data_file.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace {

using ox::CChannel;
using ox::CChannels;
using oxtest::CatchOx;
using oxtest::Fake;

// Add takes long name, key, units, min, max, contour step and index in that order; the seven
// checks below pin that order.
TEST(ChannelCollection, AddSetsEveryValueAndKeysMustBeUnique) {
  CChannels channels;
  CChannel& added = channels.Add("Long", "K", "kW", 1, 9, 0.5, 4);
  EXPECT_EQ(added.LongName, "Long");
  EXPECT_EQ(added.Key, "K");
  EXPECT_EQ(added.Units, "kW");
  EXPECT_EQ(added.Min, 1);
  EXPECT_EQ(added.Max, 9);
  EXPECT_EQ(added.ContourStep, 0.5);
  EXPECT_EQ(added.Index, 4);

  // A second Add with key "K" raises KeyExists, and the count staying at one shows the failed add
  // inserts nothing.
  EXPECT_EQ(CatchOx([&] { channels.Add("Other", "K", "", 0, 0, 0, 1); }).Number(), ox::err::KeyExists);
  EXPECT_EQ(channels.Count(), 1);

  channels.Add("Second", "L", "", 0, 0, 0, 5);
  // Item accepts a key or a 1-based position and both reach the same object, so "L", added second,
  // is position 2.
  EXPECT_EQ(&channels.Item("L"), &channels.Item(2));
  // Position 3 is past the two channels and "M" is no key; both raise ItemNotFound instead of
  // returning a default.
  EXPECT_EQ(CatchOx([&] { channels.Item(3); }).Number(), ox::err::ItemNotFound);
  EXPECT_EQ(CatchOx([&] { channels.Item("M"); }).Number(), ox::err::ItemNotFound);
  // Removing "K" closes the gap: "L" moves from position 2 to 1.
  channels.Remove("K");
  EXPECT_EQ(channels.Item(1).Key, "L");
}

// Each test gets a fresh temporary folder and file; section is the prefix under which every
// channel block is written and read.
class ChannelFileTest : public testing::Test {
 protected:
  oxtest::TempDir dir;
  std::string file = dir.File("channels.csy");
  const std::string section = "Water Circuit:Duct 1";
};

// Units set to "changed" are written to the file but read back as "deg C": the read restores min,
// max and contour step onto the created channel and keeps its units and index.
TEST_F(ChannelFileTest, KeyedBlocksRestoreTheUsersDisplaySettingsButNotUnits) {
  ox::CDuctedHeatExchanger written;
  CChannel& air = written.Channels()->Item("TOutAir");
  air.Min = 20;
  air.Max = 150;
  air.ContourStep = 5;
  air.Units = "changed";
  written.Channels()->WriteData(file, section);

  ox::CDataFile store;
  store.LoadFile(file);
  // Eight blocks, in creation order, each headed by its version.
  std::vector<std::string> versions;
  // Only the version keys are kept, in store order, so the comparison checks both which eight
  // blocks exist and that they follow the channels' creation order.
  for (const auto& key : store.Keys())
    if (key.ends_with(":FILEVERSION")) versions.push_back(key);
  const std::vector<std::string> expected = {
      section + ":CHANNEL TOutPrimary:FILEVERSION",   section + ":CHANNEL TOutAir:FILEVERSION",
      section + ":CHANNEL HeatTransferCoeff:FILEVERSION", section + ":CHANNEL HeatRejected:FILEVERSION",
      section + ":CHANNEL VAir:FILEVERSION",          section + ":CHANNEL VRatio:FILEVERSION",
      section + ":CHANNEL PressureDrop:FILEVERSION",  section + ":CHANNEL Drag:FILEVERSION"};
  EXPECT_EQ(versions, expected);
  EXPECT_EQ(store.GetText(section + ":CHANNEL TOutAir:FILEVERSION"), "C CHANNEL 1.0");
  EXPECT_EQ(store.GetNumber(section + ":CHANNEL TOutAir:MAX"), 150);

  ox::CDuctedHeatExchanger read;
  read.Channels()->ReadData(file, section);
  const CChannel& restored = read.Channels()->Item("TOutAir");
  EXPECT_EQ(restored.Min, 20);
  EXPECT_EQ(restored.Max, 150);
  EXPECT_EQ(restored.ContourStep, 5);
  EXPECT_EQ(restored.Units, "deg C");
  EXPECT_EQ(restored.Index, 3);
  // Reading adds nothing: the count stays at the eight created channels, and no message appears
  // because every block's version matches.
  EXPECT_EQ(read.Channels()->Count(), 8);
  EXPECT_TRUE(Fake().messages.empty());
}

// The file holds only an unrelated key, so ReadData finds no block under the section and the heat
// source's single created channel keeps its defaults of 80 to 120, step 2, index 2.
TEST_F(ChannelFileTest, WithoutBlocksTheCreatedChannelsStayAsTheyWere) {
  ox::CDataFile store;
  store.SetValue("unrelated", 1.0);
  store.SaveFile(file, false);

  ox::CHeatSource source;
  source.Channels()->ReadData(file, section);
  ASSERT_EQ(source.Channels()->Count(), 1);
  const CChannel& c = source.Channels()->Item(1);
  EXPECT_EQ(c.Key, "TOutPrimary");
  EXPECT_EQ(c.Min, 80);
  EXPECT_EQ(c.Max, 120);
  EXPECT_EQ(c.ContourStep, 2);
  EXPECT_EQ(c.Index, 2);
}

// The block for an unknown key is skipped without adding a channel. The block named TOutPrimary
// has KEY text "Drag", yet the block's name decides which channel it updates: TOutPrimary takes
// max 150 and no Drag channel appears.
TEST_F(ChannelFileTest, BlocksOfUnknownKeysAreIgnoredAndAForeignKeyTextCannotRenameAChannel) {
  ox::CDataFile store;
  store.SetValue(section + ":CHANNEL Nonsense:FILEVERSION", "C CHANNEL 1.0");
  store.SetValue(section + ":CHANNEL Nonsense:KEY", "Nonsense");
  store.SetValue(section + ":CHANNEL Nonsense:MAX", 999.0);
  // A hand-edited block whose key text names another channel.
  store.SetValue(section + ":CHANNEL TOutPrimary:FILEVERSION", "C CHANNEL 1.0");
  store.SetValue(section + ":CHANNEL TOutPrimary:KEY", "Drag");
  store.SetValue(section + ":CHANNEL TOutPrimary:MAX", 150.0);
  store.SaveFile(file, false);

  ox::CHeatSource source;
  source.Channels()->ReadData(file, section);
  ASSERT_EQ(source.Channels()->Count(), 1);
  EXPECT_EQ(source.Channels()->Item("TOutPrimary").Max, 150);
}

TEST_F(ChannelFileTest, NumberedBlocksAddChannelsAndADuplicateKeyEndsTheRead) {
  ox::CDataFile store;
  // Writes a numbered block: a value at the block's own key plus its fields, with version 0.9,
  // which differs from the 1.0 the reader requires.
  auto numbered = [&](int n, const std::string& key, double max) {
    const std::string block = section + ":CHANNEL" + std::to_string(n);
    store.SetValue(block, "present");
    store.SetValue(block + ":FILEVERSION", "C CHANNEL 0.9");
    store.SetValue(block + ":KEY", key);
    store.SetValue(block + ":LONG NAME", key + " long");
    store.SetValue(block + ":INDEX", int16_t{4});
    store.SetValue(block + ":MAX", max);
  };
  numbered(1, "Extra", 7);
  store.SaveFile(file, false);

  ox::CHeatSource source;
  source.Channels()->ReadData(file, section);
  // The numbered block appends a channel at position 2, after the created one, taking its long
  // name, index and max from the file.
  ASSERT_EQ(source.Channels()->Count(), 2);
  EXPECT_EQ(source.Channels()->Item(2).LongName, "Extra long");
  EXPECT_EQ(source.Channels()->Item(2).Index, 4);
  EXPECT_EQ(source.Channels()->Item(2).Max, 7);
  // The old version only warns.
  ASSERT_EQ(Fake().messages.size(), 1u);
  // The version mismatch shows one OK message, yet the channel above was still added, so the check
  // warns and the read goes on.
  EXPECT_EQ(Fake().messages[0].text,
            "Cannot load " + file + " since file version does not match required version: C CHANNEL 1.0");
  EXPECT_EQ(Fake().messages[0].buttons, ox::MsgButtons::OK);

  // The second numbered block repeats the created key TOutPrimary; reading it into a fresh heat
  // source raises KeyExists with CChannels.ReadData as the source.
  numbered(2, "TOutPrimary", 8);
  store.SaveFile(file, false);
  ox::CHeatSource clash;
  const ox::OxError e = CatchOx([&] { clash.Channels()->ReadData(file, section); });
  EXPECT_EQ(e.Number(), ox::err::KeyExists);
  EXPECT_EQ(e.Source(), "CChannels.ReadData");
}

}  // namespace

namespace {

// Every channel an element is created with has a name in plain words; a long name set
// by hand is shown as it stands, and a channel the program does not know keeps its own.
TEST(ChannelNames, EachCreatedChannelHasItsPlainName) {
  // Each case pairs an element with its channels' expected display names in creation order;
  // holding them as CElement pointers lets the three classes share one vector.
  struct Case {
    std::unique_ptr<ox::CElement> element;
    std::vector<std::string> names;  // in the order of creation
  };
  std::vector<Case> cases;
  cases.push_back({std::make_unique<ox::CHeatSource>(), {"Coolant out"}});
  cases.push_back({std::make_unique<ox::CDuctedHeatExchanger>(),
                   {"Coolant out", "Air out", "Heat transfer coefficient", "Heat exchanged", "Face velocity",
                    "Velocity ratio", "Pressure drop coefficient", "Drag"}});
  cases.push_back({std::make_unique<ox::CIntercooledHeatExchanger>(),
                   {"Coolant out", "Fluid out", "Heat rejection", "Heat transfer coefficient"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element->ClassName());
    std::vector<std::string> names;
    // The element's class name goes in with each channel, so a display name can depend on the
    // class as well as the key.
    for (const auto& channel : *c.element->Channels())
      names.push_back(ox::ChannelDisplayName(*channel, c.element->ClassName()));
    EXPECT_EQ(names, c.names);
  }

  // A long name that differs from the key is shown as given; a key with no known plain name, whose
  // long name equals the key, shows that text unchanged.
  ox::CChannel byHand;
  byHand.Key = "TOutPrimary";
  byHand.LongName = "Engine outlet";
  EXPECT_EQ(ox::ChannelDisplayName(byHand, "CHeatSource"), "Engine outlet");
  ox::CChannel unknown;
  unknown.Key = unknown.LongName = "SomethingNew";
  EXPECT_EQ(ox::ChannelDisplayName(unknown, "CHeatSource"), "SomethingNew");

  // The heading joins circuit, element and channel name with a middle dot and appends units in
  // brackets; with empty units the bracket is left off entirely.
  EXPECT_EQ(ox::ChannelHeading("Water Circuit", "Left Radiator", "Coolant out", "deg C"),
            "Water Circuit \u00b7 Left Radiator \u00b7 Coolant out [deg C]");
  EXPECT_EQ(ox::ChannelHeading("Oil Circuit", "Cooler", "Velocity ratio", ""), "Oil Circuit \u00b7 Cooler \u00b7 Velocity ratio");
}

}  // namespace
