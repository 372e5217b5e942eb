/*
 * Runs QtMainWindow against real Qt widgets, reading results back through widget(), the
 * accessibility interface and the message box it opens. Each test builds its own window, and those
 * that need it on screen call draw_now() first, which shows it and handles pending events. Calls
 * that block in a modal loop need their when_modal callback registered beforehand, since the
 * test's own code resumes only after the box has closed.
 */
#include "ui/qt/qt_main_window.hpp"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "ui/qt/qt_toolkit.hpp"
#include "ui/qt/testing/modal_driver.hpp"
#include "ui/testing/waiting_cases.hpp"

namespace ui::qt {
namespace {

using testing::when_modal;

TEST(QtMainWindowTest, TakesTitleAndGeometry) {
  struct Case {
    const char* geometry;
    QSize size;
    QPoint position;
  };
  const Case kCases[] = {
      {"800x600+0+0", {800, 600}, {0, 0}},
      {"320x200+40+30", {320, 200}, {40, 30}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.geometry);
    QtMainWindow window;
    window.set_title("Vantrel for Lumetra 0.4");
    window.set_geometry(c.geometry);
    window.draw_now();
    EXPECT_TRUE(window.widget()->isVisible());
    EXPECT_TRUE(window.widget()->isWindow());
    EXPECT_EQ(window.widget()->windowTitle(), QStringLiteral("Vantrel for Lumetra 0.4"));
    // size() leaves out the frame and frameGeometry() includes it, matching resize() and move(),
    // which set_geometry() uses.
    EXPECT_EQ(window.widget()->size(), c.size);
    EXPECT_EQ(window.widget()->frameGeometry().topLeft(), c.position);
    // A screen reader meets it as the program's frame, named by its title.
    QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(window.widget());
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->role(), QAccessible::Window);
    EXPECT_EQ(seen->text(QAccessible::Name), QStringLiteral("Vantrel for Lumetra 0.4"));
  }
}

TEST(QtMainWindowTest, ABadGeometryLeavesTheWindowWhereItWas) {
  QtMainWindow window;
  window.set_geometry("320x200+40+30");
  window.draw_now();
  // An offset needs both halves: "320x200+40" is rejected whole, so even its valid size is not
  // applied.
  window.set_geometry("320x200+40");
  window.set_geometry("wide");
  EXPECT_EQ(window.widget()->size(), QSize(320, 200));
  EXPECT_EQ(window.widget()->frameGeometry().topLeft(), QPoint(40, 30));
}

TEST(QtMainWindowTest, HidesAndShowsAgain) {
  QtMainWindow window;
  window.set_geometry("320x200+0+0");
  window.draw_now();
  window.hide();
  EXPECT_FALSE(window.widget()->isVisible());
  // draw_now() has already created the native window, so show() can watch it for an expose event
  // before showing it; it waits at most 1000 ms for that event.
  window.show();
  EXPECT_TRUE(window.widget()->isVisible());
}

// While the run's thread waits for a fitted picture, the program answers the
// accessibility bus at once: its questions arrive as events the wait handles.
TEST(QtMainWindowTest, AWaitAnswersAtOnceAndEndsWhenWoken) {
  QtMainWindow window;
  window.draw_now();
  waiting_cases::check(window, [] {
    // Returns only once the application's thread has run the empty function, so calling this from
    // that same thread would deadlock.
    QMetaObject::invokeMethod(
        qApp, [] {}, Qt::BlockingQueuedConnection);
  });
}

TEST(QtMainWindowTest, TheToolkitMakesAQtWindow) {
  QtToolkit toolkit;
  auto window = toolkit.make_main_window();
  ASSERT_NE(dynamic_cast<QtMainWindow*>(window.get()), nullptr);
  // Construction alone shows nothing; the window appears on draw_now() or show().
  EXPECT_FALSE(dynamic_cast<QtMainWindow*>(window.get())->widget()->isVisible());
}

TEST(QtMainWindowTest, ShowsTheStandardMessageBoxes) {
  struct Case {
    bool error;
    QMessageBox::Icon icon;
  };
  const Case kCases[] = {{false, QMessageBox::Information}, {true, QMessageBox::Critical}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.error ? "error" : "info");
    QtMainWindow window;
    window.draw_now();
    bool shown = false;
    when_modal<QMessageBox>([&](QMessageBox* box) {
      shown = true;
      EXPECT_EQ(box->windowTitle(), QStringLiteral("Vantrel"));
      EXPECT_EQ(box->text(), QStringLiteral("Copied 3 pictures."));
      EXPECT_EQ(box->icon(), c.icon);
      // show_message() gives the box no parent, so it is not among the dialogs the main window
      // owns.
      EXPECT_EQ(box->parentWidget(), nullptr);
      const auto buttons = box->buttons();
      EXPECT_EQ(buttons.size(), 1);
      EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
      if (buttons.isEmpty()) {
        // Without a button to click, closing the box still ends exec(), so the test fails instead
        // of hanging.
        box->close();
      } else {
        buttons.front()->click();
      }
    });
    if (c.error) {
      window.show_error("Vantrel", "Copied 3 pictures.");
    } else {
      window.show_info("Vantrel", "Copied 3 pictures.");
    }
    EXPECT_TRUE(shown);
  }
}

}  // namespace
}  // namespace ui::qt
