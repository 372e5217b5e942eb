#include "ui/win32/busy_box.hpp"

#include <oleacc.h>

#include "platform/wide_text.hpp"
#include "ui/win32/window_support.hpp"

namespace ui::win32 {
namespace {

constexpr int kMessagePadding = 100;
constexpr int kPointSize = 32;
// How long, at most, the window manager is given to put the window on the
// screen, in milliseconds.
constexpr DWORD kLongestWaitToBeSeen = 500;
// How often, at most, the status is announced to assistive technology, in
// milliseconds: more than once a second while it moves, never more than
// twice.
constexpr ULONGLONG kAnnounceEvery = 750;

}  // namespace

BusyBox::BusyBox(const std::string& text, HWND owner)
    : owner_(owner), text_(platform::widen(text)) {
  HDC screen = ::GetDC(nullptr);
  const int pixels = -::MulDiv(kPointSize, ::GetDeviceCaps(screen, LOGPIXELSY), 72);
  ::ReleaseDC(nullptr, screen);
  // The system maps the name to its nearest face where Helvetica is missing.
  font_ = ::CreateFontW(pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                        DEFAULT_PITCH | FF_SWISS, L"Helvetica");

  // The main window's own frame, so that the busy window hides it exactly
  // rather than sitting centred.
  RECT frame{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};
  if (owner != nullptr) ::GetWindowRect(owner, &frame);
  const wchar_t* cls = window_class(L"VantrelBusy", &BusyBox::procedure);
  // An application window, as the main window is, so that it gets the
  // keyboard focus as it appears (and a screen reader follows it there):
  // Wine marks an owned window without it as one to leave out of the
  // taskbar, which a window manager such as openbox does not focus when it
  // appears, and it then had the focus only where Wine passed on the main
  // window's in time. On Windows it has a taskbar button while it is up.
  window_ =
      ::CreateWindowExW(WS_EX_APPWINDOW, cls, L"Busy...", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                        frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                        owner, nullptr, ::GetModuleHandleW(nullptr), this);

  // The program's other windows take no input until the work is over; the
  // rest of the desktop stays usable.
  owner_was_enabled_ = owner != nullptr && ::IsWindowEnabled(owner);
  if (owner_was_enabled_) ::EnableWindow(owner, FALSE);
  if (window_ == nullptr) return;
  // The status line is a window of its own, so that a screen reader meets it
  // as a status bar whose name is what it last announced.
  const RECT line = status_area();
  status_window_ = ::CreateWindowExW(
      0, window_class(L"VantrelBusyStatus", &BusyBox::status_procedure), L"", WS_CHILD | WS_VISIBLE,
      line.left, line.top, line.right - line.left, line.bottom - line.top, window_, nullptr,
      ::GetModuleHandleW(nullptr), this);
  // A screen reader meets an alert named by its title that says the message.
  notes_.set_role(window_, ROLE_SYSTEM_ALERT);
  notes_.set_description(window_, text_);
  notes_.set_role(status_window_, ROLE_SYSTEM_STATUSBAR);
  notes_.make_live(status_window_);
  ::ShowWindow(window_, SW_SHOW);
  // The work then lets the window be drawn only now and then (see
  // keep_alive), so it is drawn whole now; a window manager puts it on the
  // screen in its own time, which is waited for, boundedly. The input stays
  // queued, to be let go with the window.
  ::UpdateWindow(window_);
  pump_except_input_until_quiet(kLongestWaitToBeSeen);
}

BusyBox::~BusyBox() {
  // A close request that came meanwhile (the main window's close control, say)
  // waits in the queue; acted on once the input is back, it would hide the
  // main window under the report that comes next. The input was held, so it
  // goes unanswered, as a click on the main window would have.
  pump_pending_dropping_close(owner_);
  // The owner first, so that the activation goes back to it.
  if (owner_was_enabled_) ::EnableWindow(owner_, TRUE);
  if (window_ != nullptr) {
    notes_.forget(status_window_);
    notes_.forget(window_);
    if (status_window_ != nullptr) ::SetWindowLongPtrW(status_window_, GWLP_USERDATA, 0);
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    ::DestroyWindow(window_);
  }
  if (font_ != nullptr) ::DeleteObject(font_);
  pump_pending_dropping_close(owner_);
}

void BusyBox::set_status(const std::string& text) {
  status_ = platform::widen(text);
  if (status_window_ == nullptr) return;
  // Announced at most every kAnnounceEvery, so that a screen reader is not
  // flooded with counts: the status as it is then.
  const ULONGLONG now = ::GetTickCount64();
  if (!status_.empty() && (!announced_ || now - announced_at_ >= kAnnounceEvery)) {
    announce(status_window_, status_);
    announced_ = true;
    announced_at_ = now;
  }
  // Drawn at once: the work may not let the window be drawn before the next.
  ::InvalidateRect(status_window_, nullptr, TRUE);
  ::UpdateWindow(status_window_);
}

LRESULT CALLBACK BusyBox::status_procedure(HWND window, UINT message, WPARAM wparam,
                                           LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  const auto* box = reinterpret_cast<const BusyBox*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_PAINT) {
    PAINTSTRUCT paint{};
    HDC dc = ::BeginPaint(window, &paint);
    if (box != nullptr) box->paint_status(window, dc);
    ::EndPaint(window, &paint);
    return 0;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

LRESULT CALLBACK BusyBox::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  const auto* box = reinterpret_cast<const BusyBox*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      HDC dc = ::BeginPaint(window, &paint);
      if (box != nullptr) box->paint(dc);
      ::EndPaint(window, &paint);
      return 0;
    }
    case WM_SIZE:
      if (box != nullptr && box->status_window_ != nullptr) {
        const RECT line = box->status_area();
        ::MoveWindow(box->status_window_, line.left, line.top, line.right - line.left,
                     line.bottom - line.top, TRUE);
      }
      ::InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_CLOSE:
      // It goes when the work is done, not before.
      return 0;
    default:
      return ::DefWindowProcW(window, message, wparam, lparam);
  }
}

RECT BusyBox::status_area() const {
  RECT client{};
  ::GetClientRect(window_, &client);
  const int status_height = text_size(message_font(), L" ").cy;
  return {client.left, client.bottom - status_height, client.right, client.bottom};
}

RECT BusyBox::message_area() const {
  RECT client{};
  ::GetClientRect(window_, &client);
  const RECT status = status_area();
  return {client.left + kMessagePadding, client.top + kMessagePadding,
          client.right - kMessagePadding, status.top - kMessagePadding};
}

void BusyBox::paint(HDC dc) const {
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));

  HGDIOBJ old = ::SelectObject(dc, font_);
  // The message, wrapped within the free space around it and centred both
  // ways in what is left above the status line.
  RECT area = message_area();
  if (area.right > area.left && area.bottom > area.top) {
    RECT measured = area;
    ::DrawTextW(dc, text_.c_str(), -1, &measured,
                DT_CALCRECT | DT_WORDBREAK | DT_CENTER | DT_NOPREFIX);
    const int height = measured.bottom - measured.top;
    if (height < area.bottom - area.top) {
      area.top += (area.bottom - area.top - height) / 2;
      area.bottom = area.top + height;
    }
    ::DrawTextW(dc, text_.c_str(), -1, &area, DT_WORDBREAK | DT_CENTER | DT_NOPREFIX);
  }
  ::SelectObject(dc, old);
}

// The status line: one line of the ordinary font, centred.
void BusyBox::paint_status(HWND window, HDC dc) const {
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
  RECT line{};
  ::GetClientRect(window, &line);
  HGDIOBJ old = ::SelectObject(dc, message_font());
  ::DrawTextW(dc, status_.c_str(), -1, &line, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
  ::SelectObject(dc, old);
}

}  // namespace ui::win32
