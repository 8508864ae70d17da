/*
 * Records message boxes and beeps for a run without a display and draws an optional progress line.
 * Each distinct text gets one slot in messages_ and counts_, found through index_; it is echoed
 * only the first time and counted after, and PrintSummary reports the repeats and beeps. The
 * progress line appears only once SetBusy has started the clock and the delay has passed, and any
 * new message or busy change wipes it first.
 */
#include "cli/cli_platform.h"

#include <ostream>

namespace ox::cli {

std::string ForTerminal(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a CR directly followed by LF is dropped, so "a\r\nb" becomes "a\nb" while a lone CR is
    // kept.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

MsgResult CliPlatform::DefaultAnswer(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel:
      // Questions take Yes; every other button set, SaveDiscardCancel included, takes OK.
      return MsgResult::Yes;
    case MsgButtons::OK:
    case MsgButtons::OKCancel:
    case MsgButtons::SaveDiscardCancel:
      break;
  }
  return MsgResult::OK;
}

MsgResult CliPlatform::MessageBox(const std::string& text, MsgIcon, MsgButtons buttons, const std::string&) {
  // The slot number is read before the push, so a new text maps to the index it is about to take;
  // a repeated text leaves index_ unchanged.
  const auto [it, first] = index_.emplace(text, messages_.size());
  if (first) {
    messages_.push_back(text);
    counts_.push_back(1);
    ClearProgressLine();
    if (echo_) *echo_ << ForTerminal(text) << '\n' << std::flush;
  } else {
    ++counts_[it->second];
  }
  return DefaultAnswer(buttons);
}

void CliPlatform::Beep() { ++beeps_; }

void CliPlatform::PrintSummary() const {
  if (!echo_) return;
  for (std::size_t i = 0; i < messages_.size(); ++i) {
    if (counts_[i] < 2) continue;
    std::string first = ForTerminal(messages_[i]);
    // Only the first line of a repeated message is summarised; a text without a newline is kept
    // whole.
    first = first.substr(0, first.find('\n'));
    *echo_ << "(" << counts_[i] << " times: " << first << ")\n";
  }
  if (beeps_ == 1) *echo_ << "(1 beep)\n";
  if (beeps_ > 1) *echo_ << "(" << beeps_ << " beeps)\n";
  echo_->flush();
}

void CliPlatform::SetBusy(bool busy) {
  ClearProgressLine();
  if (busy) busySince_ = std::chrono::steady_clock::now();
}

bool CliPlatform::Progress(double done) {
  // Always returns true, so a computation is never cancelled from here.
  if (!progress_ || std::chrono::steady_clock::now() - busySince_ < progressDelay_) return true;
  // A fraction of 0.425 shows as 42; the line is redrawn only when that whole percent changes.
  const int percent = static_cast<int>(done * 100);
  if (percent != shownPercent_) {
    *progress_ << "\rCalculating the range: " << percent << " %" << std::flush;
    shownPercent_ = percent;
  }
  return true;
}

// Messages and beeps start on a line of their own; the next report writes the line again.
void CliPlatform::ClearProgressLine() {
  if (!progress_ || shownPercent_ < 0) return;
  *progress_ << "\r" << std::string(32, ' ') << "\r" << std::flush;
  shownPercent_ = -1;
}

}  // namespace ox::cli
