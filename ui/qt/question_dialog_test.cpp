/*
 * Drives the real question dialog through the main window's ask() and checks its buttons, text,
 * edge, keys, focus and place. ask() blocks in the dialog's own event loop, so each test first
 * queues a callback with when_modal and only then asks. The callback runs inside that loop,
 * inspects the dialog and presses a button or closes it, which lets ask() return. Where the test
 * needs to know what the callback saw, a local captured by reference carries it out, to be checked
 * beside the answer.
 */
#include "ui/qt/question_dialog.hpp"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/layout.hpp"
#include "ui/qt/qt_main_window.hpp"
#include "ui/qt/testing/modal_driver.hpp"
#include "ui/testing/port_cases.hpp"

namespace ui::qt {
namespace {

using testing::process_events_until;
using testing::when_modal;

// The dialog's buttons from left to right as they show on the screen.
std::vector<QPushButton*> buttons_left_to_right(QuestionDialog* dialog) {
  // findChildren gives the buttons in child order, which need not be their order in the row, so
  // they are sorted by global x; front() is then the first answer and back() the last.
  std::vector<QPushButton*> buttons;
  for (QPushButton* button : dialog->findChildren<QPushButton*>()) buttons.push_back(button);
  std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) {
    return a->mapToGlobal(QPoint(0, 0)).x() < b->mapToGlobal(QPoint(0, 0)).x();
  });
  return buttons;
}

QString shown_text(const QPushButton* button) {
  // What a button shows: "&&" is one "&", a lone "&" marks a mnemonic and is
  // not shown.
  QString text = button->text();
  QString shown;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Skips the first "&" of a pair and keeps what follows it: "Save && quit" gives "Save & quit"
    // and "&Yes" gives "Yes". A single "&" at the very end has nothing after it and is kept.
    if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

class QuestionDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.set_title("Vantrel");
    // Puts the main window's centre at about 600,475. The position test relies on this: it can
    // tell the question's own place from one over the parent's centre only while the two differ.
    window_.set_geometry("200x150+500+400");
    window_.draw_now();
  }

  QtMainWindow window_;
};

TEST_F(QuestionDialogTest, ReturnsTheLabelOfTheButtonPressed) {
  for (const auto& labels : port_cases::kButtonRows) {
    for (std::size_t pressed = 0; pressed < labels.size(); ++pressed) {
      SCOPED_TRACE(labels.front() + " ... pressing " + labels[pressed]);
      bool clicked = false;
      when_modal<QuestionDialog>([&](QuestionDialog* dialog) {
        const auto buttons = buttons_left_to_right(dialog);
        EXPECT_EQ(buttons.size(), labels.size());
        // The smaller count bounds the loop, so a wrong number of buttons is reported by the check
        // above without reading past either list.
        for (std::size_t i = 0; i < std::min(buttons.size(), labels.size()); ++i) {
          EXPECT_EQ(shown_text(buttons[i]).toStdString(), labels[i]);
          EXPECT_TRUE(QKeySequence::mnemonic(buttons[i]->text()).isEmpty());
          EXPECT_FALSE(buttons[i]->isDefault());
          EXPECT_FALSE(buttons[i]->autoDefault());
          EXPECT_EQ(buttons[i]->y(), buttons.front()->y()) << "not one row";
        }
        if (pressed < buttons.size()) {
          clicked = true;
          QTest::mouseClick(buttons[pressed], Qt::LeftButton);
        } else {
          // With too few buttons there is none to press, so closing ends the loop; clicked stays
          // false and fails the test once ask() has returned.
          dialog->close();
        }
      });
      EXPECT_EQ(window_.ask("Go on?", labels), labels[pressed]);
      EXPECT_TRUE(clicked);
    }
  }
}

TEST_F(QuestionDialogTest, ShowsThePlainMessageAboveTheButtonsWithoutTitleOrIcon) {
  const std::string& message = port_cases::kPlainMessage;
  when_modal<QuestionDialog>([&](QuestionDialog* dialog) {
    EXPECT_TRUE(dialog->windowTitle().isEmpty());
    EXPECT_EQ(dialog->parentWidget(), window_.widget());
    const auto labels = dialog->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1) << "an icon or a second text";
    EXPECT_EQ(labels.front()->text().toStdString(), message);
    EXPECT_EQ(labels.front()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(labels.front()->pixmap().isNull());
    const auto buttons = buttons_left_to_right(dialog);
    ASSERT_FALSE(buttons.empty());
    const QRect text_area(labels.front()->mapTo(dialog, QPoint(0, 0)), labels.front()->size());
    // QRect::bottom() is top + height - 1, so under a label at y 22 and 16 high, whose bottom is
    // 37, a button may start at 37 or lower but not beside the text.
    EXPECT_GE(buttons.front()->mapTo(dialog, QPoint(0, 0)).y(), text_area.bottom());
    // A screen reader meets a dialog named as the desktop titles it, by the
    // program's name, whose label says the message: said once, since no
    // description says it again.
    QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(dialog);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->role(), QAccessible::Dialog);
    EXPECT_EQ(seen->text(QAccessible::Name), QGuiApplication::applicationDisplayName());
    EXPECT_NE(seen->text(QAccessible::Name).toStdString(), message);
    EXPECT_EQ(seen->text(QAccessible::Description), QString());
    buttons.front()->click();
  });
  EXPECT_EQ(window_.ask(message, {"OK"}), "OK");
}

// The question shows its own edge on every theme, light or dark: its border
// stands apart from the window's ground around it.
TEST_F(QuestionDialogTest, HasAnEdgeThatShowsOnLightAndDarkThemes) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    when_modal<QuestionDialog>([&](QuestionDialog* dialog) {
      // The light round keeps the palette the dialog came with. The dark one sets both colours,
      // because paintEvent() mixes the edge from WindowText over the Window ground; grab() below
      // paints the dialog anew with them.
      if (dark) {
        QPalette palette = dialog->palette();
        palette.setColor(QPalette::Window, QColor(0x24, 0x24, 0x24));
        palette.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
        dialog->setPalette(palette);
      }
      const QImage drawn = dialog->grab().toImage();
      const QColor ground = dialog->palette().color(QPalette::Window);
      const auto apart = [&](QPoint at) {
        const QColor c = drawn.pixelColor(at);
        // In the dark round the ground's lightness is 36 and the text's 238; an edge at 0.45
        // opacity comes to about 36 + 0.45 * 202 = 127, some 91 apart and well over 40.
        return std::abs(c.lightness() - ground.lightness()) >= 40;
      };
      // paintEvent() shrinks its rectangle by one pixel because a one-pixel pen draws the far
      // sides just outside it, so the edge lies in the last column and row of the image.
      const int right = drawn.width() - 1;
      const int bottom = drawn.height() - 1;
      EXPECT_TRUE(apart({0, drawn.height() / 2}) && apart({right, drawn.height() / 2}) &&
                  apart({drawn.width() / 2, 0}) && apart({drawn.width() / 2, bottom}));
      // This point lies within the layout's margins, where neither the message nor a button can
      // cover the ground.
      EXPECT_FALSE(apart({8, 8})) << "the inside is the window's ground";
      buttons_left_to_right(dialog).front()->click();
    });
    EXPECT_EQ(window_.ask("Found 2 useful files totalling about 0.0 MB", {"OK"}), "OK");
  }
}

TEST_F(QuestionDialogTest, ClosingGivesNoAnswer) {
  // Closing ends exec() without any button's handler having run, so answer_ stays empty and ask()
  // returns nothing.
  when_modal<QuestionDialog>([](QuestionDialog* dialog) { dialog->close(); });
  EXPECT_EQ(window_.ask("Go on?", {"Yes", "No"}), std::nullopt);
}

TEST_F(QuestionDialogTest, ReturnEnterAndEscapeDoNotAnswer) {
  for (const auto& ignored : port_cases::kIgnoredKeys) {
    Qt::Key key = Qt::Key_Return;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    switch (ignored.key) {
      case port_cases::Key::return_key:
        break;
      case port_cases::Key::enter:
        key = Qt::Key_Enter;
        // Qt marks keys of the numeric pad with this modifier, so the key arrives as the pad's
        // Enter would.
        modifiers = Qt::KeypadModifier;
        break;
      case port_cases::Key::escape:
        key = Qt::Key_Escape;
        break;
    }
    // As the dialog opens, and after Tab has put the focus on a button.
    for (const bool on_button : {false, true}) {
      SCOPED_TRACE(std::string(ignored.name) + (on_button ? " on a button" : " on the dialog"));
      bool open_after_key = false;
      when_modal<QuestionDialog>([&](QuestionDialog* dialog) {
        // The dialog itself has the focus as it opens, so one Tab moves it to a button; the key
        // below then goes to that button first and reaches the dialog's keyPressEvent() only if
        // the button leaves it.
        if (on_button) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* target = QApplication::focusWidget();
        EXPECT_NE(target, nullptr);
        if (target == nullptr) target = dialog;
        if (on_button) {
          EXPECT_NE(qobject_cast<QPushButton*>(target), nullptr);
        }
        QTest::keyClick(target, key, modifiers);
        // Noted before the last button is pressed: had the key already picked "Yes", that press
        // would still overwrite answer_ and ask() would return "No", so the answer alone could not
        // show it.
        open_after_key = dialog->isVisible() && QApplication::activeModalWidget() == dialog;
        buttons_left_to_right(dialog).back()->click();
      });
      EXPECT_EQ(window_.ask("Go on?", {"Yes", "No"}), "No");
      EXPECT_TRUE(open_after_key);
    }
  }
}

TEST_F(QuestionDialogTest, HoldsTheApplicationAndTheFocusWhileOpen) {
  // A QPointer turns null when its object is destroyed, so the test can ask after ask() returns
  // whether the dialog is gone without touching it.
  QPointer<QuestionDialog> asked;
  when_modal<QuestionDialog>([&](QuestionDialog* dialog) {
    asked = dialog;
    EXPECT_EQ(QApplication::activeModalWidget(), dialog);
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(QApplication::activeWindow(), dialog);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->window(), dialog);
    // No button holds the focus as it opens, so not even Space answers.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(dialog->isVisible());
    buttons_left_to_right(dialog).front()->click();
  });
  EXPECT_EQ(window_.ask("Go on?", {"Yes", "No"}), "Yes");
  EXPECT_TRUE(asked.isNull()) << "the dialog outlived its answer";
  EXPECT_TRUE(window_.widget()->findChildren<QuestionDialog*>().isEmpty());
  // The main window may become active again only after further events, so the check runs the event
  // loop, for a bounded number of rounds, instead of looking once.
  EXPECT_TRUE(process_events_until([&] {
    return QApplication::activeWindow() == window_.widget();
  })) << "the focus did not come back to the main window";
}

TEST_F(QuestionDialogTest, EveryQuestionHasADialogOfItsOwn) {
  QPointer<QuestionDialog> first;
  when_modal<QuestionDialog>([&](QuestionDialog* dialog) {
    first = dialog;
    buttons_left_to_right(dialog).front()->click();
  });
  EXPECT_EQ(window_.ask("First?", {"Yes", "No"}), "Yes");

  bool saw_only_one = false;
  when_modal<QuestionDialog>([&](QuestionDialog* dialog) {
    // The first dialog must be gone before the second is up, not merely hidden, or its buttons and
    // label could still be found under the main window.
    EXPECT_TRUE(first.isNull());
    const auto labels = dialog->findChildren<QLabel*>();
    EXPECT_TRUE(labels.size() == 1 && labels.front()->text() == QStringLiteral("Second?"));
    saw_only_one = buttons_left_to_right(dialog).size() == 1;
    buttons_left_to_right(dialog).front()->click();
  });
  EXPECT_EQ(window_.ask("Second?", {"OK"}), "OK");
  EXPECT_TRUE(saw_only_one) << "buttons of the first question came back";
}

TEST_F(QuestionDialogTest, SitsAtTheQuestionPositionOnTheScreen) {
  for (const std::string& message : port_cases::kPlacedMessages) {
    SCOPED_TRACE(message);
    when_modal<QuestionDialog>([&](QuestionDialog* dialog) {
      const QRect frame = dialog->frameGeometry();
      const QRect screen = dialog->screen()->geometry();
      // Worked out again from the frame as it now stands on the screen, so the check also fails if
      // place() ran before the layout had given the dialog its final size.
      const ui::Corner at = ui::question_position(
          frame.width(), frame.height(), {screen.x(), screen.y(), screen.width(), screen.height()});
      EXPECT_EQ(frame.topLeft(), QPoint(at.x, at.y));
      // Not the place Qt gives a dialog of its own, over its parent's centre.
      EXPECT_NE(frame.center(), window_.widget()->frameGeometry().center());
      dialog->close();
    });
    window_.ask(message, {"Yes", "No"});
  }
}

}  // namespace
}  // namespace ui::qt
