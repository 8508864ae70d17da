// The rules of the Select Channel dialog: tree numbering, the current node, the range
// typed into the boxes; and the document copy the undo history keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/channel_tree.h"
#include "app/channel_selection.h"
#include "app/document_copy.h"
#include "model/channel.h"
#include "model/cooling_system.h"
#include "model/heat_source.h"

namespace {

std::unique_ptr<ox::CHeatSource> Source(const std::string& name) {
  auto source = std::make_unique<ox::CHeatSource>();
  source->SetName(name);
  return source;
}

// Water circuit: Engine, Heater; oil circuit: Gearbox.
std::unique_ptr<ox::CCoolingSystem> ThreeSources() {
  auto doc = ox::CCoolingSystem::MakeDefault();
  doc->AddHex("Water Circuit", Source("Engine"));
  doc->AddHex("Water Circuit", Source("Heater"));
  doc->AddHex("Oil Circuit", Source("Gearbox"));
  return doc;
}

TEST(ChannelTree, CircuitsEachFollowedByTheirElementsInDocumentOrder) {
  auto doc = ThreeSources();
  const auto tree = ox::ChannelTree(*doc);
  ASSERT_EQ(tree.size(), 5u);
  const struct {
    int16_t circuit, element;
    const char* key;
    const char* text;
  } expected[] = {{1, 0, "Water Circuit", "Water Circuit"},
                  {1, 1, "Water Circuit", "Engine"},
                  {1, 2, "Water Circuit", "Heater"},
                  {2, 0, "Oil Circuit", "Oil Circuit"},
                  {2, 1, "Oil Circuit", "Gearbox"}};
  for (std::size_t n = 0; n < tree.size(); ++n) {
    EXPECT_EQ(tree[n].circuit, expected[n].circuit) << n;
    EXPECT_EQ(tree[n].element, expected[n].element) << n;
    EXPECT_EQ(tree[n].circuitKey, expected[n].key) << n;
    EXPECT_EQ(tree[n].text, expected[n].text) << n;
  }
}

TEST(ChannelTree, CurrentNodeIsTheSelectedElementOrElseTheLastNode) {
  auto doc = ThreeSources();
  const auto tree = ox::ChannelTree(*doc);
  struct Case {
    int16_t circuit, element;
    int node;
    bool found;
  } cases[] = {
      {1, 1, 2, true}, {1, 2, 3, true}, {2, 1, 5, true},
      {1, 3, 5, false},  // an element removed since it was selected
      {2, 2, 5, false}, {0, 1, 5, false}, {3, 1, 5, false},
      {1, 0, 5, false},  // a circuit is no element
      {1, ox::kCircuitChannels, 1, true}, {2, ox::kCircuitChannels, 4, true},  // a circuit's own channels
      {3, ox::kCircuitChannels, 5, false},
  };
  for (const Case& c : cases) {
    bool found = !c.found;
    EXPECT_EQ(ox::CurrentNode(tree, c.circuit, c.element, found), c.node) << c.circuit << "/" << c.element;
    EXPECT_EQ(found, c.found) << c.circuit << "/" << c.element;
  }
  // The oil circuit counts as circuit 2 even while the water circuit is empty.
  auto oilOnly = ox::CCoolingSystem::MakeDefault();
  oilOnly->AddHex("Oil Circuit", Source("Gearbox"));
  bool found = false;
  EXPECT_EQ(ox::CurrentNode(ox::ChannelTree(*oilOnly), 2, 1, found), 3);
  EXPECT_TRUE(found);
  // A new document: two circuit nodes and no element.
  auto empty = ox::CCoolingSystem::MakeDefault();
  EXPECT_EQ(ox::CurrentNode(ox::ChannelTree(*empty), 0, 1, found), 2);
  EXPECT_FALSE(found);
}

TEST(ChannelRange, BoxesAreReadSwappedAndTheStepMadePositive) {
  struct Case {
    const char *min, *max, *step;
    double expectMin, expectMax, expectStep;
    bool swapped;
  } cases[] = {
      {"80", "120", "2", 80, 120, 2, false},
      {"10", "5", "1", 5, 10, 1, true},
      {"0", "100", "-2", 0, 100, 2, false},
      {"0", "100", "0", 0, 100, 1, false},
      {"0", "100", "abc", 0, 100, 1, false},  // no number: 0, so 1
      {"abc", "-5", "0.5", -5, 0, 0.5, true},
      {"7", "7", "1", 7, 7, 1, false},
      {" 2.5 ", "1E3", "-0.25", 2.5, 1000, 0.25, false},
      {"1E400", "3", "1", 0, 3, 1, false},  // out of range: no number
  };
  for (const Case& c : cases) {
    const ox::ChannelRange r = ox::RangeFromText(c.min, c.max, c.step);
    EXPECT_EQ(r.min, c.expectMin) << c.min << " " << c.max << " " << c.step;
    EXPECT_EQ(r.max, c.expectMax) << c.min << " " << c.max << " " << c.step;
    EXPECT_EQ(r.step, c.expectStep) << c.min << " " << c.max << " " << c.step;
    EXPECT_EQ(r.swapped, c.swapped) << c.min << " " << c.max << " " << c.step;
  }
}

TEST(ChannelRange, StoringChangesTheChannelOnlyWhenAValueDiffers) {
  ox::CChannels channels;
  ox::CChannel& c = channels.Add("TOutPrimary", "TOutPrimary", "deg C", 80, 120, 2, 2);
  EXPECT_FALSE(ox::ChangesChannel(c, ox::RangeFromText("80", "120", "2")));
  EXPECT_FALSE(ox::ChangesChannel(c, ox::RangeFromText("120", "80", "-2")));
  const ox::ChannelRange r = ox::RangeFromText("10", "5", "0");
  EXPECT_TRUE(ox::ChangesChannel(c, r));
  ox::StoreRange(c, r);
  EXPECT_EQ(c.Min, 5);
  EXPECT_EQ(c.Max, 10);
  EXPECT_EQ(c.ContourStep, 1);
}

TEST(DocumentCopy, TheCopysChannelsAreItsOwn) {
  auto doc = ThreeSources();
  ox::CChannel& original = doc->Circuit("Water Circuit").Item(2).Channels()->Item("TOutPrimary");
  original.Min = 70;
  original.ContourStep = 5;
  auto copy = ox::CopyDocument(*doc);
  ox::CChannel& copied = copy->Circuit("Water Circuit").Item(2).Channels()->Item("TOutPrimary");
  EXPECT_EQ(copied.Min, 70);  // a heat source's clone alone would start from the defaults
  EXPECT_EQ(copied.ContourStep, 5);
  copied.Max = 300;
  EXPECT_EQ(original.Max, 120);
  EXPECT_EQ(copy->Circuit("Oil Circuit").Item(1).Name(), "Gearbox");
}

}  // namespace

namespace {

// About ten bands on round steps around the results; marks of points without a number
// are left out; a flat channel gets a step either side; nothing finite fits nothing.
TEST(FitRange, RoundStepsAroundTheResults) {
  struct Case {
    std::vector<double> values;
    double min, max, step;
  };
  const std::vector<Case> cases = {
      {{81.3, 95.2, 123.9}, 80, 125, 5},        // span 42.6: step 5
      {{0.213, 0.287}, 0.21, 0.29, 0.01},      // span 0.074: step 0.01
      {{-12, 3}, -12, 4, 2},                    // span 15: step 2
      {{10, 35}, 10, 35, 2.5},                  // span 25: step 2.5
      {{50, 50}, 45, 55, 5},                    // flat: one step either side
      {{std::nan(""), 20, 30, INFINITY}, 20, 30, 1},
  };
  for (const Case& c : cases) {
    ox::ChannelRange r;
    ASSERT_TRUE(ox::FitRange(c.values, r)) << c.min;
    EXPECT_NEAR(r.min, c.min, 1e-9) << c.min;
    EXPECT_NEAR(r.max, c.max, 1e-9) << c.min;
    EXPECT_NEAR(r.step, c.step, 1e-12) << c.min;
    EXPECT_LE((r.max - r.min) / r.step, 12.0 + 1e-9);
    EXPECT_GE((r.max - r.min) / r.step, 2.0 - 1e-9);
  }
  ox::ChannelRange r;
  EXPECT_FALSE(ox::FitRange({}, r));
  EXPECT_FALSE(ox::FitRange({std::nan("")}, r));
}

}  // namespace
