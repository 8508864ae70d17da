/*
 * Stands in for the platform services for the length of one command. The constructor saves the
 * installed services and installs this object, so every MessageBox and Beep issued meanwhile
 * passes through it. The destructor puts the saved services back before showing the summaries, so
 * those boxes go straight to the platform. Repeats are matched on text and title together.
 */
#include "app/command_messages.h"

#include <exception>

namespace ox {

std::string MoreMessagesLikeThis(const std::string& text, long long held) {
  // held 1 gives "1 more message"; any other count takes the plural.
  return text + "\r\n\r\n... and " + std::to_string(held) + " more message" + (held == 1 ? "" : "s") +
         " like this";
}

CommandMessages::CommandMessages() : inner_(&Platform()) { SetPlatform(this); }

CommandMessages::~CommandMessages() {
  // Restored first, so the summary boxes themselves are neither counted nor held.
  SetPlatform(inner_);
  for (const Alike& a : alike_) {
    if (a.held == 0) continue;
    try {
      inner_->MessageBox(MoreMessagesLikeThis(a.text, a.held), a.icon, MsgButtons::OK, a.title);
    } catch (const std::exception&) {
      // A summary that cannot be shown is not worth ending the program over.
    }
  }
}

MsgResult CommandMessages::MessageBox(const std::string& text, MsgIcon icon, MsgButtons buttons,
                                      const std::string& title) {
  // Boxes with other buttons need the user's answer, so they are never held back.
  if (buttons != MsgButtons::OK) return inner_->MessageBox(text, icon, buttons, title);
  Alike* entry = nullptr;
  for (Alike& a : alike_)
    if (a.text == text && a.title == title) entry = &a;
  if (!entry) {
    alike_.push_back(Alike{text, title, icon});
    entry = &alike_.back();
  }
  // With kShownAlike 3, the fourth and later boxes of one text are only counted and answered OK at
  // once.
  if (entry->shown >= kShownAlike) {
    ++entry->held;
    return MsgResult::OK;
  }
  ++entry->shown;
  return inner_->MessageBox(text, icon, buttons, title);
}

void CommandMessages::Beep() {
  // The counter keeps growing, so every beep after the third is dropped for the rest of the
  // command.
  if (++beeps_ <= kShownAlike) inner_->Beep();
}

std::optional<std::string> CommandMessages::FileDialog(FileDialogMode mode, const std::string& title,
                                                       const std::string& filter, const std::string& startFolder,
                                                       const std::string& proposedName) {
  return inner_->FileDialog(mode, title, filter, startFolder, proposedName);
}

std::optional<std::string> CommandMessages::BrowseForFolder(const std::string& heading,
                                                            const std::string& startFolder) {
  return inner_->BrowseForFolder(heading, startFolder);
}

void CommandMessages::ShowHelp(int topic) { inner_->ShowHelp(topic); }
void CommandMessages::SetBusy(bool busy) { inner_->SetBusy(busy); }
bool CommandMessages::Progress(double done) { return inner_->Progress(done); }

}  // namespace ox
