#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace ui::win32::testing {

// Acts on a modal window from inside the message loop that the code under test
// is about to enter, the way a person would while the call waits for an
// answer: once find gives a window, each step runs on it in turn, one per tick
// of a timer, so that what a step posted has been handled before the next one
// runs. The last step must answer or close the window, or the call never
// returns; should the window never come or stay too long, rescue closes it
// so that the case fails instead of hanging.
void when_shown(std::function<HWND()> find, std::vector<std::function<void(HWND)>> steps,
                std::function<void(HWND)> rescue);

// The same with steps that may have to wait: a step that returns false runs
// again on the next tick.
void when_shown_until(std::function<HWND()> find, std::vector<std::function<bool(HWND)>> steps,
                      std::function<void(HWND)> rescue);

// Whether every step of the last when_shown has run.
bool all_steps_ran();

// A visible window of this thread whose class is cls; null when there is none.
HWND visible_window_of_class(const wchar_t* cls);
// A visible top-level window of this thread with this title.
HWND visible_window_titled(const std::wstring& title);
// The child windows of a window, of one class, in the order they were made.
std::vector<HWND> children_of_class(HWND parent, const wchar_t* cls);

// A key as the keyboard sends it to the window with the focus: pressed and
// released.
void post_key(HWND target, UINT key, bool extended = false);

// Handles what is waiting until the condition holds, for a bounded time.
bool pump_until(const std::function<bool()>& condition);

std::wstring text_of(HWND window);

}  // namespace ui::win32::testing
