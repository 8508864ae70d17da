/*
 * The constructor marks the shown platform busy, swaps in the progress text and routes this
 * thread's platform calls to a Forward that answers questions unseen. The destructor undoes each
 * step in reverse and restores the saved results flag.
 */
#include "ui/quiet_computation.h"

#include "ui/qt_platform.h"

namespace oxui {

QuietComputation::QuietComputation(const QString& text)
    : shown_(ox::Platform()), forward_(shown_), previousThread_(ox::ThreadPlatform()), results_(ox::ResultsAvailable()) {
  if (auto* qt = dynamic_cast<QtPlatform*>(&shown_)) previousText_ = qt->SetProgressText(text);
  shown_.SetBusy(true);
  ox::SetThreadPlatform(&forward_);
}

QuietComputation::~QuietComputation() {
  ox::SetThreadPlatform(previousThread_);
  shown_.SetBusy(false);
  if (auto* qt = dynamic_cast<QtPlatform*>(&shown_); qt && !previousText_.isEmpty()) qt->SetProgressText(previousText_);
  ox::ResultsAvailable() = results_;
}

bool QuietComputation::Progress(double done) { return shown_.Progress(done); }

}  // namespace oxui
