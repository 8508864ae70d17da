#include "cli/cli_platform.h"

#include <ostream>

namespace ox::cli {

namespace {

// Message texts use CR LF line breaks; a terminal wants plain LF.
std::string ForTerminal(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

}  // namespace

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
  messages_.push_back(text);
  if (echo_) *echo_ << ForTerminal(text) << '\n' << std::flush;
  return DefaultAnswer(buttons);
}

void CliPlatform::Beep() {
  ++beeps_;
  if (echo_) *echo_ << "(beep)\n" << std::flush;
}

}  // namespace ox::cli
