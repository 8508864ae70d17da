// Access keys: within each window every Alt+letter belongs to one control, so that it acts
// at once (two controls with one key make Qt only move the focus between them).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/channel_selection.h"
#include "ui/frm_add_element.h"
#include "ui/frm_edit_matrix_file.h"
#include "ui/frm_element_properties.h"
#include "ui/frm_goal_seek.h"
#include "ui/frm_options.h"
#include "ui/frm_print.h"
#include "ui/frm_select_channels.h"
#include "ui/frm_study.h"
#include "ui/frm_warn.h"
#include "ui/output.h"
#include "ui_fixtures.h"

namespace {

// The captions that carry an access key in `window`: buttons, labels that lead to a
// field, frames, and the menu bar's titles; each with its key ("Alt+A").
std::multimap<std::string, std::string> AccessKeys(const QWidget& window) {
  // A multimap keyed by the key text keeps captions that share a key next to each other, for
  // example "Alt+A" mapped to "&Apply".
  std::multimap<std::string, std::string> keys;
  auto note = [&keys](const QString& caption) {
    // QKeySequence::mnemonic returns an empty sequence for a caption with no ampersand letter, so
    // such captions are not recorded.
    const QKeySequence key = QKeySequence::mnemonic(caption);
    if (!key.isEmpty()) keys.emplace(key.toString().toStdString(), caption.toStdString());
  };
  for (const QAbstractButton* b : window.findChildren<QAbstractButton*>()) note(b->text());
  // Only labels with a buddy are counted, because a label's access key acts through its buddy
  // control.
  for (const QLabel* l : window.findChildren<QLabel*>())
    if (l->buddy()) note(l->text());
  for (const QGroupBox* g : window.findChildren<QGroupBox*>()) note(g->title());
  // Only the menu bar's top-level titles are checked; items inside each menu are not.
  for (const QMenuBar* bar : window.findChildren<QMenuBar*>())
    for (const QAction* menu : bar->actions()) note(menu->text());
  return keys;
}

// "Alt+A: &Add... / &Apply" for every key that more than one caption carries.
std::vector<std::string> Clashes(const QWidget& window) {
  const auto keys = AccessKeys(window);
  std::vector<std::string> clashes;
  // upper_bound skips past every entry of the current key, so each key is visited once. For
  // example, the entries Alt+A to "&Add...", Alt+A to "&Apply" and Alt+O to "&OK" produce a single
  // line, "Alt+A: &Add... &Apply".
  for (auto it = keys.begin(); it != keys.end(); it = keys.upper_bound(it->first)) {
    if (keys.count(it->first) < 2) continue;
    std::string line = it->first + ":";
    for (auto [from, to] = keys.equal_range(it->first); from != to; ++from) line += " " + from->second;
    clashes.push_back(line);
  }
  return clashes;
}

class AccessKeysTest : public oxtest::MainWindowTest {
 protected:
  // The main window gets a document, a channel selection and refreshed views before any dialog is
  // built from it.
  void SetUp() override {
    MainWindowTest::SetUp();
    ox::App().CurrentSystem = oxtest::SmallSystem();
    ox::Selection().ResetSelection(*ox::App().CurrentSystem);
    oxui::RefreshOutput(*window);
  }
};

TEST_F(AccessKeysTest, EveryWindowGivesEachKeyToOneControl) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
  };
  oxui::frmMain& main = *window;
  const Case cases[] = {
      {"System Properties",
       [&main] {
         auto w = std::make_unique<oxui::frmElementProperties>(main);
         // This is the only window whose Load is called before its captions are examined.
         w->Load();
         return std::unique_ptr<QWidget>(std::move(w));
       }},
      {"Options", [] { return std::unique_ptr<QWidget>(std::make_unique<oxui::frmOptions>()); }},
      {"Select Channel", [&main] { return std::unique_ptr<QWidget>(std::make_unique<oxui::frmSelectChannels>(main)); }},
      {"Print", [] { return std::unique_ptr<QWidget>(std::make_unique<oxui::frmPrint>()); }},
      {"Matrix Data Editor", [] { return std::unique_ptr<QWidget>(std::make_unique<oxui::frmEditMatrixFile>()); }},
      {"Add Element", [] { return std::unique_ptr<QWidget>(std::make_unique<oxui::frmAddElement>()); }},
      {"Warning", [] { return std::unique_ptr<QWidget>(std::make_unique<oxui::frmWarn>()); }},
      {"Goal Seek", [&main] { return std::unique_ptr<QWidget>(std::make_unique<oxui::frmGoalSeek>(main)); }},
      {"Study", [&main] { return std::unique_ptr<QWidget>(std::make_unique<oxui::frmStudy>(main)); }},
  };
  // Each window is built fresh and destroyed at the end of its loop pass. SCOPED_TRACE adds its
  // name to any failure.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<QWidget> w = c.make();
    // Comparing against an empty vector prints every clash line when the check fails.
    EXPECT_EQ(Clashes(*w), std::vector<std::string>{});
  }
}

}  // namespace
