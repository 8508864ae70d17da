/*
 * Builds the borderless About box and splash: gradient strips, the product name, a painted
 * radiator picture, and the version, build and legal texts. Load shows the box, disables its owner
 * and may start a single-shot timer whose timeout calls Unload. Unload re-enables the owner and
 * hides the box. Clicks, double-clicks, keys, Escape and closing all end in Unload; closeOnClick_
 * decides whether single clicks and keys count. showing_ stops repeated Loads from moving a box
 * that is already up.
 */
#include "ui/frm_about.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include "version.h"

namespace oxui {
namespace {

// A strip of colour from hot to cold, above and below the name.
class TitleStrip : public QWidget {
 public:
  // Fixed at 8 pixels high; the layout gives it the width.
  TitleStrip(bool hotFirst, QWidget* parent) : QWidget(parent), hotFirst_(hotFirst) { setFixedHeight(8); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The gradient spans the widget's whole current width, so it stretches with the box.
    QLinearGradient g(0, 0, width(), 0);
    const QColor hot(200, 30, 30), cold(30, 60, 200);
    // hotFirst_ decides which end is red: the strip above the name runs red to blue, and the one
    // below runs blue to red.
    g.setColorAt(0, hotFirst_ ? hot : cold);
    g.setColorAt(1, hotFirst_ ? cold : hot);
    p.fillRect(rect(), g);
  }

 private:
  bool hotFirst_;
};

// imgMain: a radiator in its duct, hot coolant entering from the left and air passing
// through the matrix from the top.
class AboutPicture : public QWidget {
 public:
  explicit AboutPicture(QWidget* parent) : QWidget(parent) {
    setObjectName("imgMain");
    setMinimumSize(320, 130);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width(), h = height();
    // The core is placed by fractions of the widget, so the drawing scales. At the minimum 320 by
    // 130 it starts near (102.4, 28.6) and measures about 115.2 by 72.8.
    const QRectF core(w * 0.32, h * 0.22, w * 0.36, h * 0.56);
    // The matrix: tubes across, fins down.
    p.setPen(QPen(QColor(90, 90, 100), 1));
    p.setBrush(QColor(225, 228, 235));
    p.drawRect(core);
    p.setPen(QPen(QColor(150, 150, 165), 1));
    // k from 1 to 13 draws 13 interior lines that split the core into 14 equal columns; the
    // outline already gives the outer edges.
    for (int k = 1; k < 14; ++k) {
      const double x = core.left() + core.width() * k / 14;
      p.drawLine(QPointF(x, core.top()), QPointF(x, core.bottom()));
    }
    p.setPen(QPen(QColor(200, 60, 50), 2));
    // Five red tubes divide the core into six equal rows.
    for (int k = 1; k < 6; ++k) {
      const double y = core.top() + core.height() * k / 6;
      p.drawLine(QPointF(core.left(), y), QPointF(core.right(), y));
    }
    // Coolant in and out.
    auto arrow = [&p](QPointF from, QPointF to, QColor colour) {
      p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(from, to);
      // d is the unit direction of the shaft and n is its normal. The head is a triangle reaching
      // 10 back from the tip and 5 to each side.
      const QPointF d = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
      const QPointF n(-d.y(), d.x());
      QPainterPath head;
      head.moveTo(to);
      head.lineTo(to - d * 10 + n * 5);
      head.lineTo(to - d * 10 - n * 5);
      head.closeSubpath();
      p.setPen(Qt::NoPen);
      p.setBrush(colour);
      p.drawPath(head);
    };
    const QColor red(220, 30, 30), blue(30, 70, 220);
    // Coolant enters red from the left and leaves a paler red on the right; both arrows stop 4
    // pixels short of the core.
    arrow(QPointF(w * 0.06, h * 0.5), QPointF(core.left() - 4, h * 0.5), red);
    arrow(QPointF(core.right() + 4, h * 0.5), QPointF(w * 0.94, h * 0.5), QColor(230, 120, 110));
    // Three air streams at 40, 50 and 60 percent of the width: darker blue entering above the
    // core, paler blue leaving below it.
    for (double f : {0.4, 0.5, 0.6}) {
      arrow(QPointF(w * f, h * 0.02), QPointF(w * f, core.top() - 3), blue);
      arrow(QPointF(w * f, core.bottom() + 3), QPointF(w * f, h * 0.98), QColor(120, 150, 235));
    }
  }
};

}  // namespace

QString VersionLabelText() {
  return QString("%1 %2.%3").arg(kVersionComments).arg(ox::kVersionMajor).arg(ox::kVersionMinor);
}

QString BuildLabelText() { return QString("Build %1").arg(ox::kVersionRevision); }

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
  setObjectName("frmAbout");
  setWindowTitle(QString("About ") + ox::kProductName);
  // Non-modal, so showing the splash does not block the caller; Load disables the owner instead of
  // running a modal loop.
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setModal(false);
  // The auto-filled background is painted white from the palette, and the labels take the dark
  // window text colour.
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::WindowText, QColor(30, 30, 30));
  setPalette(pal);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 14, 18, 14);
  layout->setSpacing(6);
  layout->addWidget(new TitleStrip(true, this));

  auto* name = new QLabel(ox::kProductName, this);
  name->setObjectName("labProductName");
  QFont nameFont("Arial Black", 30);
  nameFont.setWeight(QFont::Black);
  name->setFont(nameFont);
  name->setAlignment(Qt::AlignCenter);
  layout->addWidget(name);
  layout->addWidget(new TitleStrip(false, this));

  imgMain_ = new AboutPicture(this);
  // The dialog filters the picture's events, so clicks on the picture reach eventFilter before the
  // picture handles them.
  imgMain_->installEventFilter(this);
  // Stretch factor 1: the picture gets whatever height the fixed 480 by 340 size leaves after the
  // other rows.
  layout->addWidget(imgMain_, 1);

  auto* version = new QLabel(VersionLabelText(), this);
  version->setObjectName("lblVersion");
  version->setFont(QFont("Arial", 11));
  version->setAlignment(Qt::AlignCenter);
  layout->addWidget(version);

  auto* build = new QLabel(BuildLabelText(), this);
  build->setObjectName("labBuild");
  build->setFont(QFont("Arial", 9));
  build->setAlignment(Qt::AlignCenter);
  layout->addWidget(build);

  auto* legal = new QLabel(kLegalNotice, this);
  legal->setObjectName("labLegal");
  legal->setFont(QFont("Arial", 8));
  legal->setWordWrap(true);
  legal->setAlignment(Qt::AlignCenter);
  layout->addWidget(legal);

  setFixedSize(480, 340);
  timer_.setObjectName("tmrTimer");
  // Single shot: at most one timeout per Load, and it calls Unload.
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &frmAbout::Unload);
}

void frmAbout::Load(int interval, QWidget* owner, bool closeOnClick) {
  owner_ = owner;
  closeOnClick_ = closeOnClick;
  // The owner stays disabled until Unload. owner_ is a QPointer, so it becomes null if the owner
  // is destroyed meanwhile, and Unload then skips it.
  if (owner_) owner_->setEnabled(false);
  imgMain_->setCursor(closeOnClick ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // The box is positioned only when it is not already showing; a Load while it is up keeps it
  // where it is.
  if (!showing_) {
    // Centred over the owner when it is on screen, else on the screen.
    const QRect area = owner_ && owner_->isVisible() ? owner_->frameGeometry()
                       : screen()                     ? screen()->availableGeometry()
                                                      : QRect(0, 0, 800, 600);
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  showing_ = true;
  show();
  raise();
  activateWindow();
  setFocus();
  // Any running countdown is cancelled first. A positive interval restarts it; zero leaves it
  // stopped and records 0 so that Interval() reports it.
  timer_.stop();
  if (interval > 0) {
    timer_.setInterval(interval);
    timer_.start();
  } else {
    timer_.setInterval(0);
  }
}

void frmAbout::Unload() {
  timer_.stop();
  if (owner_) {
    owner_->setEnabled(true);
    owner_->activateWindow();
  }
  owner_ = nullptr;
  showing_ = false;
  hide();
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
  // On the picture, a double-click always closes the box, and a release closes it only with
  // closeOnClick_. Every other event goes on to QDialog.
  if (watched == imgMain_) {
    if (event->type() == QEvent::MouseButtonDblClick) {
      Unload();
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && closeOnClick_) {
      Unload();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void frmAbout::mouseReleaseEvent(QMouseEvent* event) {
  // Only a left-button release inside the box closes it. A press that is dragged out and released
  // outside does not.
  if (closeOnClick_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    Unload();
    event->accept();
    return;
  }
  QDialog::mouseReleaseEvent(event);
}

// A double-click anywhere on the box closes it, whatever closeOnClick_ is.
void frmAbout::mouseDoubleClickEvent(QMouseEvent* event) {
  Unload();
  event->accept();
}

// Without closeOnClick_, keys are ignored and propagate to the parent.
void frmAbout::keyPressEvent(QKeyEvent* event) {
  if (closeOnClick_) {
    Unload();
    event->accept();
    return;
  }
  event->ignore();
}

void frmAbout::reject() {
  // Escape counts as any other key: it closes the box only where keys close it.
  if (closeOnClick_) Unload();
}

void frmAbout::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  // Without a window frame the box needs an edge of its own against the desktop.
  QPainter p(this);
  p.setPen(QColor(120, 125, 135));
  // Shrinking the rectangle by one on the right and bottom keeps the one-pixel line inside the
  // widget.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// A close from the system goes through Unload so the owner is re-enabled; a close while already
// hidden only accepts.
void frmAbout::closeEvent(QCloseEvent* event) {
  if (showing_) Unload();
  event->accept();
}

}  // namespace oxui
