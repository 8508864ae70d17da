/*
 * Tests the cooling-system document, which holds an environment and engine circuits. The checks
 * cover its default items, validation messages, replacing items, element edits routed through
 * circuits, print text, cloning with range results, writing and reading files (including saves
 * that fail part-way), and drawing onto a recording surface. Ready() builds a document that is
 * valid apart from having no elements. Full() adds an element of each kind plus edited channel
 * settings, and most file tests write one of these and read it back into MakeDefault(). Fake()
 * records messages and beeps, and errors are checked by number, source and description through
 * CatchOx.
 */
#include "model/cooling_system.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "circuit_fixtures.h"
#include "model/ducted_heat_exchanger.h"
#include "model/heat_source.h"
#include "model/intercooled_heat_exchanger.h"
#include "numerics/platform.h"
#include "store/data_file.h"
#include "support/fake_platform.h"
#include "support/recording_surface.h"
#include "support/small_tmpfs.h"
#include "support/temp_dir.h"

namespace {

using ox::CCoolingSystem;
using ox::CEngineCircuit;
using ox::CEnvironment;
using ox::CHeatSource;
using oxtest::CatchOx;
using oxtest::Fake;
using oxtest::SourceAdding;

// Item keys in document order; several tests compare this order because adding a key that is
// already present moves its item to the end.
std::vector<std::string> ItemKeys(const CCoolingSystem& doc) {
  std::vector<std::string> keys;
  for (const auto& item : doc.Items()) keys.push_back(item->Key());
  return keys;
}

std::vector<std::string> ElementKeys(CCoolingSystem& doc, const std::string& circuit) {
  std::vector<std::string> keys;
  for (const auto& e : doc.Circuit(circuit).Elements()) keys.push_back(e->Key());
  return keys;
}

// Sorted so the result does not depend on the order of directory iteration; tests use it to show
// that a save, whether it fails or succeeds, leaves no other file in the folder.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A valid environment and a water circuit at 1 kg/s.
std::unique_ptr<CCoolingSystem> Ready() {
  // MakeDefault gives Environment, Water Circuit and Oil Circuit. Setting air speed, temperature,
  // flows and heat rejections leaves the missing elements as the only validation complaint.
  auto doc = CCoolingSystem::MakeDefault();
  doc->Environment().AirSpeedMax = 40;
  doc->Environment().AirTemperature = 25;
  doc->Circuit("Water Circuit").MassFlowPrimary = 1;
  doc->Circuit("Water Circuit").HeatRejection = 42;
  doc->Circuit("Oil Circuit").MassFlowPrimary = 0.5;
  doc->Circuit("Oil Circuit").HeatRejection = 21;
  return doc;
}

// The default document is invalid for two reasons, zero car velocity and no elements. Messages are
// joined with \r\n, and each item's part ends with a blank line.
TEST(CoolingSystem, TheDefaultDocument) {
  auto doc = CCoolingSystem::MakeDefault();
  EXPECT_EQ(ItemKeys(*doc), (std::vector<std::string>{"Environment", "Water Circuit", "Oil Circuit"}));
  EXPECT_EQ(doc->Circuit("Water Circuit").Name(), "Water Circuit");
  EXPECT_EQ(doc->Circuit("Water Circuit").CoolantType(), 1);
  EXPECT_EQ(doc->Circuit("Oil Circuit").CoolantType(), 2);
  EXPECT_EQ(doc->Circuit("Oil Circuit").SpecificHeatCapacityCoolant(), ox::Options().CpOil);
  EXPECT_EQ(doc->CountHex("Water Circuit"), 0);
  EXPECT_TRUE(doc->RangeData().empty());

  std::string messages;
  EXPECT_FALSE(doc->IsValid(messages));
  EXPECT_EQ(messages,
            "Environment: \r\nCar velocity is 0 m/s: without air flow through the ducts no point of the range has "
            "a solution\r\n\r\n"
            "No heat exchange elements were found\r\n");
}

// With no elements, the Oil Circuit is not asked, so its zero flow goes unreported. Once it holds
// an element, both the circuit and that element report. IsValid replaces the message text each
// time, so the final call leaves it empty.
TEST(CoolingSystem, ValidationAsksOnlyTheEnvironmentAndCircuitsThatHoldElements) {
  auto doc = Ready();
  doc->Circuit("Oil Circuit").MassFlowPrimary = 0;  // invalid, but empty
  std::string messages;
  EXPECT_FALSE(doc->IsValid(messages));
  EXPECT_EQ(messages, "No heat exchange elements were found\r\n");

  doc->AddHex("Oil Circuit", SourceAdding(1, true));
  EXPECT_FALSE(doc->IsValid(messages));
  EXPECT_EQ(messages,
            "Oil Circuit: \r\nCoolant flow rate is 0 kg/s: without coolant flow no point of the range has a solution\r\n"
            "\r\nOil Circuit: Engine Block 1: \r\nHot fluid mass flow must be greater than 0\r\n\r\n");

  doc->Circuit("Oil Circuit").MassFlowPrimary = 1;
  // The element's own complaint about its flow clears only after Build, which is called before
  // validating again.
  doc->Build();
  EXPECT_TRUE(doc->IsValid(messages));
  EXPECT_EQ(messages, "");
}

// The empty key argument leaves the circuit's own key "Water Circuit" in use. The existing item is
// replaced and the new one goes last, reachable as position 3 and by key; position 4 and an
// unknown key raise ItemNotFound.
TEST(CoolingSystem, AddingAnItemWithAKeyAlreadyPresentReplacesItAtTheEnd) {
  auto doc = CCoolingSystem::MakeDefault();
  auto water = std::make_unique<CEngineCircuit>();
  water->SetKey("Water Circuit");
  water->SetName("Water Circuit");
  water->MassFlowPrimary = 3;
  doc->AddItem("", std::move(water));
  EXPECT_EQ(ItemKeys(*doc), (std::vector<std::string>{"Environment", "Oil Circuit", "Water Circuit"}));
  EXPECT_EQ(doc->Circuit("Water Circuit").MassFlowPrimary, 3);
  EXPECT_EQ(&doc->Item(3), &doc->Item("Water Circuit"));
  EXPECT_EQ(CatchOx([&] { doc->Item(4); }).Number(), ox::err::ItemNotFound);
  EXPECT_EQ(CatchOx([&] { doc->Item("Air Circuit"); }).Number(), ox::err::ItemNotFound);
}

// A bare document has no environment. The circuit is still kept (count 1), and the ItemNotFound
// comes from the build that AddItem runs; once the environment is added, Build passes.
TEST(CoolingSystem, BuildNeedsTheEnvironment) {
  CCoolingSystem doc;
  auto circuit = std::make_unique<CEngineCircuit>();
  circuit->SetKey("Water Circuit");
  EXPECT_EQ(CatchOx([&] { doc.AddItem("Water Circuit", std::move(circuit)); }).Number(), ox::err::ItemNotFound);
  EXPECT_EQ(doc.ItemCount(), 1);
  doc.AddItem("Environment", std::make_unique<CEnvironment>());
  EXPECT_NO_THROW(doc.Build());
}

TEST(CoolingSystem, ElementEditsGoThroughTheCircuitAndRebuild) {
  auto doc = Ready();
  // AddHex returns the element it added. The element takes the circuit's heat rejection of 42, and
  // the circuit's TInAir becomes the environment's 25. A null element adds nothing and returns
  // null.
  auto* block = dynamic_cast<CHeatSource*>(doc->AddHex("Water Circuit", SourceAdding(1, true)));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->HeatRejection(), 42);
  EXPECT_EQ(doc->Circuit("Water Circuit").TInAir, 25);
  doc->AddHex("Water Circuit", std::make_unique<ox::CDuctedHeatExchanger>());
  EXPECT_EQ(doc->AddHex("Water Circuit", nullptr), nullptr);
  EXPECT_EQ(doc->CountHex("Water Circuit"), 2);

  // true moves the element one place toward the front: Duct 1 goes from second to first. Moving
  // position 1 that way again returns false.
  EXPECT_TRUE(doc->MoveHex("Water Circuit", "Duct 1", true));
  EXPECT_EQ(ElementKeys(*doc, "Water Circuit"), (std::vector<std::string>{"Duct 1", "Engine Block 1"}));
  EXPECT_FALSE(doc->MoveHex("Water Circuit", 1, true));

  // The new heat rejection of 60 reaches the block through the rebuild that RemoveHex runs;
  // nothing else tells the block.
  doc->Circuit("Water Circuit").HeatRejection = 60;
  EXPECT_TRUE(doc->RemoveHex("Water Circuit", "Duct 1"));
  EXPECT_EQ(block->HeatRejection(), 60);
  EXPECT_TRUE(doc->RemoveHex("Water Circuit", 5));
  EXPECT_EQ(doc->CountHex("Water Circuit"), 1);
  EXPECT_EQ(CatchOx([&] { doc->CountHex("Air Circuit"); }).Number(), ox::err::ItemNotFound);
}

TEST(CoolingSystem, TheFirstCircuitElementAndChannelForTheChannelSelection) {
  auto doc = Ready();
  // With no elements anywhere, the first circuit is 0 and the first key is "0".
  EXPECT_EQ(doc->GetFirstCircuit(), 0);
  EXPECT_EQ(doc->GetFirstKey(), "0");
  EXPECT_EQ(doc->GetFirstElement(), "1");

  doc->AddHex("Oil Circuit", std::make_unique<ox::CIntercooledHeatExchanger>());
  // With the intercooled element's first channel removed, the first key becomes its next channel,
  // TOutSecondary. Circuits count from 1 in item order, so the oil circuit is 2 until the water
  // circuit gets an element.
  doc->Circuit("Oil Circuit").Item(1).Channels()->Remove(1);
  EXPECT_EQ(doc->GetFirstCircuit(), 2);
  EXPECT_EQ(doc->GetFirstKey(), "TOutSecondary");

  doc->AddHex("Water Circuit", SourceAdding(1, true));
  EXPECT_EQ(doc->GetFirstCircuit(), 1);
  EXPECT_EQ(doc->GetFirstKey(), "TOutPrimary");
}

TEST(CoolingSystem, PrintDataListsEveryItemFollowedByTwoLineBreaks) {
  auto doc = Ready();
  // The text starts as "stale" to show GetPrintData replaces the string rather than appending to
  // it.
  std::string text = "stale";
  doc->GetPrintData(text);
  // The six trailing \r\n are two for each of the three items; empty circuits print nothing of
  // their own.
  EXPECT_EQ(text,
            "Environment:\r\n\tDescription = \r\n\tMax car velocity = 40 [m/s]\r\n\tAir temperature = 25 [deg C]\r\n"
            "\tAir speed range = 0 [m/s] (0 [%] of max car velocity) to 40 [m/s] in 0 steps\r\n"
            "\tHeat rejection range = 0 to 100 [%] of each circuit's heat rejection in 0 steps\r\n"
            "\tDesign point = full heat rejection at 40 [m/s]\r\n"
            "\r\n\r\n\r\n\r\n\r\n\r\n");

  doc->AddHex("Oil Circuit", SourceAdding(1, true, "Sump"));
  doc->GetPrintData(text);
  // Once it holds an element, the oil circuit is listed after the water circuit's two line breaks,
  // with each element indented one tab deeper.
  EXPECT_NE(text.find("\r\n\r\n\r\n\r\nOil Circuit:\r\n"), std::string::npos);
  EXPECT_TRUE(text.ends_with("\tSump:\r\n\t\tDescription = \r\n\t\tHeat rejection to coolant = 21 [kW]\r\n\r\n\r\n\r\n"));
}

// A heat source that cannot list itself or save itself.
class BrokenSource : public CHeatSource {
 public:
  // Listing always raises an overflow. Saving writes the heat source's normal block first and then
  // raises FileIo, so the failure arrives after part of the document has been written.
  void GetPrintData(std::string&) override { ox::RaiseOverflow("CHeatSource.GetPrintData"); }
  void WriteData(const std::string& fileName, const std::string& section) override {
    CHeatSource::WriteData(fileName, section);
    ox::Raise(ox::err::FileIo, "CHeatSource.WriteData", "Disk full");
  }
};

TEST(CoolingSystem, PrintErrorsArePassedOnUnderTheDocumentsName) {
  auto doc = Ready();
  doc->AddHex("Water Circuit", std::make_unique<BrokenSource>());
  std::string text;
  // The error is passed on under the document's source "CCoolingSystem.PrintData". Its description
  // names the circuit method in parentheses, not the element method.
  const ox::OxError e = CatchOx([&] { doc->GetPrintData(text); });
  EXPECT_EQ(e.Number(), ox::err::Overflow);
  EXPECT_EQ(e.Source(), "CCoolingSystem.PrintData");
  EXPECT_EQ(e.Description(), "Overflow (in CEngineCircuit.GetPrintData)");
}

TEST(CoolingSystem, CloneIsADeepCopyWithTheResults) {
  auto doc = Ready();
  doc->AddHex("Water Circuit", SourceAdding(1, true, "Block"));
  // A sparse range result: only one inner entry holds a grid, and the Range() access below reaches
  // it by the same three indices.
  ox::RangeResults results(3);
  results[1].resize(2);
  results[1][1].resize(10);
  results[1][1][2] = {{1.5}};
  doc->SetRange(results);

  // The clone carries the range data and TInAir. Its environment and elements are distinct
  // objects, so editing the copy leaves the original untouched.
  auto copy = doc->Clone();
  EXPECT_EQ(ItemKeys(*copy), ItemKeys(*doc));
  EXPECT_EQ(copy->RangeData(), results);
  EXPECT_EQ(copy->Range(1, 1, 2), (ox::RangeGrid{{1.5}}));
  EXPECT_EQ(copy->Environment().AirSpeedMax, 40);
  EXPECT_NE(&copy->Environment(), &doc->Environment());
  EXPECT_EQ(copy->Circuit("Water Circuit").Item(1).Name(), "Block");
  EXPECT_NE(&copy->Circuit("Water Circuit").Item(1), &doc->Circuit("Water Circuit").Item(1));
  EXPECT_EQ(copy->Circuit("Water Circuit").TInAir, 25);

  // A document whose environment came last (a file may list it so) clones with the
  // environment first.
  doc->AddItem("", doc->Environment().Clone());
  EXPECT_EQ(ItemKeys(*doc->Clone()), (std::vector<std::string>{"Environment", "Water Circuit", "Oil Circuit"}));
}

TEST(CoolingSystem, RangeAccessOutsideTheResultsIsASubscriptError) {
  auto doc = Ready();
  // No range was ever set, so any index raises SubscriptOutOfRange.
  EXPECT_EQ(CatchOx([&] { doc->Range(1, 1, 2); }).Number(), ox::err::SubscriptOutOfRange);
}

class CoolingSystemFileTest : public testing::Test {
 protected:
  // Passing -1 turns the injected save failure off, so one test's failure cannot carry into the
  // next.
  void TearDown() override { ox::CDataFile::InjectSaveFailureForTesting(-1); }

  // A document with an element of every kind and edited channel settings.
  static std::unique_ptr<CCoolingSystem> Full() {
    auto doc = Ready();
    CEnvironment& env = doc->Environment();
    env.Description = "summer";
    env.AirSpeedMinPC = 25;
    env.HeatRejectionMinPC = 60;
    env.RangeHeatSteps = 2;
    env.RangeSpeedSteps = 3;
    doc->Circuit("Water Circuit").SetDescription("coolant");
    doc->Circuit("Water Circuit").AirSpeed = 40;
    doc->AddHex("Water Circuit", SourceAdding(1, true, "Block"));
    auto* duct = doc->AddHex("Water Circuit", std::make_unique<ox::CDuctedHeatExchanger>());
    // Edited channel settings on the duct, and the oil element's HeatRejected max, let the file
    // tests check that channel blocks survive a round trip.
    ox::CChannel& drag = duct->Channels()->Item("Drag");
    drag.Min = 5;
    drag.Max = 300;
    drag.ContourStep = 25;
    auto* turbo = dynamic_cast<CHeatSource*>(doc->AddHex("Water Circuit", SourceAdding(0)));
    turbo->SetHeatRejection(8);
    turbo->SetDescription("turbo");
    doc->AddHex("Oil Circuit", std::make_unique<ox::CIntercooledHeatExchanger>());
    doc->Circuit("Oil Circuit").Item(1).Channels()->Item("HeatRejected").Max = 77;
    return doc;
  }

  oxtest::TempDir dir;
  std::string file = dir.File("system.csy");
};

TEST_F(CoolingSystemFileTest, TheDefaultDocumentReadsBackAsItWasWritten) {
  auto doc = CCoolingSystem::MakeDefault();
  doc->WriteData(file);

  ox::CDataFile store;
  store.LoadFile(file);
  EXPECT_EQ(store.GetText("SYSTEM:FILEVERSION"), "C COOLING SYSTEM 1.0");
  // The file opens with the system version, then one ELEMENT NAME per item numbered from 1, then
  // the environment's own block; there is no fourth name.
  const std::vector<std::string> head = {"SYSTEM:FILEVERSION", "SYSTEM:ELEMENT NAME 1", "SYSTEM:ELEMENT NAME 2",
                                         "SYSTEM:ELEMENT NAME 3", "Environment:FILEVERSION"};
  const auto keys = store.Keys();
  EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 5), head);
  EXPECT_EQ(store.GetText("SYSTEM:ELEMENT NAME 3"), "Oil Circuit");
  EXPECT_FALSE(store.HasKey("SYSTEM:ELEMENT NAME 4"));

  // A bare CCoolingSystem with no items is filled wholly from the file, building all three items.
  auto read = std::make_unique<CCoolingSystem>();
  read->ReadData(file);
  EXPECT_EQ(ItemKeys(*read), (std::vector<std::string>{"Environment", "Water Circuit", "Oil Circuit"}));
  EXPECT_EQ(read->Circuit("Oil Circuit").CoolantType(), 2);
  EXPECT_TRUE(Fake().messages.empty());
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"system.csy"});
}

TEST_F(CoolingSystemFileTest, ADocumentWithElementsReadsBackValueForValue) {
  auto doc = Full();
  doc->WriteData(file);
  auto read = CCoolingSystem::MakeDefault();
  read->ReadData(file);

  EXPECT_EQ(ItemKeys(*read), (std::vector<std::string>{"Environment", "Water Circuit", "Oil Circuit"}));
  EXPECT_EQ(ElementKeys(*read, "Water Circuit"),
            (std::vector<std::string>{"Engine Block 1", "Duct 1", "Heat Source 1"}));
  EXPECT_EQ(read->Environment().Description, "summer");
  EXPECT_EQ(read->Environment().RangeSpeedSteps, 3);
  EXPECT_EQ(read->Circuit("Water Circuit").Item(1).Name(), "Block");
  EXPECT_EQ(read->Circuit("Water Circuit").Item(3).Description(), "turbo");
  const ox::CChannel& drag = read->Circuit("Water Circuit").Item(2).Channels()->Item("Drag");
  EXPECT_EQ(drag.Min, 5);
  EXPECT_EQ(drag.Max, 300);
  EXPECT_EQ(drag.ContourStep, 25);
  EXPECT_EQ(read->Circuit("Oil Circuit").Item(1).Channels()->Item("HeatRejected").Max, 77);

  // Every stored key comes back: the copy writes the same file.
  const std::string again = dir.File("again.csy");
  // Writing the copy gives identical bytes, which shows that every stored key was read back.
  read->WriteData(again);
  EXPECT_EQ(oxtest::ReadAll(again), oxtest::ReadAll(file));
}

TEST_F(CoolingSystemFileTest, ElementKeysAreRenumberedOnReading) {
  auto doc = Full();
  doc->RemoveHex("Water Circuit", 1);
  // The new block is numbered Engine Block 2 while in memory. Reading renumbers each kind from 1
  // in file order, so it comes back as Engine Block 1 under its name "New block".
  doc->AddHex("Water Circuit", SourceAdding(1, true, "New block"));
  EXPECT_EQ(ElementKeys(*doc, "Water Circuit"),
            (std::vector<std::string>{"Duct 1", "Heat Source 1", "Engine Block 2"}));
  doc->WriteData(file);
  auto read = CCoolingSystem::MakeDefault();
  read->ReadData(file);
  EXPECT_EQ(ElementKeys(*read, "Water Circuit"),
            (std::vector<std::string>{"Duct 1", "Heat Source 1", "Engine Block 1"}));
  EXPECT_EQ(read->Circuit("Water Circuit").Item("Engine Block 1").Name(), "New block");
}

TEST_F(CoolingSystemFileTest, AnotherSystemVersionWarnsOnceAndStillLoads) {
  // Both an older version text and an empty one give exactly one OK message with no icon. The load
  // then continues, shown by AirSpeedMax 40, which the default document does not have.
  for (const char* version : {"C COOLING SYSTEM 0.9", ""}) {
    SCOPED_TRACE(version);
    Fake().Reset();
    auto doc = Ready();
    doc->WriteData(file);
    ox::CDataFile store;
    store.LoadFile(file);
    store.SetValue("SYSTEM:FILEVERSION", version);
    store.SaveFile(file, false);

    auto read = CCoolingSystem::MakeDefault();
    read->ReadData(file);
    ASSERT_EQ(Fake().messages.size(), 1u);
    EXPECT_EQ(Fake().messages[0].text, "Cannot load cooling system: " + file +
                                           " since file version does not match required version: "
                                           "C COOLING SYSTEM 1.0");
    EXPECT_EQ(Fake().messages[0].icon, ox::MsgIcon::None);
    EXPECT_EQ(Fake().messages[0].buttons, ox::MsgButtons::OK);
    EXPECT_EQ(read->Environment().AirSpeedMax, 40);
  }
}

// ELEMENT NAME 2 is missing, so reading stops after name 1. The environment is read (77), while
// the oil circuit keeps heat rejection 0 even though its block holds 99.
TEST_F(CoolingSystemFileTest, AGapInTheItemNumberingEndsTheRead) {
  ox::CDataFile store;
  store.SetValue("SYSTEM:FILEVERSION", "C COOLING SYSTEM 1.0");
  store.SetValue("SYSTEM:ELEMENT NAME 1", "Environment");
  store.SetValue("SYSTEM:ELEMENT NAME 3", "Oil Circuit");
  store.SaveFile(file, false);
  CEnvironment env;
  env.AirSpeedMax = 77;
  env.WriteData(file, "Environment");
  CEngineCircuit oil;
  oil.SetName("Oil Circuit");
  oil.SetKey("Oil Circuit");
  oil.HeatRejection = 99;
  oil.WriteData(file, "Oil Circuit");

  auto read = CCoolingSystem::MakeDefault();
  read->ReadData(file);
  EXPECT_EQ(read->Environment().AirSpeedMax, 77);
  EXPECT_EQ(read->Circuit("Oil Circuit").HeatRejection, 0);
  // The replaced environment moved to the end; nothing else was touched.
  EXPECT_EQ(ItemKeys(*read), (std::vector<std::string>{"Water Circuit", "Oil Circuit", "Environment"}));
}

TEST_F(CoolingSystemFileTest, ReadErrorsNameTheDocumentAndThePartThatFailed) {
  auto doc = CCoolingSystem::MakeDefault();
  // A missing file gives FileNotFound under the document's source, with the file name in the
  // description.
  ox::OxError missing = CatchOx([&] { doc->ReadData(dir.File("absent.csy")); });
  EXPECT_EQ(missing.Number(), ox::err::FileNotFound);
  EXPECT_EQ(missing.Source(), "CCoolingSystem.ReadData");
  EXPECT_NE(missing.Description().find("absent.csy"), std::string::npos);

  Ready()->WriteData(file);
  ox::CDataFile store;
  store.LoadFile(file);
  // 1e6 does not fit the 16-bit coolant type. The description names the key, the file, the value
  // and the range, with the circuit method in parentheses.
  store.SetValue("Water Circuit:COOLANT TYPE", 1e6);
  store.SaveFile(file, false);
  const ox::OxError bad = CatchOx([&] { doc->ReadData(file); });
  EXPECT_EQ(bad.Number(), ox::err::Overflow);
  EXPECT_EQ(bad.Source(), "CCoolingSystem.ReadData");
  EXPECT_EQ(bad.Description(), "Overflow: key \"Water Circuit:COOLANT TYPE\" of " + file +
                                   " holds 1000000, outside the range -32768 to 32767"
                                   " (in CEngineCircuit.ReadData)");
  // The environment read before the failure stays.
  EXPECT_EQ(doc->Environment().AirSpeedMax, 40);
}

TEST_F(CoolingSystemFileTest, ASaveThatFailsHalfWayLeavesThePreviousFileAsItWas) {
  CCoolingSystem::MakeDefault()->WriteData(file);
  const std::string before = oxtest::ReadAll(file);
  ASSERT_FALSE(before.empty());

  // The n-th save of the document's write fails: the system keys, the environment, the
  // water circuit's own block, an element's block, a channel block.
  for (int n : {0, 1, 2, 4, 6}) {
    SCOPED_TRACE(n);
    auto doc = Full();
    ox::CDataFile::InjectSaveFailureForTesting(n);
    const ox::OxError e = CatchOx([&] { doc->WriteData(file); });
    EXPECT_EQ(e.Number(), ox::err::FileIo);
    EXPECT_EQ(e.Source(), "CCoolingSystem.WriteData");
    EXPECT_EQ(oxtest::ReadAll(file), before);
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"system.csy"});
  }

  auto broken = Ready();
  // BrokenSource raises after writing its own block; the message gets the circuit method appended,
  // and the earlier file stays as it was.
  broken->AddHex("Oil Circuit", std::make_unique<BrokenSource>());
  const ox::OxError e = CatchOx([&] { broken->WriteData(file); });
  EXPECT_EQ(e.Description(), "Disk full (in CEngineCircuit.WriteData)");
  EXPECT_EQ(oxtest::ReadAll(file), before);
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"system.csy"});

  // A successful save then replaces the file.
  Full()->WriteData(file);
  EXPECT_NE(oxtest::ReadAll(file), before);
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"system.csy"});
}

TEST_F(CoolingSystemFileTest, ASaveOverAFolderOrIntoAMissingFolderFailsCleanly) {
  // A folder with contents sits at the target name. Saving there, or into a folder that does not
  // exist, fails under the document's source and leaves the folder's entries as they were.
  std::filesystem::create_directory(dir.File("taken.csy"));
  std::filesystem::create_directory(dir.File("taken.csy/inside"));
  const ox::OxError folder = CatchOx([&] { Ready()->WriteData(dir.File("taken.csy")); });
  EXPECT_EQ(folder.Source(), "CCoolingSystem.WriteData");
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"taken.csy"});

  const ox::OxError nowhere = CatchOx([&] { Ready()->WriteData(dir.File("no/such/folder.csy")); });
  EXPECT_EQ(nowhere.Source(), "CCoolingSystem.WriteData");
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"taken.csy"});
}

TEST_F(CoolingSystemFileTest, ASaveKeepsTheFilesPermissionsAndSavesThroughASymbolicLink) {
  namespace fs = std::filesystem;
  Ready()->WriteData(file);
  // The target's owner-only permissions survive the save. Saving through the link writes to the
  // target, and the link stays a link.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
  const std::string link = dir.File("link.csy");
  fs::create_symlink(file, link);

  Full()->WriteData(link);

  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string>{"link.csy", "system.csy"}));
  auto back = CCoolingSystem::MakeDefault();
  back->ReadData(file);
  EXPECT_EQ(back->CountHex("Water Circuit"), Full()->CountHex("Water Circuit"));
}

TEST_F(CoolingSystemFileTest, ASaveIntoAPipeOrDeviceWritesItAndAFullDiskKeepsTheEarlierFile) {
  namespace fs = std::filesystem;
  // A pipe gets the whole document and stays a pipe; the document reads back from it.
  const std::string fifo = dir.File("pipe.csy");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The reader must already be waiting on the pipe for the write to finish, so it runs on its own
  // thread before WriteData. Afterwards the entry is still a fifo, so the save wrote into it
  // rather than replacing it.
  auto reader = std::async(std::launch::async, [&] { return oxtest::ReadAll(fifo); });
  Full()->WriteData(fifo);
  const std::string piped = reader.get();
  EXPECT_EQ(fs::symlink_status(fifo).type(), fs::file_type::fifo);
  oxtest::WriteAll(file, piped);
  auto back = CCoolingSystem::MakeDefault();
  back->ReadData(file);
  EXPECT_EQ(back->CountHex("Water Circuit"), Full()->CountHex("Water Circuit"));

  // A name that leads to /dev/full: the reason, and the link and the device stay.
  const std::string full = dir.File("full.csy");
  // Through a link to /dev/full, the error says "Cannot save <name>: No space left on device", and
  // both the link and the character device are left in place.
  fs::create_symlink("/dev/full", full);
  const ox::OxError e = CatchOx([&] { Full()->WriteData(full); });
  EXPECT_EQ(e.Number(), ox::err::FileIo);
  EXPECT_EQ(e.Description(), "Cannot save " + full + ": No space left on device");
  EXPECT_TRUE(fs::is_symlink(full));
  EXPECT_EQ(fs::status("/dev/full").type(), fs::file_type::character);
  EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string>{"full.csy", "pipe.csy", "system.csy"}));

  // A file system that fills up half-way through the save.
  oxtest::SmallTmpfs disk("16k");
  // A 16k tmpfs needs root to mount, so the test skips without it. The 20000-character description
  // overflows the disk mid-save, and the earlier file's bytes must remain.
  if (!disk.Mounted()) GTEST_SKIP() << "a small tmpfs cannot be mounted here (needs root)";
  const std::string small = disk.File("system.csy");
  Ready()->WriteData(small);
  const std::string before = oxtest::ReadAll(small);
  auto big = Full();
  big->Environment().Description = std::string(20000, 'd');
  const ox::OxError fullDisk = CatchOx([&] { big->WriteData(small); });
  EXPECT_NE(fullDisk.Description().find("No space left on device"), std::string::npos) << fullDisk.Description();
  EXPECT_EQ(oxtest::ReadAll(small), before);
  EXPECT_EQ(FolderEntries(disk.path()), std::vector<std::string>{"system.csy"});
}

TEST(CoolingSystemDrawing, PictureLayoutScalesToTheWidestCircuitAndTheNumberOfRows) {
  auto doc = Ready();
  doc->AddHex("Water Circuit", SourceAdding(1, true));
  doc->AddHex("Water Circuit", SourceAdding(1, false));
  doc->AddHex("Oil Circuit", SourceAdding(1, true));
  oxtest::RecordingSurface surface(true, 10000, 6000);
  doc->Draw(surface);

  // On a screen surface the picture is cleared first, then the line width is set to 2, and no font
  // is set.
  ASSERT_GE(surface.calls.size(), 2u);
  EXPECT_EQ(surface.calls[0].op, "Cls");
  EXPECT_EQ(surface.calls[1].op, "Width");
  EXPECT_EQ(surface.calls[1].args[0], 2);
  EXPECT_TRUE(surface.Of("FontName").empty());

  // Across: 10000 / (0.5 + 2 + 0.5) = 3333; down: 6000 / (3 x 0.1 + 2 x 2.25) = 1250.
  const double scale = 1250;
  const auto circles = surface.Of("Circle");
  ASSERT_EQ(circles.size(), 5u);  // two engine blocks of two circles, one other source
  // The first circle's centre lies a quarter scale in plus half a scale, and its radius is a
  // quarter scale.
  EXPECT_DOUBLE_EQ(circles[0].args[0], scale * 0.25 + scale / 2);
  EXPECT_DOUBLE_EQ(circles[0].args[2], scale / 4);
  std::vector<std::string> names;
  std::vector<double> rows;
  for (const auto& p : surface.Of("Print"))
    if (p.text.ends_with("Circuit")) {
      names.push_back(p.text);
      rows.push_back(p.args[1] / scale - 1.5);
    }
  EXPECT_EQ(names, (std::vector<std::string>{"Water Circuit", "Oil Circuit"}));
  ASSERT_EQ(rows.size(), 2u);
  // The float literals match the single-precision row offsets the layout uses; comparing with 0.1
  // and 1.1 as doubles would miss by rounding.
  EXPECT_DOUBLE_EQ(rows[0], double(0.1f) * 2.25);
  EXPECT_DOUBLE_EQ(rows[1], double(1.1f) * 2.25);
}

TEST(CoolingSystemDrawing, OnThePrinterOnlyCircuitsWithElementsAreDrawn) {
  auto doc = Ready();
  doc->AddHex("Oil Circuit", SourceAdding(1, true));
  // On a printer surface nothing is cleared, Arial 8 is set, and the line width is 3. Only the oil
  // circuit, which holds the one element, is drawn.
  oxtest::RecordingSurface printer(false, 15000, 10000);
  doc->Draw(printer);
  EXPECT_TRUE(printer.Of("Cls").empty());
  EXPECT_EQ(printer.fontName, "Arial");
  EXPECT_EQ(printer.fontSize, 8);
  EXPECT_EQ(printer.Of("Width").at(0).args[0], 3);

  // One circuit of one element: across 15000 / 1.5 = 10000, down 10000 / (2 x 0.7 + 2.25).
  const double scale = std::round(10000 / (2 * double(0.7f) + 2.25));
  const auto names = printer.Of("Print");
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names[names.size() - 2].text, "Oil Circuit");
  EXPECT_DOUBLE_EQ(names[names.size() - 2].args[1], (double(0.7f) * 2.25 + 1.5) * scale);
}

TEST(CoolingSystemDrawing, ADocumentWithoutElementsOnlyClearsThePicture) {
  auto doc = CCoolingSystem::MakeDefault();
  oxtest::RecordingSurface surface(true, 1e6, 1e6);
  doc->Draw(surface);
  // Without elements the surface gets just two calls, the first of them a Cls.
  ASSERT_EQ(surface.calls.size(), 2u);
  EXPECT_EQ(surface.calls[0].op, "Cls");
}

// The bundled examples are saved solved: reading one, solving it and saving it gives the
// file as shipped, byte for byte, without a message or a beep.
TEST(BundledExamples, SolveCleanlyAndSaveAsShipped) {
  oxtest::TempDir dir;
  // Each example is read, validated, solved by Refresh and saved. The output must match the
  // shipped bytes, so the shipped files already hold their solved results. Fake() is reset per
  // file so beep and message counts apply to that file alone.
  for (const std::string name : {"minimal", "race-car", "race-car-limits", "road-car"}) {
    SCOPED_TRACE(name);
    const std::string shipped = OX_SOURCE_DIR "/examples/" + name + ".csy";
    Fake().Reset();
    auto doc = CCoolingSystem::MakeDefault();
    doc->ReadData(shipped);
    std::string messages;
    EXPECT_TRUE(doc->IsValid(messages)) << messages;
    EXPECT_TRUE(doc->Refresh());
    EXPECT_EQ(Fake().beeps, 0);
    EXPECT_TRUE(Fake().messages.empty());
    doc->WriteData(dir.File(name + ".csy"));
    EXPECT_EQ(oxtest::ReadAll(dir.File(name + ".csy")), oxtest::ReadAll(shipped));
  }
}

}  // namespace
