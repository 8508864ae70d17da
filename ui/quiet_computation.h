#pragma once
// A long computation of many solutions started from a window (goal seek, a study): while
// it lives the pointer is busy, the program's progress dialog with Cancel comes once it
// has run for a while, the solutions' own messages and beeps are held back (a failed
// solution shows in its result instead) and the program's results flag is kept as it was.
#include <QString>

#include "numerics/platform.h"

namespace oxui {

class QuietComputation {
 public:
  // text: what the progress dialog says meanwhile.
  explicit QuietComputation(const QString& text);
  ~QuietComputation();
  QuietComputation(const QuietComputation&) = delete;
  QuietComputation& operator=(const QuietComputation&) = delete;

  // How far the work has come (0 to 1); false when the user cancelled.
  bool Progress(double done);

 private:
  class Forward : public ox::PlatformServices {
   public:
    explicit Forward(ox::PlatformServices& shown) : shown_(shown) {}
    ox::MsgResult MessageBox(const std::string&, ox::MsgIcon, ox::MsgButtons buttons, const std::string&) override {
      return buttons == ox::MsgButtons::OK || buttons == ox::MsgButtons::OKCancel ? ox::MsgResult::OK
                                                                                  : ox::MsgResult::Yes;
    }
    void Beep() override {}
    void SetBusy(bool busy) override { shown_.SetBusy(busy); }
    bool Progress(double done) override { return shown_.Progress(done); }

   private:
    ox::PlatformServices& shown_;
  };

  ox::PlatformServices& shown_;
  Forward forward_;
  ox::PlatformServices* previousThread_;
  bool results_;
  QString previousText_;
};

}  // namespace oxui
