/*
 * Asks real questions through a main window and answers them from inside the dialog's own message
 * loop. A test first hands its steps to when_shown and then calls window_.ask, which blocks; while
 * it waits, timer ticks find the dialog and run the steps, the last of which has to end the
 * dialog. The steps hold the checks that need the open dialog, and the lines after ask check the
 * answer and what is left behind. Steps capture the test's locals by reference, which works
 * because ask returns before those locals go away. If the steps fail to end the dialog, the
 * rescue, close_it, does so and the test fails.
 */
#include "ui/win32/question_dialog.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/wide_text.hpp"
#include "ui/layout.hpp"
#include "ui/testing/port_cases.hpp"
#include "ui/win32/testing/modal_driver.hpp"
#include "ui/win32/win32_main_window.hpp"

namespace ui::win32 {
namespace {

using testing::all_steps_ran;
using testing::children_of_class;
using testing::post_key;
using testing::pump_until;
using testing::text_of;
using testing::visible_window_of_class;
using testing::when_shown;

// The class name has to match the one ask_question registers. The result is null before the dialog
// shows and after it is destroyed, and the driver takes the latter as the end of its work.
HWND find_question() { return visible_window_of_class(L"VantrelQuestion"); }
// Posted rather than sent, so the step returns before the dialog reacts. WM_CLOSE ends the wait
// without setting an answer.
void close_it(HWND dialog) { ::PostMessageW(dialog, WM_CLOSE, 0, 0); }

// Screen coordinates including the frame, so rectangles of different windows can be compared
// directly.
RECT rect_of(HWND window) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  return rect;
}

// The dialog's buttons from left to right as they show on the screen.
std::vector<HWND> buttons_left_to_right(HWND dialog) {
  std::vector<HWND> buttons = children_of_class(dialog, L"Button");
  // Sorting by position makes index i the i-th button the person sees, whatever order the windows
  // were found in, so a row laid out in the wrong order fails the label checks.
  std::sort(buttons.begin(), buttons.end(),
            [](HWND a, HWND b) { return rect_of(a).left < rect_of(b).left; });
  return buttons;
}

// What a button shows: "&&" is one "&", a lone "&" marks a shortcut letter and
// is not shown.
std::string shown_text(HWND button) {
  const std::wstring caption = text_of(button);
  std::wstring shown;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    // The "&" is skipped and the character after it kept: "A&&B" gives "A&B" and "&Yes" gives
    // "Yes". A "&" at the very end has nothing after it and is kept.
    if (caption[i] == L'&' && i + 1 < caption.size()) ++i;
    shown.push_back(caption[i]);
  }
  return platform::narrow(shown);
}

// Pairs are stepped over as a whole, so "A&&B" has no shortcut, while "A&&&B" has one: the third
// "&" stands alone.
bool has_shortcut(HWND button) {
  const std::wstring caption = text_of(button);
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] != L'&') continue;
    if (i + 1 < caption.size() && caption[i + 1] == L'&') {
      ++i;
    } else {
      return true;
    }
  }
  return false;
}

// BM_CLICK makes the button send its parent WM_COMMAND with BN_CLICKED, as a mouse click would, so
// the answer takes its usual way through the dialog's procedure.
void click(HWND button) { ::PostMessageW(button, BM_CLICK, 0, 0); }

class QuestionDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.set_title("Vantrel");
    // Off to one side on purpose: the placement test needs the window's centre to differ from the
    // screen's.
    window_.set_geometry("200x150+500+400");
    window_.draw_now();
    // The dialog's owner has to be visible, since ask_question brings only a visible owner back to
    // the foreground.
    ASSERT_TRUE(::IsWindowVisible(window_.handle()));
  }

  Win32MainWindow window_;
};

TEST_F(QuestionDialogTest, ReturnsTheLabelOfTheButtonPressed) {
  for (const auto& labels : port_cases::kButtonRows) {
    // Each button of each row is pressed once, in a dialog of its own, so an index that is off by
    // one cannot pass.
    for (std::size_t pressed = 0; pressed < labels.size(); ++pressed) {
      SCOPED_TRACE(labels.front() + " ... pressing " + labels[pressed]);
      when_shown(find_question, {[&](HWND dialog) {
                   const auto buttons = buttons_left_to_right(dialog);
                   EXPECT_EQ(buttons.size(), labels.size());
                   // The smaller count keeps both indexes in range when the sizes differ; the
                   // check above has already recorded that failure.
                   for (std::size_t i = 0; i < std::min(buttons.size(), labels.size()); ++i) {
                     EXPECT_EQ(shown_text(buttons[i]), labels[i]);
                     EXPECT_FALSE(has_shortcut(buttons[i]));
                     const LONG_PTR style = ::GetWindowLongPtrW(buttons[i], GWL_STYLE);
                     // The kind of button sits in the low style bits, so the mask removes
                     // WS_CHILD, WS_TABSTOP and the rest before comparing.
                     EXPECT_EQ(style & BS_TYPEMASK, BS_PUSHBUTTON) << "a default button";
                     EXPECT_EQ(rect_of(buttons[i]).top, rect_of(buttons.front()).top)
                         << "not one row";
                   }
                   // With the button missing, closing still lets ask return; its empty result then
                   // fails the comparison with the label.
                   if (pressed < buttons.size()) {
                     click(buttons[pressed]);
                   } else {
                     close_it(dialog);
                   }
                 }},
                 close_it);
      EXPECT_EQ(window_.ask("Go on?", labels), labels[pressed]);
      EXPECT_TRUE(all_steps_ran());
    }
  }
}

TEST_F(QuestionDialogTest, ShowsThePlainMessageAboveTheButtonsWithoutTitleOrIcon) {
  const std::string& message = port_cases::kPlainMessage;
  when_shown(find_question, {[&](HWND dialog) {
               EXPECT_TRUE(text_of(dialog).empty()) << "a title";
               EXPECT_EQ(::GetWindow(dialog, GW_OWNER), window_.handle());
               EXPECT_EQ(::GetWindowLongPtrW(dialog, GWL_STYLE) & WS_CHILD, 0);
               const auto texts = children_of_class(dialog, L"Static");
               // A failed ASSERT leaves only this step, not the test. The dialog then stays open
               // until the rescue closes it.
               ASSERT_EQ(texts.size(), 1u) << "an icon or a second text";
               EXPECT_EQ(platform::narrow(text_of(texts.front())), message);
               const LONG_PTR style = ::GetWindowLongPtrW(texts.front(), GWL_STYLE);
               EXPECT_NE(style & SS_NOPREFIX, 0) << "\"&\" would mark a shortcut";
               // An icon would be a Static child too, told apart only by its type bits.
               EXPECT_NE(style & SS_TYPEMASK, SS_ICON);
               const auto buttons = buttons_left_to_right(dialog);
               ASSERT_FALSE(buttons.empty());
               EXPECT_GE(rect_of(buttons.front()).top, rect_of(texts.front()).bottom);
               click(buttons.front());
             }},
             close_it);
  EXPECT_EQ(window_.ask(message, {"OK"}), "OK");
}

TEST_F(QuestionDialogTest, ClosingGivesNoAnswer) {
  when_shown(find_question, {close_it}, close_it);
  EXPECT_EQ(window_.ask("Go on?", {"Yes", "No"}), std::nullopt);
  // The close control's own way there, as the frame sends it.
  when_shown(find_question,
             {[](HWND dialog) { ::PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }}, close_it);
  // The default window procedure turns SC_CLOSE into WM_CLOSE, so this ends as the first case
  // does.
  EXPECT_EQ(window_.ask("Go on?", {"Yes", "No"}), std::nullopt);
}

TEST_F(QuestionDialogTest, ReturnEnterAndEscapeDoNotAnswer) {
  for (const auto& ignored : port_cases::kIgnoredKeys) {
    // As the dialog opens, and after Tab has put the focus on a button.
    for (const bool on_button : {false, true}) {
      SCOPED_TRACE(std::string(ignored.name) + (on_button ? " on a button" : " on the dialog"));
      bool open_after_key = false;
      // Up to three steps, one per tick: Tab if wanted, the ignored key, then a real answer. Timer
      // messages come only after posted ones, so the keys of one step are handled before the next
      // step runs.
      std::vector<std::function<void(HWND)>> steps;
      if (on_button) {
        // The focus starts on the dialog itself, and Tab moves it from there to the first button,
        // "Yes".
        steps.emplace_back([](HWND) { post_key(::GetFocus(), VK_TAB); });
      }
      steps.emplace_back([&](HWND dialog) {
        HWND target = ::GetFocus();
        EXPECT_NE(target, nullptr);
        if (target == nullptr) target = dialog;
        if (on_button) {
          EXPECT_TRUE(::IsChild(dialog, target)) << "Tab did not reach a button";
        } else {
          EXPECT_EQ(target, dialog);
        }
        switch (ignored.key) {
          case port_cases::Key::return_key:
            // Return is tried in two ways: the key, which the dialog's loop swallows, and the
            // command below, which reaches its procedure and is dropped there because IDOK lies
            // below the first button id, 100.
            post_key(target, VK_RETURN);
            // What the system sends a dialog for Return.
            ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            break;
          case port_cases::Key::enter:
            // Enter on the number pad has the same key code as Return and differs only in the
            // extended flag.
            post_key(target, VK_RETURN, true);
            break;
          case port_cases::Key::escape:
            post_key(target, VK_ESCAPE);
            ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            break;
        }
      });
      steps.emplace_back([&](HWND dialog) {
        // If the key had ended the dialog, this step would never run and the flag would stay
        // false.
        open_after_key = ::IsWindowVisible(dialog) && ::IsWindow(dialog);
        // The last button is "No", while Tab focuses "Yes", so an answer given by the key cannot
        // pass for this click.
        click(buttons_left_to_right(dialog).back());
      });
      when_shown(find_question, steps, close_it);
      EXPECT_EQ(window_.ask("Go on?", {"Yes", "No"}), "No");
      EXPECT_TRUE(open_after_key);
    }
  }
}

TEST_F(QuestionDialogTest, HoldsTheProgramAndTheFocusWhileOpen) {
  HWND asked = nullptr;
  when_shown(find_question,
             {[&](HWND dialog) {
                asked = dialog;
                EXPECT_FALSE(::IsWindowEnabled(window_.handle())) << "the main window takes input";
                EXPECT_EQ(::GetActiveWindow(), dialog);
                EXPECT_EQ(::GetFocus(), dialog) << "the focus is on a button or elsewhere";
                // Only this program's windows are held, not the whole screen.
                EXPECT_EQ(::GetCapture(), nullptr);
                // No button holds the focus as it opens, so not even Space answers.
                post_key(dialog, VK_SPACE);
              },
              [&](HWND dialog) {
                // Runs on a later tick, after the posted Space has been handled, so a dialog still
                // visible here shows that Space did not answer.
                EXPECT_TRUE(::IsWindowVisible(dialog));
                click(buttons_left_to_right(dialog).front());
              }},
             close_it);
  EXPECT_EQ(window_.ask("Go on?", {"Yes", "No"}), "Yes");
  EXPECT_FALSE(::IsWindow(asked)) << "the dialog outlived its answer";
  EXPECT_TRUE(::IsWindowEnabled(window_.handle())) << "the main window stayed blocked";
  EXPECT_EQ(find_question(), nullptr);
  // The activation may need messages that arrive after ask has returned, so they are pumped until
  // it is back.
  EXPECT_TRUE(pump_until([&] { return ::GetActiveWindow() == window_.handle(); }))
      << "the focus did not come back to the main window";
}

TEST_F(QuestionDialogTest, EveryQuestionHasADialogOfItsOwn) {
  HWND first = nullptr;
  when_shown(find_question, {[&](HWND dialog) {
               first = dialog;
               click(buttons_left_to_right(dialog).front());
             }},
             close_it);
  EXPECT_EQ(window_.ask("First?", {"Yes", "No"}), "Yes");

  std::size_t buttons = 0;
  when_shown(find_question, {[&](HWND dialog) {
               // Checked while the second dialog is open: the first has to be destroyed by then,
               // not merely hidden.
               EXPECT_FALSE(::IsWindow(first));
               buttons = buttons_left_to_right(dialog).size();
               click(buttons_left_to_right(dialog).front());
             }},
             close_it);
  EXPECT_EQ(window_.ask("Second?", {"OK"}), "OK");
  EXPECT_EQ(buttons, 1u) << "buttons of the first question came back";
}

TEST_F(QuestionDialogTest, SitsAtTheQuestionPositionOnTheScreen) {
  for (const std::string& message : port_cases::kPlacedMessages) {
    SCOPED_TRACE(message);
    when_shown(
        find_question, {[&](HWND dialog) {
          const RECT frame = rect_of(dialog);
          MONITORINFO monitor{};
          monitor.cbSize = sizeof monitor;
          ::GetMonitorInfoW(::MonitorFromWindow(window_.handle(), MONITOR_DEFAULTTOPRIMARY),
                            &monitor);
          const RECT& screen = monitor.rcMonitor;
          // ask_question uses the same function, so this checks what it is given, the whole
          // frame's size and the owner's full monitor, and that the window really ends up there.
          const ui::Corner at = ui::question_position(
              frame.right - frame.left, frame.bottom - frame.top,
              {screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top});
          EXPECT_EQ((ui::Corner{frame.left, frame.top}), at);
          // Not over the main window's centre, where a dialog of the system's
          // own would go.
          const RECT main = rect_of(window_.handle());
          EXPECT_NE((frame.left + frame.right) / 2, (main.left + main.right) / 2);
          close_it(dialog);
        }},
        close_it);
    window_.ask(message, {"Yes", "No"});
  }
}

// The figures are for 96 dots per inch; at another resolution the dialog grows
// with the screen's own text, as the program's manifest tells the system it does.
TEST_F(QuestionDialogTest, ItsSizesFollowTheScreensResolution) {
  HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  // The Windows test script runs this case once more with the system set to
  // another resolution, and says which.
  if (const char* expected = std::getenv("VANTREL_TEST_DPI")) {
    // Stops before a dialog opens, since sizes measured at the wrong resolution would prove
    // nothing.
    ASSERT_EQ(dpi, std::atoi(expected)) << "the system's resolution was not taken";
  }
  const std::string message = "Go on?";
  when_shown(find_question, {[&](HWND dialog) {
               const auto buttons = buttons_left_to_right(dialog);
               ASSERT_FALSE(buttons.empty());
               const RECT button = rect_of(buttons.front());
               // At 96 dots per inch this is 28 pixels, at 144 it is 42.
               EXPECT_EQ(button.bottom - button.top, ::MulDiv(28, dpi, 96));
               // Only a lower bound, because a long label widens its button beyond the minimum.
               EXPECT_GE(button.right - button.left, ::MulDiv(80, dpi, 96));
               RECT client{};
               ::GetClientRect(dialog, &client);
               // The client corner is relative to the dialog, so it is converted to screen
               // coordinates before it is compared with the button's rectangle.
               POINT corner{client.right, client.bottom};
               ::ClientToScreen(dialog, &corner);
               // MulDiv rounds to the nearest whole number: 11 at 144 dots per inch is 16.5 and
               // gives 17.
               EXPECT_EQ(corner.y - button.bottom, ::MulDiv(11, dpi, 96)) << "the margin below";
               close_it(dialog);
             }},
             close_it);
  window_.ask(message, {"Yes", "No"});
}

}  // namespace
}  // namespace ui::win32
