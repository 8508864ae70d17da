#include "cli/cli_platform.h"

#include <ostream>

namespace ox::cli {

std::string ForTerminal(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

MsgResult CliPlatform::DefaultAnswer(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel:
      return MsgResult::Yes;
    case MsgButtons::OK:
    case MsgButtons::OKCancel:
    case MsgButtons::SaveDiscardCancel:
      break;
  }
  return MsgResult::OK;
}

MsgResult CliPlatform::MessageBox(const std::string& text, MsgIcon, MsgButtons buttons, const std::string&) {
  const auto [it, first] = index_.emplace(text, messages_.size());
  if (first) {
    messages_.push_back(text);
    counts_.push_back(1);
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
    first = first.substr(0, first.find('\n'));
    *echo_ << "(" << counts_[i] << " times: " << first << ")\n";
  }
  if (beeps_ == 1) *echo_ << "(1 beep)\n";
  if (beeps_ > 1) *echo_ << "(" << beeps_ << " beeps)\n";
  echo_->flush();
}

}  // namespace ox::cli
