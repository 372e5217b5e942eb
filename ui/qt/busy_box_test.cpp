#include "ui/qt/busy_box.hpp"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "ui/qt/qt_main_window.hpp"
#include "ui/testing/port_cases.hpp"

namespace ui::qt {
namespace {

const std::string& kLongText = port_cases::kLongBusyText;

// Every widget that has been painted since it was made, whoever sent the paint.
class PaintRecorder : public QObject {
 public:
  // A filter on the application object sees an event before its receiver does, so one recorder
  // covers all widgets without touching them.
  PaintRecorder() { QApplication::instance()->installEventFilter(this); }
  ~PaintRecorder() override { QApplication::instance()->removeEventFilter(this); }

  bool painted(const QObject* widget) const { return painted_.contains(widget); }

 protected:
  // Returning false lets the event go on to its widget; true would swallow it and nothing would be
  // drawn.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted_.insert(watched);
    return false;
  }

 private:
  // The pointers are only compared, not followed, so a recorded widget may die before the
  // recorder.
  std::set<const QObject*> painted_;
};

// The area a label draws its text in, in its window's coordinates.
QRect text_area(const QLabel* label) {
  // contentsRect is in the label's own coordinates and leaves out its contents margins; mapTo then
  // shifts the corner into the window's.
  const QRect inside = label->contentsRect();
  return {label->mapTo(label->window(), inside.topLeft()), inside.size()};
}

// Unlike text_area this takes the whole widget, margins included.
QRect area_in_window(const QWidget* widget) {
  return {widget->mapTo(widget->window(), QPoint(0, 0)), widget->size()};
}

class BusyBoxTest : public ::testing::Test {
 protected:
  void open_main(const std::string& geometry) {
    main_.set_title("Vantrel for Lumetra 0.4");
    main_.set_geometry(geometry);
    main_.draw_now();
  }

  // The pointer returned is borrowed: busy_ owns the box, and resetting or reassigning busy_ ends
  // it. The checks here are EXPECT because ASSERT cannot be used in a function that returns a
  // value, so callers test for null again.
  BusyBox* open_busy(const std::string& text) {
    busy_ = main_.busy_box(text);
    auto* box = dynamic_cast<BusyBox*>(busy_.get());
    EXPECT_NE(box, nullptr);
    if (box != nullptr) {
      EXPECT_NE(box->window(), nullptr);
      EXPECT_NE(box->message(), nullptr);
      EXPECT_NE(box->lbl(), nullptr);
    }
    return box;
  }

  // Members are destroyed in reverse order, so the box in busy_ goes before the main window it
  // covers.
  QtMainWindow main_;
  std::unique_ptr<ui::BusyWindow> busy_;
};

TEST_F(BusyBoxTest, LiesExactlyOverTheMainWindowAsItsOwnWindow) {
  // The small one also checks that a message too big for the window does not
  // make the busy window grow past the main window.
  for (const std::string& geometry : port_cases::kBusyGeometries) {
    SCOPED_TRACE(geometry);
    open_main(geometry);
    BusyBox* box = open_busy(kLongText);
    ASSERT_TRUE(box != nullptr && box->window() != nullptr);
    QWidget* busy = box->window();
    EXPECT_EQ(busy->windowTitle().toStdString(), port_cases::kBusyTitle);
    EXPECT_TRUE(busy->isWindow());
    EXPECT_EQ(busy->parentWidget(), main_.widget());
    ASSERT_NE(busy->windowHandle(), nullptr);
    // The transient parent is what tells the window system that the box belongs to the main
    // window; the widget parent alone is Qt's own matter.
    EXPECT_EQ(busy->windowHandle()->transientParent(), main_.widget()->windowHandle());
    EXPECT_EQ(busy->size(), main_.widget()->size());
    // Equal frames together with equal inner areas also mean that both windows have borders and
    // title bars of the same size.
    EXPECT_EQ(busy->frameGeometry(), main_.widget()->frameGeometry());
    EXPECT_EQ(busy->geometry(), main_.widget()->geometry());
    // Without this the old box would live through the next open_main, and would go only after its
    // successor had been built.
    busy_.reset();
  }
}

TEST_F(BusyBoxTest, ShowsTheMessageInLargeHelveticaWithRoomAllAround) {
  open_main("800x600+0+0");
  const std::string& text = port_cases::kBusyMarkup;
  BusyBox* box = open_busy(text);
  ASSERT_TRUE(box != nullptr && box->message() != nullptr && box->lbl() != nullptr);
  const QLabel* message = box->message();
  EXPECT_EQ(message->text().toStdString(), text);
  // Plain text keeps the label from guessing that a message is rich text and hiding its tags.
  EXPECT_EQ(message->textFormat(), Qt::PlainText);
  EXPECT_EQ(message->font().family().toStdString(), port_cases::kBusyFont);
  EXPECT_EQ(message->font().pointSize(), port_cases::kBusyPointSize);

  const QRect area = text_area(message);
  const int width = box->window()->width();
  const int margin = port_cases::kBusyMargin;
  // The far edge is taken as left plus width because QRect::right() is one pixel less. In a window
  // 800 wide with a margin m, the text is 800 - 2m wide, and 800 - (m + 800 - 2m) gives m again.
  EXPECT_EQ(area.left(), margin);
  EXPECT_EQ(area.top(), margin);
  EXPECT_EQ(width - (area.left() + area.width()), margin);
  EXPECT_EQ(area_in_window(box->lbl()).top() - (area.top() + area.height()), margin);
}

TEST_F(BusyBoxTest, ALongMessageWrapsOntoSeveralLines) {
  open_main("800x600+0+0");
  BusyBox* box = open_busy(kLongText);
  ASSERT_TRUE(box != nullptr && box->message() != nullptr);
  const QLabel* message = box->message();
  const QFontMetrics metrics = message->fontMetrics();
  // Text more than twice as wide as the label cannot fit on two lines, so the lower limit of two
  // line heights below is a fair demand.
  ASSERT_GT(metrics.horizontalAdvance(message->text()), 2 * message->contentsRect().width())
      << "the text would fit on one line anyway";
  EXPECT_TRUE(message->wordWrap());
  // Without wrapping a label has no height for a width at all.
  const int text_height = message->heightForWidth(message->width());
  EXPECT_GE(text_height, 2 * metrics.height());
  EXPECT_LE(text_height, message->contentsRect().height()) << "the wrapped text is cut off";
}

TEST_F(BusyBoxTest, TheStatusLineStartsEmptyCentredAtTheBottom) {
  for (const char* geometry : {"800x600+0+0", "640x480+50+40"}) {
    SCOPED_TRACE(geometry);
    open_main(geometry);
    BusyBox* box = open_busy(kLongText);
    ASSERT_TRUE(box != nullptr && box->lbl() != nullptr && box->message() != nullptr);
    const QLabel* lbl = box->lbl();
    const QWidget* busy = box->window();
    EXPECT_TRUE(lbl->text().isEmpty());
    EXPECT_TRUE(lbl->isVisible());
    const QRect line = area_in_window(lbl);
    EXPECT_GE(line.height(), lbl->fontMetrics().height());
    EXPECT_LE(busy->height() - (line.top() + line.height()), 2) << "not at the bottom edge";
    EXPECT_GE(line.top(), area_in_window(box->message()).bottom()) << "not below the message";
    // Doubling the centre avoids halving the width, and the slack covers QRect's rounding: a label
    // over all 800 pixels has its centre at 799 / 2 = 399, and 798 is 2 short of 800.
    EXPECT_LE(std::abs(2 * line.center().x() - busy->width()), 2) << "not centred";
    EXPECT_TRUE(lbl->alignment() & Qt::AlignHCenter);
    busy_.reset();
  }
}

TEST_F(BusyBoxTest, SetStatusShowsTheTextWithoutTheEventLoop) {
  open_main("800x600+0+0");
  BusyBox* box = open_busy("Examining...");
  ASSERT_TRUE(box != nullptr && box->lbl() != nullptr);
  for (const std::string& status :
       {std::string("3 of 120 pictures"), std::string("<i>cats.jpg</i>"), std::string("")}) {
    SCOPED_TRACE(status);
    // A new recorder for each status means that an earlier paint cannot count for this one. The
    // empty status needs a paint too, or the old text would stay on the screen.
    PaintRecorder recorder;
    box->set_status(status);
    EXPECT_EQ(box->lbl()->text().toStdString(), status);
    EXPECT_TRUE(recorder.painted(box->lbl()));
  }
}

// A screen reader meets an alert named "Busy..." whose label says the message
// (once: no description says it again), and a
// status bar that announces the count (its name changes: the desktop's bridge
// is told each change) at once, then at most every kAnnounceEvery, however
// often it moves meanwhile. (Qt's offscreen platform has no bridge to watch:
// the end-to-end runs count what reaches the desktop's.)
TEST_F(BusyBoxTest, AScreenReaderMeetsAnAlertThatAnnouncesItsStatusNowAndThen) {
  open_main("800x600+0+0");
  BusyBox* box = open_busy("Busy fitting pictures...");
  ASSERT_TRUE(box != nullptr && box->lbl() != nullptr);
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(box->window());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->role(), QAccessible::AlertMessage);
  EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("Busy..."));
  EXPECT_EQ(window->text(QAccessible::Description), QString());
  EXPECT_EQ(box->message()->text(), QStringLiteral("Busy fitting pictures..."));
  QAccessibleInterface* status = QAccessible::queryAccessibleInterface(box->lbl());
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->role(), QAccessible::StatusBar);
  EXPECT_TRUE(box->lbl()->hasFocus()) << "the status line is not where a reader looks";

  // Each announcement also moves the status bar's value on, since Orca reads
  // out the focused object again when its value changes, not when its name
  // does (Qt tells that without the new name).
  QAccessibleValueInterface* announced = status->valueInterface();
  ASSERT_NE(announced, nullptr);
  const int before = announced->currentValue().toInt();
  for (int i = 1; i <= 100; ++i) box->set_status(std::to_string(i) + " of 200");
  EXPECT_EQ(status->text(QAccessible::Name), QStringLiteral("1 of 200"));
  // (The first read for the focus, see below.)
  EXPECT_EQ(announced->currentValue().toInt(), before);
  EXPECT_EQ(box->lbl()->text(), QStringLiteral("100 of 200"));
  std::this_thread::sleep_for(std::chrono::milliseconds(BusyBox::kHoldAfterFocus + 50));
  for (int i = 101; i <= 200; ++i) box->set_status(std::to_string(i) + " of 200");
  EXPECT_EQ(status->text(QAccessible::Name), QStringLiteral("101 of 200"));
  EXPECT_EQ(announced->currentValue().toInt(), before + 1);
  busy_.reset();
}

// A reader reads out the status line as it gets the focus, which a desktop
// gives the window in its own time, and reads its name when it gets to it,
// which may be a second later: for kHoldAfterFocus after the focus comes no
// change is told (the name follows the count), or the reader would say a
// count twice; where the focus comes before any count, the first is named at
// once.
TEST_F(BusyBoxTest, ACountIsToldByTheFocusOrByAChangeNeverBoth) {
  open_main("800x600+0+0");
  BusyBox* box = open_busy("Busy copying pictures...");
  ASSERT_TRUE(box != nullptr && box->lbl() != nullptr);
  // Each change told moves the value on (Qt's offscreen platform has no
  // bridge to watch the events themselves).
  QAccessibleValueInterface* told =
      QAccessible::queryAccessibleInterface(box->lbl())->valueInterface();
  ASSERT_NE(told, nullptr);
  const int before = told->currentValue().toInt();
  const auto status_changes = [&] { return told->currentValue().toInt() - before; };
  const auto wait = [](qint64 ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  const auto named = [&] { return box->lbl()->accessibleName().toStdString(); };

  // Focused before it says anything (the window activated at once): the
  // first count is named at once, to be read for the focus.
  ASSERT_TRUE(box->lbl()->hasFocus());
  box->set_status("1 of 200");
  EXPECT_EQ(named(), "1 of 200");
  EXPECT_EQ(status_changes(), 0) << "the first count told by the focus and by a change";
  // Within the hold, named but not told.
  wait(BusyBox::kHoldAfterFocus - 500);
  box->set_status("2 of 200");
  EXPECT_EQ(named(), "2 of 200");
  EXPECT_EQ(status_changes(), 0) << "a count told while the reader may still read the focus";
  // The first count after the hold is told as it comes, however lately the
  // last was named.
  wait(600);
  box->set_status("3 of 200");
  EXPECT_EQ(status_changes(), 1);

  // The window inactive: named, nothing told.
  box->lbl()->clearFocus();
  wait(BusyBox::kAnnounceEvery + 50);
  box->set_status("4 of 200");
  EXPECT_EQ(named(), "4 of 200");
  EXPECT_EQ(status_changes(), 1);
  // The focus comes back to it named: the reader says "4 of 200" when it
  // gets to it; the next count is told only after the hold.
  box->lbl()->setFocus(Qt::ActiveWindowFocusReason);
  ASSERT_TRUE(box->lbl()->hasFocus());
  wait(BusyBox::kAnnounceEvery + 50);
  box->set_status("5 of 200");
  EXPECT_EQ(status_changes(), 1);
  wait(BusyBox::kHoldAfterFocus - BusyBox::kAnnounceEvery);
  box->set_status("6 of 200");
  EXPECT_EQ(named(), "6 of 200");
  EXPECT_EQ(status_changes(), 2);
  busy_.reset();
}

TEST_F(BusyBoxTest, IsOnTheScreenAndDrawnWhenBusyBoxReturns) {
  open_main("640x480+50+40");
  // Installed before the box is made, since the paints looked for happen during its construction.
  PaintRecorder recorder;
  BusyBox* box = open_busy("Examining...");
  ASSERT_TRUE(box != nullptr && box->window() != nullptr);
  EXPECT_TRUE(box->window()->isVisible());
  EXPECT_TRUE(recorder.painted(box->window()));
  EXPECT_TRUE(recorder.painted(box->message()));
  EXPECT_TRUE(recorder.painted(box->lbl()));
}

TEST_F(BusyBoxTest, HoldsTheProgramsInputUntilDestroyed) {
  // Made before open_main draws the window, because a child added to a window already shown stays
  // hidden until it is shown itself. The main widget owns the button.
  auto* button = new QPushButton(QStringLiteral("Go"), main_.widget());
  button->setGeometry(10, 10, 100, 30);
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
  open_main("640x480+50+40");
  // Through the main window's own window, as a real click arrives, and not
  // straight to the button past the modality check.
  const auto click = [&] {
    // The button is a direct child of the main widget, so its geometry is already in that window's
    // coordinates; its centre is (59, 24).
    QTest::mouseClick(main_.widget()->windowHandle(), Qt::LeftButton, {},
                      button->geometry().center());
  };

  BusyBox* box = open_busy("Examining...");
  ASSERT_TRUE(box != nullptr && box->window() != nullptr);
  EXPECT_EQ(QApplication::activeModalWidget(), box->window());
  EXPECT_EQ(box->window()->windowModality(), Qt::ApplicationModal);
  // Only this program's windows are held, not the whole screen.
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
  click();
  EXPECT_EQ(clicks, 0) << "the main window took a click while busy";

  busy_.reset();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // This click is also the control for the first one: it proves that a click sent this way reaches
  // the button, so the zero above came from the modality.
  click();
  EXPECT_EQ(clicks, 1) << "the main window stayed blocked";
}

TEST_F(BusyBoxTest, DestroyingItTakesTheWindowAlong) {
  open_main("800x600+0+0");
  BusyBox* box = open_busy("Examining...");
  ASSERT_NE(box, nullptr);
  // These outlive the box and turn null when their widgets are deleted. Checking them straight
  // after the reset rules out a deletion left to the event loop.
  QPointer<QWidget> busy = box->window();
  QPointer<QLabel> lbl = box->lbl();
  busy_.reset();
  EXPECT_TRUE(busy.isNull());
  EXPECT_TRUE(lbl.isNull());
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    EXPECT_NE(widget->windowTitle(), QStringLiteral("Busy..."));
  }
}

// Does without the fixture, whose member order would destroy the box first.
TEST(BusyBoxOwnerTest, SurvivesTheMainWindowGoingFirst) {
  auto main = std::make_unique<QtMainWindow>();
  main->set_geometry("320x200+0+0");
  main->draw_now();
  auto busy = main->busy_box("Examining...");
  auto* box = dynamic_cast<BusyBox*>(busy.get());
  ASSERT_NE(box, nullptr);
  main.reset();
  EXPECT_EQ(box->window(), nullptr);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // The box's own pointers to its widgets are null by now, so both this call and the destructor
  // after it must manage without them.
  box->set_status("3 of 120 pictures");
  busy.reset();
}

}  // namespace
}  // namespace ui::qt
