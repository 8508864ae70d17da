// Select Channel: the tree and list it opens with, the range stored from its boxes, the
// buttons, its place in the settings and the menu and toolbar that open it.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUndoStack>

#include "app/app_state.h"
#include "app/channel_selection.h"
#include "model/cooling_system.h"
#include "app/settings.h"
#include "model/channel.h"
#include "ui/frm_select_channels.h"
#include "ui/numeric_field.h"
#include "support/modal_watch.h"
#include "ui_fixtures.h"

namespace {

using oxtest::Fake;

// SetUp opens the saved small system and then resets the fake platform, so beeps and messages
// counted in a test come only from that test.
class SelectChannels : public oxtest::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    window->FileOpen(SaveSmallSystem("small.csy"));
    Fake().Reset();
  }
  // The dialog as the menu opens it, without the modal loop.
  oxui::frmSelectChannels& Open() {
    // Prepare fills the tree, list and boxes from the current selection. show() is used instead of
    // the modal loop, so the test can drive the widgets and calls return at once.
    oxui::frmSelectChannels& dialog = window->SelectChannels();
    dialog.Prepare();
    dialog.show();
    return dialog;
  }
  ox::CChannel& Channel(int element, const char* key) {
    // The element is looked up in the current document on each call, so a document replaced later
    // is the one that gets read.
    return ox::App().CurrentSystem->Circuit("Water Circuit").Item(element).Channels()->Item(key);
  }
  static std::string Current(QTreeWidget& tree) {
    // Gives an empty string when the tree has no current item.
    return tree.currentItem() ? tree.currentItem()->text(0).toStdString() : "";
  }
  static std::vector<std::string> Entries(QListWidget& list) {
    std::vector<std::string> texts;
    for (int i = 0; i < list.count(); ++i) texts.push_back(list.item(i)->text().toStdString());
    return texts;
  }
  // The text is set directly, with no key events, so the dialog reads the boxes only when a button
  // is clicked.
  static void Type(QLineEdit& box, const char* text) { box.setText(text); }
};

TEST_F(SelectChannels, OpensOnTheCurrentElementAndChannelWithItsRange) {
  // The selection is set before Open so that Prepare lands on element 2, the Radiator, and on its
  // VAir channel.
  ox::Selection().SetElementIndex(2);
  ox::Selection().SetChannelKey("VAir");
  auto& dialog = Open();
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Select Channel");
  QTreeWidget& tree = dialog.Tree();
  ASSERT_EQ(tree.topLevelItemCount(), 2);
  EXPECT_EQ(tree.topLevelItem(0)->text(0).toStdString(), "Water Circuit");
  // The water circuit is expanded and holds two elements; the oil circuit has none.
  EXPECT_TRUE(tree.topLevelItem(0)->isExpanded());
  ASSERT_EQ(tree.topLevelItem(0)->childCount(), 2);
  EXPECT_EQ(tree.topLevelItem(0)->child(0)->text(0).toStdString(), "Engine");
  EXPECT_EQ(tree.topLevelItem(1)->text(0).toStdString(), "Oil Circuit");
  EXPECT_EQ(tree.topLevelItem(1)->childCount(), 0);
  EXPECT_EQ(Current(tree), "Radiator");
  // Each channel in plain words with its key beside it (a key that is the name alone).
  EXPECT_EQ(Entries(dialog.ChannelList()),
            (std::vector<std::string>{"Coolant out (TOutPrimary)", "Air out (TOutAir)",
                                      "Heat transfer coefficient (HeatTransferCoeff)", "Heat exchanged (HeatRejected)",
                                      "Face velocity (VAir)", "Velocity ratio (VRatio)",
                                      "Pressure drop coefficient (PressureDrop)", "Drag"}));
  ASSERT_TRUE(dialog.ChannelList().currentItem());
  EXPECT_EQ(dialog.ChannelList().currentItem()->text().toStdString(), "Face velocity (VAir)");
  // The tooltip puts the description, the key and the units together.
  EXPECT_EQ(dialog.ChannelList().currentItem()->toolTip().toStdString(), "Face velocity: channel VAir, m/s");
  EXPECT_EQ(dialog.MinBox().text().toStdString(), "0");
  EXPECT_EQ(dialog.MaxBox().text().toStdString(), "50");
  EXPECT_EQ(dialog.StepBox().text().toStdString(), "2");
  EXPECT_EQ(dialog.UnitsLabel().text().toStdString(), "m/s");
  // No beep is expected, because the stored element and channel both exist.
  EXPECT_EQ(Fake().beeps, 0);

  // Another element lists its own channels, the first one shown.
  tree.setCurrentItem(tree.topLevelItem(0)->child(0));
  // Choosing another element refills the list and shows its first channel's range and units:
  // TOutPrimary, with a maximum of 120 deg C.
  EXPECT_EQ(Entries(dialog.ChannelList()), (std::vector<std::string>{"Coolant out (TOutPrimary)"}));
  EXPECT_EQ(dialog.MaxBox().text().toStdString(), "120");
  EXPECT_EQ(dialog.UnitsLabel().text().toStdString(), "deg C");
  // A circuit lists nothing.
  tree.setCurrentItem(tree.topLevelItem(1));
  EXPECT_EQ(dialog.ChannelList().count(), 0);
}

TEST_F(SelectChannels, AGoneElementBeepsAndSelectsTheLastNode) {
  // Index 5 is past the water circuit's two elements. Prepare beeps once and falls back to the
  // last top-level node, the empty Oil Circuit.
  ox::Selection().SetElementIndex(5);
  auto& dialog = Open();
  EXPECT_EQ(Fake().beeps, 1);
  EXPECT_EQ(Current(dialog.Tree()), "Oil Circuit");
  EXPECT_EQ(dialog.ChannelList().count(), 0);
}

TEST_F(SelectChannels, RangesAreSwappedAndStepsMadePositiveAndEachStoreIsOneUndoStep) {
  ox::Selection().SetElementIndex(2);
  ox::Selection().SetChannelKey("TOutAir");
  auto& dialog = Open();
  // Traces of the rows: min 10 and max 5 are swapped to 5..10. A step of -2 is stored as 2, and a
  // step of 0 as 1. "abc" in the max box is read as 0, and since 70.5 > 0 the ends swap to
  // 0..70.5. The boxes are then rewritten with the stored values.
  struct Case {
    const char *min, *max, *step;
    double storedMin, storedMax, storedStep;
    const char *shownMin, *shownMax, *shownStep;
  } cases[] = {
      {"10", "5", "1", 5, 10, 1, "5", "10", "1"},
      {"60", "110", "-2", 60, 110, 2, "60", "110", "2"},
      {"60", "110", "0", 60, 110, 1, "60", "110", "1"},
      {"70.5", "abc", "2.5", 0, 70.5, 2.5, "0", "70.5", "2.5"},
  };
  int steps = 0;
  for (const Case& c : cases) {
    Type(dialog.MinBox(), c.min);
    Type(dialog.MaxBox(), c.max);
    Type(dialog.StepBox(), c.step);
    dialog.ApplyButton().click();
    const ox::CChannel& channel = Channel(2, "TOutAir");
    EXPECT_EQ(channel.Min, c.storedMin) << c.min << " " << c.max << " " << c.step;
    EXPECT_EQ(channel.Max, c.storedMax) << c.min << " " << c.max << " " << c.step;
    EXPECT_EQ(channel.ContourStep, c.storedStep) << c.min << " " << c.max << " " << c.step;
    EXPECT_EQ(dialog.MinBox().text().toStdString(), c.shownMin);
    EXPECT_EQ(dialog.MaxBox().text().toStdString(), c.shownMax);
    EXPECT_EQ(dialog.StepBox().text().toStdString(), c.shownStep);
    EXPECT_TRUE(dialog.isVisible());  // Apply keeps the window open
    // Each Apply adds exactly one entry to the undo history, so the count rises by one for each
    // case.
    EXPECT_EQ(window->History().count(), ++steps);
  }
  EXPECT_EQ(window->MenuItem("mnuEUndo")->text().toStdString(), "&Undo Channel Range");
  // The caption gains " *" once the document is modified.
  EXPECT_EQ(Caption(), oxtest::ProductAndVersion() + " - [small *]");
  // Apply also stores the element and channel as the selection.
  EXPECT_EQ(ox::Selection().StoredElementIndex(), 2);
  EXPECT_EQ(ox::Selection().StoredChannelKey(), "TOutAir");
  EXPECT_EQ(Fake().beeps, 0);
  // If a message did appear, its text is streamed so the failure shows it.
  EXPECT_TRUE(Fake().messages.empty()) << Fake().Texts().front();
}

TEST_F(SelectChannels, ChoosingAnotherChannelWithItsRangeUnchangedIsNoChangeOfTheDocument) {
  auto& dialog = Open();
  // Without a stored selection the dialog starts on element 1, the Engine.
  EXPECT_EQ(ox::Selection().StoredElementIndex(), 1);
  dialog.Tree().setCurrentItem(dialog.Tree().topLevelItem(0)->child(1));
  dialog.ChannelList().setCurrentRow(3);  // HeatRejected
  dialog.OkButton().click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(ox::Selection().StoredCircuitIndex(), 1);
  EXPECT_EQ(ox::Selection().StoredElementIndex(), 2);
  EXPECT_EQ(ox::Selection().StoredChannelKey(), "HeatRejected");
  // Only the selection changed, not a range, so nothing enters the history and the document stays
  // unmodified. The table's first cell still names the new channel.
  EXPECT_EQ(window->History().count(), 0);
  EXPECT_FALSE(window->IsModified());
  EXPECT_EQ(window->Table().Text(0, 0).toStdString(), "Water Circuit \u00b7 Radiator \u00b7 Heat exchanged");
}

TEST_F(SelectChannels, ACircuitListsItsOwnChannelsAndShowsTheOneChosen) {
  auto& dialog = Open();
  // The water circuit without a coolant limit: its hottest coolant temperature only.
  dialog.Tree().setCurrentItem(dialog.Tree().topLevelItem(0));
  // Without a coolant limit, the water circuit itself offers only its hottest coolant temperature.
  EXPECT_EQ(Entries(dialog.ChannelList()), (std::vector<std::string>{"Hottest coolant"}));
  Type(dialog.MinBox(), "1");
  dialog.OkButton().click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(Fake().beeps, 0);
  EXPECT_EQ(ox::App().CurrentSystem->Circuit("Water Circuit").Channels()->Item("Hottest coolant").Min, 1);
  EXPECT_EQ(window->History().count(), 1);
  // kCircuitChannels in place of an element index marks the stored selection as a circuit-level
  // channel.
  EXPECT_EQ(ox::Selection().StoredElementIndex(), ox::kCircuitChannels);
  EXPECT_EQ(window->Table().Text(0, 0).toStdString(), "Water Circuit \u00b7 Hottest coolant");
  // Opened again, the dialog stands on the circuit and its channel.
  auto& again = Open();
  EXPECT_EQ(Current(again.Tree()), "Water Circuit");
  ASSERT_TRUE(again.ChannelList().currentItem());
  EXPECT_EQ(again.ChannelList().currentItem()->text().toStdString(), "Hottest coolant");
  again.close();
  // With a limit the margin and the ambient limit join it.
  auto next = ox::App().CurrentSystem->Clone();
  // The limit is set on a clone and goes in through ApplyDocument. After that, the circuit lists
  // the margin and the ambient limit as well.
  next->Circuit("Water Circuit").CoolantLimit = 100;
  ASSERT_TRUE(window->ApplyDocument(std::move(next), "limit", {1, 1, "TOutPrimary"}));
  auto& limited = Open();
  limited.Tree().setCurrentItem(limited.Tree().topLevelItem(0));
  EXPECT_EQ(Entries(limited.ChannelList()), (std::vector<std::string>{"Hottest coolant", "Margin", "Ambient limit"}));
  limited.close();
}

TEST_F(SelectChannels, ACircuitWithoutChannelsAppliesNothingAndOkStaysOpen) {
  auto& dialog = Open();
  // With the empty oil circuit chosen there is no channel, so OK stores nothing, does not beep and
  // keeps the window open.
  dialog.Tree().setCurrentItem(dialog.Tree().topLevelItem(1));  // the empty oil circuit
  EXPECT_EQ(dialog.ChannelList().count(), 0);
  Type(dialog.MinBox(), "1");
  dialog.OkButton().click();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(Fake().beeps, 0);
  // 80 is the Engine's stored minimum in the saved small system, so the typed "1" never reached
  // it.
  EXPECT_EQ(Channel(1, "TOutPrimary").Min, 80);
  EXPECT_EQ(window->History().count(), 0);
  // An element removed behind the tree's back: a beep, nothing stored.
  dialog.Tree().setCurrentItem(dialog.Tree().topLevelItem(0)->child(1));
  // The Radiator is removed on a clone that replaces the document directly, so the tree still
  // shows it. Apply then finds no element, beeps once and stores nothing.
  auto next = ox::App().CurrentSystem->Clone();
  next->RemoveHex("Water Circuit", 2);
  ox::App().CurrentSystem = std::move(next);
  Fake().Reset();
  dialog.ApplyButton().click();
  EXPECT_EQ(Fake().beeps, 1);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(window->History().count(), 0);
}

// A range stored into a document whose calculation fails (a grid the sweep refuses) or is
// stopped by the user is not applied: OK keeps the window open, and the document, its
// range, the history, the caption and the views stay as they were.
TEST_F(SelectChannels, ARangeWhoseCalculationFailsOrIsStoppedChangesNothing) {
  // The first case saves a file with 2000 speed steps, which the sweep refuses with one message.
  // The second keeps 3 steps but has the fake platform stop the sweep, which gives no message.
  struct Case {
    const char* what;
    int speedSteps;
    bool stop;
    std::vector<std::string> messages;
  } cases[] = {
      {"2000 speed steps", 2000, false,
       {"The system could not be calculated. The number of steps in the speed range must not be greater than "
        "1000."}},
      {"stopped", 3, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case opens its own file, so every snapshot below is taken after that opening.
    window->FileOpen(SaveSmallSystem("range.csy", c.speedSteps));
    const ox::CCoolingSystem* document = ox::App().CurrentSystem.get();
    const bool results = ox::ResultsAvailable();
    const std::string caption = Caption(), views = Visible();
    auto& dialog = Open();
    Type(dialog.MinBox(), "61");
    // The reset comes after opening and Prepare, so only what OK causes is counted.
    Fake().Reset();
    Fake().stopSweeps = c.stop;
    dialog.OkButton().click();
    EXPECT_EQ(Fake().Texts(), c.messages);
    EXPECT_TRUE(dialog.isVisible());
    // The same pointer shows the document was not replaced by the recalculated copy.
    EXPECT_EQ(ox::App().CurrentSystem.get(), document);
    EXPECT_EQ(Channel(1, "TOutPrimary").Min, 80);
    EXPECT_EQ(window->History().count(), 0);
    EXPECT_FALSE(window->IsModified());
    EXPECT_EQ(Caption(), caption);
    EXPECT_EQ(ox::ResultsAvailable(), results);
    EXPECT_EQ(Visible(), views);
    dialog.CancelButton().click();
    // The stop is turned off again so the next case and later tests run their sweeps to the end.
    Fake().stopSweeps = false;
  }
}

TEST_F(SelectChannels, CancelStoresNothingAndApplyKeepsThePlace) {
  auto& dialog = Open();
  // The letter O makes the text no number; the field reports that through IsNumber.
  Type(dialog.MinBox(), "8O");  // a letter O for a zero: shown in red
  auto* min = qobject_cast<oxui::NumericField*>(&dialog.MinBox());
  ASSERT_TRUE(min);
  EXPECT_FALSE(min->IsNumber());
  Type(dialog.MaxBox(), "99");
  dialog.CancelButton().click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(Channel(1, "TOutPrimary").Max, 120);
  // Cancel writes no window position to the settings.
  EXPECT_EQ(ox::GetSetting("Position", "ElementPropertiesLeft", "absent"), "absent");

  auto& again = Open();
  EXPECT_EQ(again.MaxBox().text().toStdString(), "120");
  again.move(40, 30);
  again.ApplyButton().click();
  // Each stored coordinate is 15 times the pixel position: 40 gives 600 and 30 gives 450.
  EXPECT_EQ(ox::GetSetting("Position", "ElementPropertiesLeft", ""), "600");
  EXPECT_EQ(ox::GetSetting("Position", "ElementPropertiesTop", ""), "450");
  again.CancelButton().click();
  again.move(300, 200);
  Open();
  // Opening again after the move to 300,200 puts the window back at the position saved by Apply.
  EXPECT_EQ(again.pos(), QPoint(40, 30));
}

TEST_F(SelectChannels, MenuAndToolbarOpenItModally) {
  // The three ways are the menu item, the tool button's action and a toolbar click. Each one must
  // open the dialog modally; the watch clicks cmdCancel so the modal loop ends and the call
  // returns.
  for (int way = 0; way < 3; ++way) {
    std::string title;
    bool modal = false;
    oxtest::ModalWatch watch([&title, &modal](QWidget* shown) {
      title = shown->windowTitle().toStdString();
      modal = shown->isModal();
      shown->findChild<QPushButton*>("cmdCancel")->click();
    });
    if (way == 0) window->MenuItem("mnuVSelectChannels")->trigger();
    else if (way == 1) window->ToolButton("channels")->trigger();
    else window->ToolbarClick("channels");
    EXPECT_EQ(title, "Select Channel") << way;
    EXPECT_TRUE(modal) << way;
  }
}

}  // namespace
