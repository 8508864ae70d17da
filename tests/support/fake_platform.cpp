/*
 * Test double for the platform's message box, file dialog and folder browser. Each call records
 * its arguments and answers from a queue the test fills beforehand, first in, first out. With no
 * queued answer it falls back to a fixed reply.
 */
#include "support/fake_platform.h"

namespace oxtest {

ox::MsgResult FakePlatform::MessageBox(const std::string& text, ox::MsgIcon icon, ox::MsgButtons buttons,
                                       const std::string& title) {
  messages.push_back({text, icon, buttons, title});
  if (!answers.empty()) {
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
  // Unsaved changes are discarded unless a test answers otherwise.
  if (buttons == ox::MsgButtons::SaveDiscardCancel) return ox::MsgResult::No;
  // Yes/no questions default to Yes; every other button set gets OK.
  return (buttons == ox::MsgButtons::YesNo || buttons == ox::MsgButtons::YesNoCancel) ? ox::MsgResult::Yes
                                                                                        : ox::MsgResult::OK;
}

std::optional<std::string> FakePlatform::FileDialog(ox::FileDialogMode mode, const std::string& title,
                                                    const std::string& filter, const std::string& startFolder,
                                                    const std::string& proposedName) {
  dialogCalls.push_back({mode, title, filter, startFolder, proposedName});
  // An empty queue acts like a cancelled dialog.
  if (fileAnswers.empty()) return std::nullopt;
  auto a = fileAnswers.front();
  fileAnswers.pop_front();
  return a;
}

// The second argument is ignored.
std::optional<std::string> FakePlatform::BrowseForFolder(const std::string& heading, const std::string&) {
  folderHeadings.push_back(heading);
  if (folderAnswers.empty()) return std::nullopt;
  auto a = folderAnswers.front();
  folderAnswers.pop_front();
  return a;
}

// Assigning a fresh object clears both the records and any unused answers.
void FakePlatform::Reset() { *this = FakePlatform(); }

std::vector<std::string> FakePlatform::Texts() const {
  std::vector<std::string> out;
  for (const auto& m : messages) out.push_back(m.text);
  return out;
}

// One fake is shared by the whole process, so its state carries over between tests until `Reset`
// is called.
FakePlatform& Fake() {
  static FakePlatform fake;
  return fake;
}

}  // namespace oxtest
