/*
 * Gives the windows and dialogs their shared support: message pumping without a standing event
 * loop, class registration, and measures for fonts, text and screens. The pumping functions all go
 * through pump and differ in the message filter and in whether close requests for one window are
 * dropped. The resolution and the message font are found on first use and kept for the rest of the
 * program.
 */
#include "ui/win32/window_support.hpp"

#include <string>

namespace ui::win32 {

namespace {

// Handles the messages waiting in the queue that PeekMessageW's filter lets
// through, dropping every request to close drop_close_of (none when nullptr).
void pump(UINT filter, HWND drop_close_of) {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | filter)) {
    if (message.message == WM_QUIT) {
      // Left for whoever runs the loop that ends the program.
      ::PostQuitMessage(static_cast<int>(message.wParam));
      // Another pass would take out the quit message just posted again, and the loop would never
      // end.
      return;
    }
    // The low four bits of a system command are used by the system itself, so 0xF063 must be
    // masked to 0xF060 to match SC_CLOSE.
    const bool close_request =
        message.message == WM_CLOSE ||
        (message.message == WM_SYSCOMMAND && (message.wParam & 0xFFF0) == SC_CLOSE);
    if (close_request && drop_close_of != nullptr && message.hwnd == drop_close_of) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

}  // namespace

void pump_pending() { pump(0, nullptr); }

void pump_pending_dropping_close(HWND owner) { pump(0, owner); }

void pump_except_input() { pump(PM_QS_PAINT | PM_QS_SENDMESSAGE | PM_QS_POSTMESSAGE, nullptr); }

// Returns after 50 ms without a wake-up or once longest has passed. With longest 120 and 90 ms
// gone, the wait is cut to 30. Input is not in the wake mask, so mouse movement does not prolong
// it.
void pump_except_input_until_quiet(DWORD longest) {
  constexpr DWORD kQuiet = 50;
  const ULONGLONG start = ::GetTickCount64();
  for (;;) {
    pump_except_input();
    const ULONGLONG gone = ::GetTickCount64() - start;
    if (gone >= longest) return;
    const DWORD left = static_cast<DWORD>(longest - gone);
    const DWORD woke = ::MsgWaitForMultipleObjects(0, nullptr, FALSE, left < kQuiet ? left : kQuiet,
                                                   QS_PAINT | QS_SENDMESSAGE | QS_POSTMESSAGE);
    if (woke == WAIT_TIMEOUT) return;
  }
}

// MulDiv rounds to the nearest pixel: at 144 dpi, 10 becomes 15 and 7 becomes 11.
int scaled(int pixels_at_96_dpi) {
  static const int dpi = [] {
    HDC screen = ::GetDC(nullptr);
    const int value = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen != nullptr) ::ReleaseDC(nullptr, screen);
    return value > 0 ? value : 96;
  }();
  return ::MulDiv(pixels_at_96_dpi, dpi, 96);
}

const wchar_t* window_class(const wchar_t* name, WNDPROC procedure) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  // A name already registered keeps its first procedure; the one passed now is ignored.
  if (::GetClassInfoExW(::GetModuleHandleW(nullptr), name, &existing)) return name;
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof cls;
  cls.lpfnWndProc = procedure;
  cls.hInstance = ::GetModuleHandleW(nullptr);
  cls.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  cls.hIcon = ::LoadIconW(cls.hInstance, MAKEINTRESOURCEW(1));
  // A system colour stands in for a brush here only when raised by one.
  cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  cls.lpszClassName = name;
  ::RegisterClassExW(&cls);
  return name;
}

// Every caller gets the same handle, so none may delete it.
HFONT message_font() {
  static HFONT font = [] {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
      return ::CreateFontIndirectW(&metrics.lfMessageFont);
    }
    return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  }();
  return font;
}

SIZE text_size(HFONT font, const wchar_t* text, int max_width) {
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, font);
  // DT_CALCRECT draws nothing but adjusts this box to the text; its width is the wrapping limit
  // only with DT_WORDBREAK.
  RECT box{0, 0, max_width > 0 ? max_width : 0, 0};
  UINT flags = DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS;
  if (max_width > 0) flags |= DT_WORDBREAK;
  // An empty text still takes one line, as a label does.
  ::DrawTextW(dc, *text != L'\0' ? text : L" ", -1, &box, flags);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  return {box.right - box.left, box.bottom - box.top};
}

RECT screen_of(HWND window) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  HMONITOR monitor = ::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY);
  if (monitor != nullptr && ::GetMonitorInfoW(monitor, &info)) return info.rcMonitor;
  return {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
}

}  // namespace ui::win32
