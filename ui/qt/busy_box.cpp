#include "ui/qt/busy_box.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFont>
#include <QString>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <mutex>

namespace ui::qt {
namespace {

constexpr int kMessagePadding = 100;
// How long, at most, the window manager or compositor is given to put the
// window on the screen, in milliseconds.
constexpr qint64 kLongestWaitToBeSeen = 2000;

// The window goes when the work is done: a close request from the desktop
// meanwhile is refused.
class RefusesClose final : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Close) return QObject::eventFilter(watched, event);
    event->ignore();
    return true;
  }
};

// A screen reader meets the busy window as an alert, named by its title with
// its message as the description, and its status line as a status bar whose
// name is what it last announced.
constexpr const char* kWindowName = "vantrel-busy-window";
constexpr const char* kStatusName = "vantrel-busy-status";

// How many changes the status line has announced, as the value of its
// accessible: Qt 6.4 tells a change of a name without the new name (it sends
// the object itself), which Orca takes for no change after the first, while it
// reads out the focused object again whenever its value changes.
constexpr const char* kAnnouncements = "vantrel-announcements";

class StatusAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit StatusAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::StatusBar) {}
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QVariant currentValue() const override { return widget()->property(kAnnouncements); }
  void setCurrentValue(const QVariant&) override {}
  QVariant maximumValue() const override { return {}; }
  QVariant minimumValue() const override { return 0; }
  QVariant minimumStepSize() const override { return 1; }
};

// A screen reader reads out the status line as it gets the focus, which
// comes as the desktop activates the window, in its own time, and it reads
// the line's name as it is when it comes to the focus event, which may be a
// second later (Orca speaks the window's alert and message first): a count
// told by a change of value meanwhile would be read twice, for the focus and
// for the change. So no change is told for kHoldAfterFocus after the line
// gets the focus (the name still follows the count, and the reader reads the
// count it finds), and where it gets the focus with no name yet, the next
// count is named at once.
class WatchesFocus final : public QObject {
 public:
  WatchesFocus(QObject* parent, QElapsedTimer& announced, QElapsedTimer& focused)
      : QObject(parent), announced_(announced), focused_(focused) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
      focused_.start();
      if (static_cast<QWidget*>(watched)->accessibleName().isEmpty()) announced_.invalidate();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QElapsedTimer& announced_;
  QElapsedTimer& focused_;
};

QAccessibleInterface* busy_accessible(const QString&, QObject* object) {
  if (object == nullptr || !object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  if (object->objectName() == QLatin1String(kWindowName))
    return new QAccessibleWidget(widget, QAccessible::AlertMessage);
  if (object->objectName() == QLatin1String(kStatusName)) return new StatusAccessible(widget);
  return nullptr;
}

void install_busy_accessible() {
  static std::once_flag once;
  std::call_once(once, [] { QAccessible::installFactory(busy_accessible); });
}

}  // namespace

BusyBox::BusyBox(const std::string& text, QWidget* owner)
    : window_(new QWidget(owner, Qt::Window)) {
  install_busy_accessible();
  window_->setObjectName(QLatin1String(kWindowName));
  window_->setWindowTitle(QStringLiteral("Busy..."));
  // Named by its title; its message is its label's, which a screen reader
  // reads after the window's name and role (as it reads a description
  // besides, the window has none, or the message would be said twice).
  window_->setAccessibleName(window_->windowTitle());
  // The main window's own place and size, so that the busy window hides it
  // exactly rather than sitting centred. The place is its inside's (the
  // window manager puts a frame around it as around the main window's): the
  // main window's frame position is only known once the manager has told its
  // frame, which some (KWin) do after the window is shown, and a frame
  // position taken before is the inside's, one title bar too low.
  if (owner != nullptr) window_->setGeometry(owner->geometry());

  message_ = new QLabel(QString::fromStdString(text), window_);
  message_->setTextFormat(Qt::PlainText);
  message_->setFont(QFont(QStringLiteral("Helvetica"), 32));
  message_->setWordWrap(true);
  message_->setAlignment(Qt::AlignCenter);

  lbl_ = new QLabel(window_);
  lbl_->setObjectName(QLatin1String(kStatusName));
  lbl_->setTextFormat(Qt::PlainText);
  lbl_->setAlignment(Qt::AlignCenter);
  // The keyboard focus rests on the status line, so that a screen reader
  // reads out what it announces; it takes no key.
  lbl_->setFocusPolicy(Qt::StrongFocus);
  lbl_->installEventFilter(new WatchesFocus(lbl_, announced_, focused_));

  // The free space around the message is the layout's, because the style
  // resets a label's own margins when it polishes it.
  auto* message_area = new QVBoxLayout;
  message_area->setContentsMargins(kMessagePadding, kMessagePadding, kMessagePadding,
                                   kMessagePadding);
  message_area->addWidget(message_);

  auto* layout = new QVBoxLayout(window_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // A long message must not stretch the window past the main window it covers.
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  // All the height the status line does not need goes to the message.
  layout->addLayout(message_area, 1);
  layout->addWidget(lbl_);

  // Qt takes a window's modality only as it is shown, so the grab is asked for
  // here; it also keeps clicks on the main window from being handled while the
  // window draws. Application-wide only: the rest of the desktop stays usable.
  window_->setWindowModality(Qt::ApplicationModal);
  window_->installEventFilter(new RefusesClose(window_));
  window_->show();
  over_main_ = std::make_unique<ModalOnMutter>(*window_);
  lbl_->setFocus(Qt::OtherFocusReason);
  // A window manager or compositor puts the window on the screen in its own
  // time, and until then nothing drawn reaches it: the work waits for that,
  // boundedly. Input stays queued meanwhile, as while the work goes on. The
  // wait is the event loop's, which the exposure ends: a sleep between looks
  // held the work back by 5 ms or more each time.
  const QDeadlineTimer deadline(kLongestWaitToBeSeen);
  QTimer by_deadline;
  by_deadline.setSingleShot(true);
  while (window_ != nullptr && window_->windowHandle() != nullptr &&
         !window_->windowHandle()->isExposed() && !deadline.hasExpired()) {
    by_deadline.start(std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime())));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                    QEventLoop::WaitForMoreEvents);
  }
  // The work then lets the toolkit draw only now and then, so the window is
  // drawn whole now.
  if (window_ != nullptr) window_->repaint();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

BusyBox::~BusyBox() {
  // What the user did meanwhile waited in the queue: it is taken now, while
  // the window still holds the program's input, so that none of it reaches
  // the main window or a dialog that comes next.
  if (window_ != nullptr) QCoreApplication::processEvents();
  delete window_;
}

void BusyBox::set_status(const std::string& text) {
  if (lbl_ == nullptr) return;
  const QString status = QString::fromStdString(text);
  // Announced to assistive technology (the status line's name, then a change
  // of its value, see kAnnouncements) at most every kAnnounceEvery, so that a
  // screen reader is not flooded with counts: the status as it is then. (The
  // name is set before the text: a label without a name of its own announces
  // every text it is given.)
  const bool just_focused = focused_.isValid() && focused_.elapsed() < kHoldAfterFocus;
  // The first count after the hold is told as soon as it comes.
  const bool hold_over = named_in_hold_ && !just_focused;
  if (!status.isEmpty() &&
      (!announced_.isValid() || announced_.elapsed() >= kAnnounceEvery || hold_over)) {
    lbl_->setAccessibleName(status);
    // Until the line has the focus, and for a while after it gets it, the
    // name alone (WatchesFocus).
    named_in_hold_ = just_focused;
    if (lbl_->hasFocus() && !just_focused) {
      const int announcements = lbl_->property(kAnnouncements).toInt() + 1;
      lbl_->setProperty(kAnnouncements, announcements);
      QAccessibleValueChangeEvent change(lbl_, announcements);
      QAccessible::updateAccessibility(&change);
    }
    announced_.start();
  }
  lbl_->setText(status);
  // Drawn at once: the work may not let the toolkit draw before the next.
  lbl_->repaint();
}

}  // namespace ui::qt
