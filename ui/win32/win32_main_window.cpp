#include "ui/win32/win32_main_window.hpp"

#include <chrono>

#include "platform/wide_text.hpp"
#include "ui/layout.hpp"
#include "ui/win32/busy_box.hpp"
#include "ui/win32/folder_chooser.hpp"
#include "ui/win32/question_dialog.hpp"
#include "ui/win32/window_support.hpp"

namespace ui::win32 {
namespace {

constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;

LRESULT CALLBACK main_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_CLOSE) {
    // Closing hides the window, as closing a Qt window does; the run owns it
    // and its dialogs still need it as their owner.
    ::ShowWindow(window, SW_HIDE);
    return 0;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

void message_box(const std::string& title, const std::string& text, UINT icon) {
  // No owner, as in the Qt port; MB_TASKMODAL keeps the program's own windows
  // from taking input meanwhile, as Qt's application-modal box does.
  ::MessageBoxW(nullptr, platform::widen(text).c_str(), platform::widen(title).c_str(),
                MB_OK | icon | MB_TASKMODAL | MB_SETFOREGROUND);
}

}  // namespace

Win32MainWindow::Win32MainWindow() {
  const wchar_t* cls = window_class(L"VantrelMain", main_procedure);
  window_ =
      ::CreateWindowExW(0, cls, L"", kStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  woken_ = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

Win32MainWindow::~Win32MainWindow() {
  if (window_ != nullptr) ::DestroyWindow(window_);
  pump_pending();
  if (woken_ != nullptr) ::CloseHandle(woken_);
}

void Win32MainWindow::set_title(const std::string& title) {
  ::SetWindowTextW(window_, platform::widen(title).c_str());
}

void Win32MainWindow::set_geometry(const std::string& geometry) {
  const auto parsed = ui::parse_geometry(geometry);
  if (!parsed) return;
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  int width = 0;
  int height = 0;
  if (parsed->size) {
    // The size is the inside of the window, as Qt's resize takes it.
    RECT frame{0, 0, parsed->size->width, parsed->size->height};
    ::AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
    width = frame.right - frame.left;
    height = frame.bottom - frame.top;
  } else {
    flags |= SWP_NOSIZE;
  }
  int x = 0;
  int y = 0;
  if (parsed->position) {
    x = parsed->position->x;
    y = parsed->position->y;
  } else {
    flags |= SWP_NOMOVE;
  }
  ::SetWindowPos(window_, nullptr, x, y, width, height, flags);
}

void Win32MainWindow::draw_now() {
  ::ShowWindow(window_, SW_SHOW);
  ::UpdateWindow(window_);
  pump_pending();
}

void Win32MainWindow::hide() { ::ShowWindow(window_, SW_HIDE); }

void Win32MainWindow::show() { ::ShowWindow(window_, SW_SHOW); }

std::optional<std::string> Win32MainWindow::askdir(const std::string& basedir,
                                                   const std::string& prompt, bool allownew) {
  return choose_folder(window_, basedir, prompt, allownew);
}

std::optional<std::string> Win32MainWindow::ask(const std::string& message,
                                                const std::vector<std::string>& buttons) {
  const auto answer = ask_question(window_, message, buttons);
  if (!answer) return std::nullopt;
  return buttons[*answer];
}

std::unique_ptr<ui::BusyWindow> Win32MainWindow::busy_box(const std::string& text) {
  return std::make_unique<BusyBox>(text, window_);
}

void Win32MainWindow::keep_alive() {
  // Often enough for a moving count and for the desktop, which takes a window
  // that answers nothing for five seconds for hung; rarely enough to cost
  // nothing beside the work.
  constexpr ULONGLONG kAliveInterval = 50;
  const ULONGLONG now = ::GetTickCount64();
  if (now - last_alive_ < kAliveInterval) return;
  last_alive_ = now;
  pump_except_input();
}

void Win32MainWindow::wait_answering(std::chrono::milliseconds most) {
  // The steady clock rather than the tick count, which moves in steps of
  // about 16 ms on Windows.
  const auto deadline = std::chrono::steady_clock::now() + most;
  for (;;) {
    pump_except_input();
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    // Sent messages (a screen reader's questions come as WM_GETOBJECT),
    // posted ones and painting end the wait; the user's input waits in the
    // queue.
    const DWORD woke = ::MsgWaitForMultipleObjects(
        woken_ != nullptr ? 1 : 0, &woken_, FALSE, static_cast<DWORD>(left.count()),
        QS_PAINT | QS_SENDMESSAGE | QS_POSTMESSAGE | QS_TIMER);
    if (woke == WAIT_OBJECT_0 && woken_ != nullptr) break;
    if (woke == WAIT_FAILED) break;
  }
  last_alive_ = ::GetTickCount64();
}

void Win32MainWindow::wake() {
  if (woken_ != nullptr) ::SetEvent(woken_);
}

void Win32MainWindow::show_info(const std::string& title, const std::string& text) {
  message_box(title, text, MB_ICONINFORMATION);
}

void Win32MainWindow::show_error(const std::string& title, const std::string& text) {
  message_box(title, text, MB_ICONERROR);
}

}  // namespace ui::win32
