#pragma once
// Answers modal windows the way a user would, for tests that open one through the real
// command. A timer without interval looks on every turn of the event loop for a modal
// window it has not answered yet and hands it to `act`; nothing depends on how soon the
// window comes. The watch stops when it goes out of scope, whether or not a window came,
// so no later test meets a watcher of an earlier one.
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>

namespace oxtest {

class ModalWatch {
 public:
  // `act` is given each modal window once, the newest first as it comes up.
  explicit ModalWatch(std::function<void(QWidget*)> act) : act_(std::move(act)) {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start();
  }
  ~ModalWatch() { timer_.stop(); }
  ModalWatch(const ModalWatch&) = delete;
  ModalWatch& operator=(const ModalWatch&) = delete;

  // How many modal windows were answered.
  int Answered() const { return answered_; }

 private:
  void Look() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == last_ || acting_) return;
    last_ = modal;
    ++answered_;
    acting_ = true;
    act_(modal);
    acting_ = false;
  }

  std::function<void(QWidget*)> act_;
  QTimer timer_;
  QPointer<QWidget> last_;
  int answered_ = 0;
  bool acting_ = false;
};

}  // namespace oxtest
