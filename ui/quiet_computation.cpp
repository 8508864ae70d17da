#include "ui/quiet_computation.h"

namespace oxui {

QuietComputation::QuietComputation()
    : shown_(ox::Platform()), forward_(shown_), previousThread_(ox::ThreadPlatform()), results_(ox::ResultsAvailable()) {
  shown_.SetBusy(true);
  ox::SetThreadPlatform(&forward_);
}

QuietComputation::~QuietComputation() {
  ox::SetThreadPlatform(previousThread_);
  shown_.SetBusy(false);
  ox::ResultsAvailable() = results_;
}

bool QuietComputation::Progress(double done) { return shown_.Progress(done); }

}  // namespace oxui
