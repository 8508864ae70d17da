#pragma once
// One command's messages, kept from flooding the user. While a CommandMessages is alive
// it stands in front of the installed platform services: the first three message boxes
// with the same text and only an OK button are shown as usual, later ones are counted
// instead of shown, and when the command ends one more box shows the text with
// "... and N more messages like this". Beeps beyond the third are dropped. Questions,
// dialogs and everything else pass straight through. A file whose 500 elements name a
// missing matrix file so gives four boxes instead of 501.
#include <optional>
#include <string>
#include <vector>

#include "numerics/platform.h"

namespace ox {

class CommandMessages : public PlatformServices {
 public:
  // Boxes of one text shown before the rest are counted.
  static constexpr int kShownAlike = 3;

  CommandMessages();   // installs itself over the current services
  ~CommandMessages() override;  // shows the summaries, puts the previous services back
  CommandMessages(const CommandMessages&) = delete;
  CommandMessages& operator=(const CommandMessages&) = delete;

  MsgResult MessageBox(const std::string& text, MsgIcon icon, MsgButtons buttons, const std::string& title) override;
  void Beep() override;
  std::optional<std::string> FileDialog(FileDialogMode mode, const std::string& title, const std::string& filter,
                                        const std::string& startFolder, const std::string& proposedName) override;
  std::optional<std::string> BrowseForFolder(const std::string& heading, const std::string& startFolder) override;
  void ShowHelp(int topic) override;
  void SetBusy(bool busy) override;
  bool Progress(double done) override;

 private:
  struct Alike {
    std::string text, title;
    MsgIcon icon;
    int shown = 0;
    long long held = 0;
  };
  PlatformServices* inner_;
  std::vector<Alike> alike_;
  long long beeps_ = 0;
};

// The summary box's text for a message held back held times.
std::string MoreMessagesLikeThis(const std::string& text, long long held);

}  // namespace ox
