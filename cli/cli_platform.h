#pragma once
// Platform services for a run without a display: message boxes and beeps are recorded
// (the JSON report lists them) and, when echoing, written to a stream. A flood of one
// message is kept once with a count, and the beeps as a count, so a sweep that fails at
// every grid point neither fills the memory nor buries the terminal: the first time a
// message appears it is echoed, and PrintSummary says afterwards how often each repeated
// message came and how many beeps there were. Nothing ever waits for an answer: a
// question takes its default button and the file dialogs and the folder browser answer
// as if cancelled.
#include <chrono>
#include <iosfwd>
#include <string>
#include <unordered_map>
#include <vector>

#include "numerics/platform.h"

namespace ox::cli {

class CliPlatform : public PlatformServices {
 public:
  // echo: the stream messages are written to as they first appear, or nullptr.
  explicit CliPlatform(std::ostream* echo = nullptr) : echo_(echo) {}

  MsgResult MessageBox(const std::string& text, MsgIcon icon, MsgButtons buttons, const std::string& title) override;
  void Beep() override;
  // A line "Calculating the range: 42 %" on the progress stream, rewritten in place, once
  // a long computation has run for the delay; cleared when it ends.
  void SetBusy(bool busy) override;
  bool Progress(double done) override;
  // progress: a terminal, or nullptr for no progress line.
  void SetProgressStream(std::ostream* progress, std::chrono::milliseconds delay = std::chrono::seconds(1)) {
    progress_ = progress;
    progressDelay_ = delay;
  }

  // The answer a message box with these buttons gets: its default button.
  static MsgResult DefaultAnswer(MsgButtons buttons);

  // Each distinct message text once, in the order they first appeared, and how often
  // each came.
  const std::vector<std::string>& Messages() const { return messages_; }
  const std::vector<long long>& MessageCounts() const { return counts_; }
  long long Beeps() const { return beeps_; }
  void SetEcho(std::ostream* echo) { echo_ = echo; }

  // To the echo stream: one line per message that came more than once, and the number
  // of beeps. Prints nothing when there is nothing to add.
  void PrintSummary() const;

 private:
  void ClearProgressLine();

  std::ostream* echo_;
  std::ostream* progress_ = nullptr;
  std::chrono::milliseconds progressDelay_{1000};
  std::chrono::steady_clock::time_point busySince_;
  int shownPercent_ = -1;  // -1: no progress line on the screen
  std::vector<std::string> messages_;
  std::vector<long long> counts_;
  std::unordered_map<std::string, std::size_t> index_;
  long long beeps_ = 0;
};

// A message box text for a terminal: CR LF line breaks become LF.
std::string ForTerminal(const std::string& text);

}  // namespace ox::cli
