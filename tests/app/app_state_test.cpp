/*
 * Tests for program start-up, File New and the channel selection, all of which work on
 * process-wide state reached through App(), Options(), ResultsAvailable() and Selection(). Each
 * fixture's SetUp and TearDown resets that state, so one test's document, file name or selection
 * cannot leak into the next. A ChannelSelection keeps circuit, element and channel as stored
 * parts. Reading a part that was never set fills it from a document, either the one passed or the
 * current one. ResetSelection throws away chosen parts and fills them again the same way.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/app_state.h"
#include "app/channel_selection.h"
#include "app/options.h"
#include "app/settings.h"
#include "model/heat_source.h"
#include "numerics/platform.h"

namespace {

// Fixture for the tests that go through the global application state rather than a local document.
class AppStateTest : public testing::Test {
 protected:
  void SetUp() override {
    // A fixed program folder makes the derived paths predictable; StartUp builds the data path and
    // help file name from it.
    ox::SetProgramFolderForTesting("/opt/oxtavel");
    ox::Selection().Clear();
  }
  // Everything the tests below change globally is put back here, so the order the tests run in
  // does not matter.
  void TearDown() override {
    ox::SetProgramFolderForTesting("");
    ox::App().CurrentSystem.reset();
    ox::App().CurrentFileName.clear();
    ox::Selection().Clear();
  }
};

TEST_F(AppStateTest, StartUpReadsOptionsAndMakesTheEmptyDefaultDocument) {
  // Saved before StartUp so that StartUp has a stored option to read; the same 4.19 must later
  // reach the water circuit's coolant capacity.
  ox::SaveSetting("Options", "CpWater", "4.19");
  // A stale file name and a stale results flag that StartUp has to clear.
  ox::App().CurrentFileName = "/data/previous.csy";
  ox::ResultsAvailable() = true;

  ox::StartUp();

  EXPECT_EQ(ox::Options().CpWater, 4.19);
  EXPECT_EQ(ox::Options().DataPath, "/opt/oxtavel/DATA");
  EXPECT_EQ(ox::App().HelpFile, "/opt/oxtavel/kalto.chm");
  EXPECT_FALSE(ox::ResultsAvailable());
  EXPECT_EQ(ox::App().CurrentFileName, "");

  ASSERT_TRUE(ox::App().CurrentSystem);
  ox::CCoolingSystem& doc = *ox::App().CurrentSystem;
  ASSERT_EQ(doc.ItemCount(), 3);
  EXPECT_EQ(doc.Item(1).Key(), "Environment");
  EXPECT_EQ(doc.Item(2).Key(), "Water Circuit");
  EXPECT_EQ(doc.Item(3).Key(), "Oil Circuit");
  EXPECT_EQ(doc.Circuit("Water Circuit").Name(), "Water Circuit");
  EXPECT_EQ(doc.Circuit("Water Circuit").CoolantType(), 1);
  EXPECT_EQ(doc.Circuit("Water Circuit").Count(), 0);
  EXPECT_EQ(doc.Circuit("Oil Circuit").Name(), "Oil Circuit");
  EXPECT_EQ(doc.Circuit("Oil Circuit").CoolantType(), 2);
  EXPECT_EQ(doc.Circuit("Oil Circuit").Count(), 0);
  // The capacities read at start reach the circuits made after them.
  EXPECT_EQ(doc.Circuit("Water Circuit").SpecificHeatCapacityCoolant(), 4.19);
}

TEST_F(AppStateTest, FileNewReplacesAnEditedDocumentAndResetsTheSelection) {
  // The first FileNew gives a document to edit; the edits and the selection below are what the
  // second FileNew must discard.
  ox::FileNew();
  ox::App().CurrentSystem->AddHex("Oil Circuit", std::make_unique<ox::CHeatSource>());
  ox::App().CurrentFileName = "/data/engine.csy";
  ox::ResultsAvailable() = true;
  ox::Selection().SetCircuitIndex(2);
  ox::Selection().SetElementIndex(1);
  ox::Selection().SetChannelKey("TOut");

  ox::FileNew();

  EXPECT_EQ(ox::App().CurrentSystem->CountHex("Oil Circuit"), 0);
  EXPECT_EQ(ox::App().CurrentFileName, "");
  EXPECT_FALSE(ox::ResultsAvailable());
  // An empty document has no circuit to select, element "1" and channel "0".
  EXPECT_EQ(ox::Selection().StoredCircuitIndex(), 0);
  EXPECT_EQ(ox::Selection().StoredElementIndex(), 1);
  EXPECT_EQ(ox::Selection().StoredChannelKey(), "0");
}

class ChannelSelectionTest : public testing::Test {
 protected:
  // The water circuit stays empty and the oil circuit gets one heat source, so a selection filled
  // from this document lands on circuit 2.
  void SetUp() override {
    doc = ox::CCoolingSystem::MakeDefault();
    doc->AddHex("Oil Circuit", std::make_unique<ox::CHeatSource>());
    firstKey = doc->GetFirstKey();
  }
  ox::ChannelSelection selection;
  std::unique_ptr<ox::CCoolingSystem> doc;
  std::string firstKey;
};

TEST_F(ChannelSelectionTest, UnsetPartsAreFilledFromTheDocumentOnRead) {
  ASSERT_NE(firstKey, "0");
  // Nothing was set, so each read takes its part from the document and stores it, as the Stored
  // checks that follow show.
  EXPECT_EQ(selection.CircuitIndex(*doc), 2);  // the water circuit is empty
  EXPECT_EQ(selection.ElementIndex(*doc), 1);
  EXPECT_EQ(selection.ChannelKey(*doc), firstKey);
  EXPECT_EQ(selection.StoredCircuitIndex(), 2);
  EXPECT_EQ(selection.StoredElementIndex(), 1);
  EXPECT_EQ(selection.StoredChannelKey(), firstKey);
}

TEST_F(ChannelSelectionTest, ChosenPartsAreKeptOnReadAndReplacedByReset) {
  selection.SetCircuitIndex(1);
  selection.SetElementIndex(3);
  selection.SetChannelKey("Drag");
  EXPECT_EQ(selection.CircuitIndex(*doc), 1);
  EXPECT_EQ(selection.ElementIndex(*doc), 3);
  EXPECT_EQ(selection.ChannelKey(*doc), "Drag");

  // ResetSelection drops the chosen circuit 1, element 3 and "Drag" and refills every part from
  // the document.
  selection.ResetSelection(*doc);
  EXPECT_EQ(selection.StoredCircuitIndex(), 2);
  EXPECT_EQ(selection.StoredElementIndex(), 1);
  EXPECT_EQ(selection.StoredChannelKey(), firstKey);
}

TEST_F(ChannelSelectionTest, ReadsWithoutADocumentArgumentUseTheCurrentDocument) {
  // The document becomes the current one, so reads without an argument resolve against it; Clear
  // drops whatever an earlier read stored in the shared selection.
  ox::App().CurrentSystem = std::move(doc);
  ox::Selection().Clear();
  EXPECT_EQ(ox::Selection().CircuitIndex(), 2);
  EXPECT_EQ(ox::Selection().ElementIndex(), 1);
  EXPECT_EQ(ox::Selection().ChannelKey(), firstKey);
  ox::App().CurrentSystem.reset();
  ox::Selection().Clear();
}

}  // namespace
