/*
 * Works a modal window from within the message loop that blocks its caller. when_shown and
 * when_shown_until store the steps in one shared Drive and start a thread timer; each tick looks
 * for the window and runs at most one step. The timer stops once the steps are done and the window
 * is gone, or after too many ticks, when the test fails and the rescue is called on a window still
 * open. The remaining functions find windows, read their text, post keys and pump messages.
 */
#include "ui/win32/testing/modal_driver.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace ui::win32::testing {
namespace {

// With 1000 ticks before the rescue, a stuck window is given about 20 seconds or more.
constexpr UINT kTickMs = 20;
// Ticks, not a deadline: a window is up after a few; a slow machine only
// waits longer before the rescue.
constexpr int kTicksBeforeRescue = 1000;

struct Drive {
  std::function<HWND()> find;
  std::vector<std::function<bool(HWND)>> steps;
  std::function<void(HWND)> rescue;
  // Index of the step to run; equal to steps.size() once all are done.
  std::size_t next = 0;
  int ticks = 0;
  UINT_PTR timer = 0;
  bool running = false;
};

Drive& drive() {
  // A timer callback is handed no pointer of the caller's, so the state is shared through this one
  // static.
  static Drive current;
  return current;
}

void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
  Drive& d = drive();
  // A step that enters a loop of its own must not be run into again.
  if (d.running) return;
  // Looked up anew on each tick, so successive steps may get different windows, such as a picker
  // and then its message box.
  HWND window = d.find();
  if (d.next >= d.steps.size() && window == nullptr) {
    ::KillTimer(nullptr, d.timer);
    return;
  }
  // Counts over the whole drive, not per step.
  if (++d.ticks > kTicksBeforeRescue) {
    ADD_FAILURE() << (d.next < d.steps.size() ? "the window never came up"
                                              : "the window stayed after the last step");
    ::KillTimer(nullptr, d.timer);
    if (window != nullptr && d.rescue) d.rescue(window);
    return;
  }
  if (window == nullptr || d.next >= d.steps.size()) return;
  d.running = true;
  // A step that returns false is run again on the next tick.
  if (d.steps[d.next](window)) ++d.next;
  d.running = false;
}

struct Search {
  // A null class or title is not compared. The title is only borrowed and has to outlive the
  // enumeration.
  const wchar_t* cls = nullptr;
  const std::wstring* title = nullptr;
  HWND found = nullptr;
};

BOOL CALLBACK visit(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  if (!::IsWindowVisible(window)) return TRUE;
  if (search->cls != nullptr) {
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    if (std::wstring(name) != search->cls) return TRUE;
  }
  if (search->title != nullptr && text_of(window) != *search->title) return TRUE;
  search->found = window;
  // FALSE ends the enumeration at the first match.
  return FALSE;
}

}  // namespace

void when_shown(std::function<HWND()> find, std::vector<std::function<void(HWND)>> steps,
                std::function<void(HWND)> rescue) {
  std::vector<std::function<bool(HWND)>> done_at_once;
  done_at_once.reserve(steps.size());
  for (auto& step : steps) {
    done_at_once.emplace_back([step = std::move(step)](HWND window) {
      step(window);
      return true;
    });
  }
  when_shown_until(std::move(find), std::move(done_at_once), std::move(rescue));
}

void when_shown_until(std::function<HWND()> find, std::vector<std::function<bool(HWND)>> steps,
                      std::function<void(HWND)> rescue) {
  Drive& d = drive();
  // An earlier drive whose steps did not all run may still be ticking.
  if (d.timer != 0) ::KillTimer(nullptr, d.timer);
  d.find = std::move(find);
  d.steps = std::move(steps);
  d.rescue = std::move(rescue);
  d.next = 0;
  d.ticks = 0;
  d.running = false;
  // The timer belongs to this thread and fires only while it dispatches messages, so no step runs
  // before the caller enters a loop.
  d.timer = ::SetTimer(nullptr, 0, kTickMs, tick);
}

bool all_steps_ran() { return drive().next == drive().steps.size(); }

HWND visible_window_of_class(const wchar_t* cls) {
  Search search;
  search.cls = cls;
  ::EnumThreadWindows(::GetCurrentThreadId(), visit, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND visible_window_titled(const std::wstring& title) {
  Search search;
  search.title = &title;
  ::EnumThreadWindows(::GetCurrentThreadId(), visit, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::vector<HWND> children_of_class(HWND parent, const wchar_t* cls) {
  std::vector<HWND> children;
  for (HWND child = ::FindWindowExW(parent, nullptr, cls, nullptr); child != nullptr;
       child = ::FindWindowExW(parent, child, cls, nullptr)) {
    children.push_back(child);
  }
  return children;
}

void post_key(HWND target, UINT key, bool extended) {
  const UINT scan = ::MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
  // Bits 0 to 15 hold the repeat count and 16 to 23 the scan code; Return, scan code 0x1C, gives
  // 0x001C0001. Bit 24 marks an extended key; bits 30 and 31 mark the release.
  LPARAM down = 1 | (static_cast<LPARAM>(scan) << 16);
  if (extended) down |= LPARAM{1} << 24;
  const LPARAM up = down | (LPARAM{1} << 30) | (LPARAM{1} << 31);
  ::PostMessageW(target, WM_KEYDOWN, key, down);
  ::PostMessageW(target, WM_KEYUP, key, up);
}

bool pump_until(const std::function<bool()>& condition) {
  // About five seconds at most, with one last check after the final round's messages.
  for (int round = 0; round < 500; ++round) {
    if (condition()) return true;
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    ::Sleep(10);
  }
  return condition();
}

std::wstring text_of(HWND window) {
  const int length = ::GetWindowTextLengthW(window);
  // One more character for the terminating null, cut off again below.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int got = ::GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return text;
}

}  // namespace ui::win32::testing
