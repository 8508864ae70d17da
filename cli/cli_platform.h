#pragma once
// Platform services for a run without a display: message boxes and beeps are recorded
// in order (the JSON report lists them) and, when echoing, written to a stream as they
// happen. Nothing ever waits for an answer: a question takes its default button and the
// file dialogs and the folder browser answer as if cancelled.
#include <iosfwd>
#include <string>
#include <vector>

#include "numerics/platform.h"

namespace ox::cli {

class CliPlatform : public PlatformServices {
 public:
  // echo: the stream messages and beeps are written to as they happen, or nullptr.
  explicit CliPlatform(std::ostream* echo = nullptr) : echo_(echo) {}

  MsgResult MessageBox(const std::string& text, MsgIcon icon, MsgButtons buttons, const std::string& title) override;
  void Beep() override;

  // The answer a message box with these buttons gets: its default button.
  static MsgResult DefaultAnswer(MsgButtons buttons);

  const std::vector<std::string>& Messages() const { return messages_; }
  int Beeps() const { return beeps_; }
  void SetEcho(std::ostream* echo) { echo_ = echo; }

 private:
  std::ostream* echo_;
  std::vector<std::string> messages_;
  int beeps_ = 0;
};

}  // namespace ox::cli
