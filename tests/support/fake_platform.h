#pragma once
// A recording stand-in for the platform services: every message box and beep is logged,
// dialogs are answered from queues the test fills.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "numerics/platform.h"

namespace oxtest {

struct ShownMessage {
  std::string text;
  ox::MsgIcon icon;
  ox::MsgButtons buttons;
  std::string title;
};

class FakePlatform : public ox::PlatformServices {
 public:
  ox::MsgResult MessageBox(const std::string& text, ox::MsgIcon icon, ox::MsgButtons buttons,
                           const std::string& title) override;
  void Beep() override { ++beeps; }
  std::optional<std::string> FileDialog(ox::FileDialogMode mode, const std::string& title, const std::string& filter,
                                        const std::string& startFolder, const std::string& proposedName) override;
  std::optional<std::string> BrowseForFolder(const std::string& heading, const std::string& startFolder) override;
  void ShowHelp(int topic) override { helpTopics.push_back(topic); }
  void SetBusy(bool busy) override { busyCalls.push_back(busy); }
  // The user's stop button: a sweep reports progress and stops once this is set.
  bool Progress(double) override { return !stopSweeps; }

  void Reset();
  std::vector<std::string> Texts() const;

  std::vector<ShownMessage> messages;
  int beeps = 0;
  std::vector<int> helpTopics;
  std::vector<bool> busyCalls;
  bool stopSweeps = false;

  // Answers for message boxes (default: OK / Yes by the buttons; Discard to the
  // question about unsaved changes).
  std::deque<ox::MsgResult> answers;

  struct DialogCall {
    ox::FileDialogMode mode;
    std::string title, filter, startFolder, proposedName;
  };
  std::vector<DialogCall> dialogCalls;
  // Answers for file dialogs and the folder browser; nullopt = cancelled. Empty queue = cancel.
  std::deque<std::optional<std::string>> fileAnswers;
  std::deque<std::optional<std::string>> folderAnswers;
  std::vector<std::string> folderHeadings;
};

// The fake installed for every test (test_main resets it before each test).
FakePlatform& Fake();

}  // namespace oxtest
