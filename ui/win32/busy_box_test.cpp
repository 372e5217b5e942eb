#include "ui/win32/busy_box.hpp"

#include <gtest/gtest.h>
#include <oleacc.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/wide_text.hpp"
#include "ui/testing/port_cases.hpp"
#include "ui/win32/testing/modal_driver.hpp"
#include "ui/win32/win32_main_window.hpp"

namespace ui::win32 {
namespace {

using testing::pump_until;
using testing::text_of;

RECT rect_of(HWND window) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  return rect;
}

bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// What the window shows on the screen now, read back from the screen rather
// than painted anew, so that only what was drawn already is there.
class Shot {
 public:
  explicit Shot(HWND window) {
    RECT client{};
    ::GetClientRect(window, &client);
    width_ = client.right;
    height_ = client.bottom;
    pixels_.resize(static_cast<std::size_t>(width_) * height_);
    HDC from = ::GetDC(window);
    HDC memory = ::CreateCompatibleDC(from);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height_;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, width_, height_, from, 0, 0, SRCCOPY);
    ::GdiFlush();
    const auto* words = static_cast<const std::uint32_t*>(bits);
    if (words != nullptr) pixels_.assign(words, words + pixels_.size());
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(window, from);
  }

  // The box around every pixel that differs from the window's background.
  // Empty (left > right) when nothing is drawn on it.
  RECT drawn(const RECT& within) const {
    const std::uint32_t background = at(0, 0);
    RECT box{within.right, within.bottom, within.left - 1, within.top - 1};
    for (int y = std::max(0L, within.top); y < std::min<LONG>(height_, within.bottom); ++y) {
      for (int x = std::max(0L, within.left); x < std::min<LONG>(width_, within.right); ++x) {
        if (at(x, y) == background) continue;
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        box.right = std::max<LONG>(box.right, x);
        box.bottom = std::max<LONG>(box.bottom, y);
      }
    }
    return box;
  }
  RECT whole() const { return {0, 0, width_, height_}; }

 private:
  std::uint32_t at(int x, int y) const {
    return pixels_[static_cast<std::size_t>(y) * width_ + x] & 0xFFFFFFu;
  }

  LONG width_ = 0;
  LONG height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

bool nothing_in(const RECT& box) { return box.left > box.right; }

class BusyBoxTest : public ::testing::Test {
 protected:
  void open_main(const std::string& geometry) {
    main_.set_title("Vantrel for Lumetra 0.4");
    main_.set_geometry(geometry);
    main_.draw_now();
    ASSERT_TRUE(::IsWindowVisible(main_.handle()));
  }

  BusyBox* open_busy(const std::string& text) {
    busy_ = main_.busy_box(text);
    auto* box = dynamic_cast<BusyBox*>(busy_.get());
    EXPECT_NE(box, nullptr);
    if (box != nullptr) {
      EXPECT_NE(box->window(), nullptr);
    }
    return box;
  }

  Win32MainWindow main_;
  std::unique_ptr<ui::BusyWindow> busy_;
};

TEST_F(BusyBoxTest, LiesExactlyOverTheMainWindowAsItsOwnWindow) {
  for (const std::string& geometry : port_cases::kBusyGeometries) {
    SCOPED_TRACE(geometry);
    open_main(geometry);
    BusyBox* box = open_busy(port_cases::kLongBusyText);
    ASSERT_TRUE(box != nullptr && box->window() != nullptr);
    HWND busy = box->window();
    EXPECT_EQ(platform::narrow(text_of(busy)), port_cases::kBusyTitle);
    EXPECT_TRUE(::IsWindowVisible(busy));
    EXPECT_EQ(::GetWindowLongPtrW(busy, GWL_STYLE) & WS_CHILD, 0) << "not a window of its own";
    EXPECT_EQ(::GetWindow(busy, GW_OWNER), main_.handle());
    // An application window, which a window manager gives the focus as it
    // appears (under Wine an owned window without it is left out of the
    // taskbar, and openbox focuses no such window).
    EXPECT_NE(::GetWindowLongPtrW(busy, GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
    EXPECT_TRUE(rect_of(busy) == rect_of(main_.handle()));
    busy_.reset();
    EXPECT_FALSE(::IsWindow(busy));
  }
}

TEST_F(BusyBoxTest, ShowsTheMessageInLargeHelveticaWithRoomAllAround) {
  open_main("800x600+0+0");
  BusyBox* box = open_busy(port_cases::kBusyMarkup);
  ASSERT_TRUE(box != nullptr && box->font() != nullptr);
  LOGFONTW font{};
  ASSERT_NE(::GetObjectW(box->font(), sizeof font, &font), 0);
  EXPECT_EQ(platform::narrow(font.lfFaceName), port_cases::kBusyFont);
  HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  // Points, as the font's size is given: a negative height is the size of the
  // letters themselves.
  EXPECT_EQ(font.lfHeight, -::MulDiv(port_cases::kBusyPointSize, dpi, 72));

  RECT client{};
  ::GetClientRect(box->window(), &client);
  const RECT area = box->message_area();
  const int margin = port_cases::kBusyMargin;
  EXPECT_EQ(area.left, margin);
  EXPECT_EQ(area.top, margin);
  EXPECT_EQ(client.right - area.right, margin);
  EXPECT_EQ(box->status_area().top - area.bottom, margin);
  // What is drawn of the message lies inside that area, not in the free space.
  const Shot shot(box->window());
  const RECT drawn = shot.drawn(shot.whole());
  ASSERT_FALSE(nothing_in(drawn)) << "nothing drawn";
  EXPECT_GE(drawn.left, area.left);
  EXPECT_GE(drawn.top, area.top);
  EXPECT_LT(drawn.right, area.right);
  EXPECT_LT(drawn.bottom, area.bottom);
  // Letters of 32 points stand taller than half their nominal size.
  EXPECT_GT(drawn.bottom - drawn.top, -font.lfHeight / 2);
}

TEST_F(BusyBoxTest, ALongMessageWrapsOntoSeveralLines) {
  open_main("800x600+0+0");
  BusyBox* box = open_busy(port_cases::kLongBusyText);
  ASSERT_TRUE(box != nullptr && box->font() != nullptr);
  LOGFONTW font{};
  ::GetObjectW(box->font(), sizeof font, &font);
  const RECT area = box->message_area();
  const Shot shot(box->window());
  const RECT drawn = shot.drawn(shot.whole());
  ASSERT_FALSE(nothing_in(drawn));
  EXPECT_GE(drawn.bottom - drawn.top, -2 * font.lfHeight) << "not on several lines";
  EXPECT_GE(drawn.left, area.left);
  EXPECT_LT(drawn.right, area.right);
  EXPECT_LT(drawn.bottom, area.bottom) << "the wrapped text is cut off";
}

TEST_F(BusyBoxTest, IsOnTheScreenAndDrawnWhenBusyBoxReturns) {
  open_main("640x480+50+40");
  BusyBox* box = open_busy("Examining...");
  ASSERT_TRUE(box != nullptr && box->window() != nullptr);
  EXPECT_TRUE(::IsWindowVisible(box->window()));
  EXPECT_FALSE(::GetUpdateRect(box->window(), nullptr, FALSE)) << "left to a message loop";
  const Shot shot(box->window());
  EXPECT_FALSE(nothing_in(shot.drawn(box->message_area()))) << "the message is not drawn";
  // The status line starts empty.
  EXPECT_TRUE(nothing_in(shot.drawn(box->status_area())));
}

TEST_F(BusyBoxTest, SetStatusShowsTheTextWithoutTheMessageLoop) {
  open_main("800x600+0+0");
  BusyBox* box = open_busy("Examining...");
  ASSERT_TRUE(box != nullptr && box->window() != nullptr);
  for (const std::string status : {"3 of 120 pictures", "<i>cats.jpg</i>", ""}) {
    SCOPED_TRACE(status);
    box->set_status(status);
    EXPECT_FALSE(::GetUpdateRect(box->window(), nullptr, FALSE));
    const Shot shot(box->window());
    const RECT drawn = shot.drawn(box->status_area());
    EXPECT_EQ(nothing_in(drawn), status.empty());
    if (!status.empty()) {
      // Centred: as much free space on either side, give or take a pixel.
      const RECT line = box->status_area();
      EXPECT_LE(std::abs((drawn.left - line.left) - (line.right - 1 - drawn.right)), 2);
    }
  }
}

TEST_F(BusyBoxTest, HoldsTheProgramsInputUntilDestroyed) {
  open_main("640x480+50+40");
  BusyBox* box = open_busy("Examining...");
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(::IsWindowEnabled(main_.handle())) << "the main window takes input while busy";
  // Only this program's windows are held, not the whole screen.
  EXPECT_EQ(::GetCapture(), nullptr);
  busy_.reset();
  EXPECT_TRUE(::IsWindowEnabled(main_.handle())) << "the main window stayed blocked";
}

// Asked to close while the program is busy (its close control, Alt+F4), the
// main window stays: the request came while the input was held, and acted on
// afterwards it would leave the next question floating on an empty screen.
TEST_F(BusyBoxTest, CloseRequestsWhileBusyAreDropped) {
  struct Request {
    const char* name;
    UINT message;
    WPARAM wparam;
  };
  const Request kRequests[] = {
      {"WM_CLOSE", WM_CLOSE, 0},
      {"SC_CLOSE", WM_SYSCOMMAND, SC_CLOSE},
  };
  open_main("640x480+50+40");
  for (const Request& request : kRequests) {
    SCOPED_TRACE(request.name);
    BusyBox* box = open_busy("Examining...");
    ASSERT_NE(box, nullptr);
    ::PostMessageW(main_.handle(), request.message, request.wparam, 0);
    busy_.reset();
    MSG left;
    pump_until([&] { return !::PeekMessageW(&left, nullptr, 0, 0, PM_NOREMOVE); });
    EXPECT_TRUE(::IsWindowVisible(main_.handle())) << "the main window went";
  }
  // Once the busy window has gone, a close request is the main window's again.
  ::PostMessageW(main_.handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(pump_until([&] { return !::IsWindowVisible(main_.handle()); }));
}

// What the system tells a screen reader of a window's changes (a hook out
// of the program's context: told as the thread takes its messages): its
// name's, and a live region's.
constexpr DWORD kLiveRegionChanged = 0x8019;
struct Told {
  DWORD event;
  HWND window;
};
std::vector<Told> g_told;
void CALLBACK tell(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG, DWORD, DWORD) {
  if (object == OBJID_WINDOW || object == OBJID_CLIENT) g_told.push_back({event, window});
}

int told(DWORD event, HWND window) {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
  int count = 0;
  for (const Told& t : g_told) count += t.event == event && t.window == window;
  return count;
}

std::wstring window_text(HWND window) {
  wchar_t text[256] = {};
  ::GetWindowTextW(window, text, 256);
  return text;
}

// What the system's accessibility says of the window, where it says it.
struct Seen {
  long role = 0;
  std::wstring name;
  std::wstring description;
};
std::optional<Seen> seen(HWND window) {
  // IID_IAccessible, which two of mingw-w64's libraries define.
  constexpr GUID kIAccessible = {
      0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
  IAccessible* accessible = nullptr;
  if (FAILED(::AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), kIAccessible,
                                          reinterpret_cast<void**>(&accessible)))) {
    return std::nullopt;
  }
  Seen got;
  VARIANT self;
  ::VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  VARIANT role;
  ::VariantInit(&role);
  if (SUCCEEDED(accessible->get_accRole(self, &role)) && role.vt == VT_I4) got.role = role.lVal;
  BSTR text = nullptr;
  if (SUCCEEDED(accessible->get_accName(self, &text)) && text != nullptr) got.name = text;
  ::SysFreeString(text);
  text = nullptr;
  if (SUCCEEDED(accessible->get_accDescription(self, &text)) && text != nullptr)
    got.description = text;
  ::SysFreeString(text);
  accessible->Release();
  return got;
}

bool under_wine() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// A screen reader meets an alert named "Busy..." that says the message, and a
// status bar, a live region whose name is announced at once, then at most
// every 750 ms however often the status moves meanwhile. (Wine tells of no
// change of a window's text, and its accessibility takes no annotation: under
// it only the live region's own events and the names are checked.)
TEST_F(BusyBoxTest, AScreenReaderMeetsAnAlertThatAnnouncesItsStatusNowAndThen) {
  open_main("800x600+0+0");
  g_told.clear();
  HWINEVENTHOOK hook = ::SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, tell,
                                         ::GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(hook, nullptr);
  BusyBox* box = open_busy("Busy fitting pictures...");
  ASSERT_TRUE(box != nullptr && box->status_window() != nullptr);
  const HWND status = box->status_window();
  EXPECT_TRUE(::IsWindowVisible(status));
  EXPECT_TRUE(window_text(status).empty());
  const bool wine = under_wine();

  for (int i = 1; i <= 100; ++i) box->set_status(std::to_string(i) + " of 200");
  EXPECT_EQ(window_text(status), L"1 of 200");
  EXPECT_EQ(told(kLiveRegionChanged, status), 1);
  if (!wine) {
    EXPECT_EQ(told(EVENT_OBJECT_NAMECHANGE, status), 1);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  for (int i = 101; i <= 200; ++i) box->set_status(std::to_string(i) + " of 200");
  EXPECT_EQ(window_text(status), L"101 of 200");
  EXPECT_EQ(told(kLiveRegionChanged, status), 2);
  if (!wine) {
    EXPECT_EQ(told(EVENT_OBJECT_NAMECHANGE, status), 2);
  }
  ::UnhookWinEvent(hook);

  const auto window = seen(box->window());
  ASSERT_TRUE(window.has_value());
  EXPECT_EQ(window->name, L"Busy...");
  const auto line = seen(status);
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->name, L"101 of 200");
  if (wine) GTEST_SKIP() << "Wine's accessibility takes no annotation of a window";
  EXPECT_EQ(window->role, ROLE_SYSTEM_ALERT);
  EXPECT_EQ(window->description, L"Busy fitting pictures...");
  EXPECT_EQ(line->role, ROLE_SYSTEM_STATUSBAR);
}

}  // namespace
}  // namespace ui::win32
