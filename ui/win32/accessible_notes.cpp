/*
 * Attaches accessibility notes to windows through one COM service, taken in the constructor and
 * released in the destructor. The setters write a note on a window's client object, and forget
 * clears them by the same ids. Without the service they all return at once, while announce uses
 * plain window calls and works regardless.
 */
#include "ui/win32/accessible_notes.hpp"

#include <oleacc.h>

namespace ui::win32 {
namespace {

// oleacc's class and interface, and UI Automation's live setting, which
// Debian's mingw-w64 import libraries do not define.
constexpr GUID kAccPropServices = {
    0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
constexpr GUID kIAccPropServices = {
    0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
constexpr GUID kRole = {
    0xcb905ff2, 0x7bd1, 0x4c05, {0xb3, 0xc8, 0xe6, 0xc2, 0x41, 0x36, 0x4d, 0x70}};
constexpr GUID kDescription = {
    0x4d48dfe4, 0xbd3f, 0x491f, {0xa6, 0x48, 0x49, 0x2d, 0x6f, 0x20, 0xc5, 0x88}};
constexpr GUID kLiveSetting = {
    0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
constexpr long kPolite = 1;
// EVENT_OBJECT_LIVEREGIONCHANGED, which the headers name from Windows 8 on.
constexpr DWORD kLiveRegionChanged = 0x8019;

}  // namespace

AccessibleNotes::AccessibleNotes() {
  void* services = nullptr;
  // COM must already be initialised on this thread, or the call fails and services_ stays null.
  if (SUCCEEDED(::CoCreateInstance(kAccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                   kIAccPropServices, &services))) {
    services_ = static_cast<IAccPropServices*>(services);
  }
}

// Releases the service only; notes still on a window are not cleared here, so forget has to come
// first.
AccessibleNotes::~AccessibleNotes() {
  if (services_ != nullptr) services_->Release();
}

void AccessibleNotes::set_role(HWND window, long role) {
  if (services_ == nullptr || window == nullptr) return;
  VARIANT value;
  ::VariantInit(&value);
  value.vt = VT_I4;
  value.lVal = role;
  // OBJID_CLIENT is the negative LONG -4, so the cast passes it as 0xFFFFFFFC.
  services_->SetHwndProp(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, kRole, value);
}

void AccessibleNotes::set_description(HWND window, const std::wstring& text) {
  if (services_ == nullptr || window == nullptr) return;
  services_->SetHwndPropStr(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, kDescription,
                            text.c_str());
}

void AccessibleNotes::make_live(HWND window) {
  if (services_ == nullptr || window == nullptr) return;
  VARIANT value;
  ::VariantInit(&value);
  value.vt = VT_I4;
  value.lVal = kPolite;
  services_->SetHwndProp(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, kLiveSetting,
                         value);
}

void AccessibleNotes::forget(HWND window) {
  if (services_ == nullptr || window == nullptr) return;
  // Must name every property the setters write; a new one also needs the count of 3 below raised.
  const MSAAPROPID all[] = {kRole, kDescription, kLiveSetting};
  services_->ClearHwndProps(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, all, 3);
}

// The text is set before the event is raised, so a listener that then asks for the name gets the
// new one.
void announce(HWND window, const std::wstring& text) {
  if (window == nullptr) return;
  // Setting a window's text makes the system tell of its new name.
  ::SetWindowTextW(window, text.c_str());
  ::NotifyWinEvent(kLiveRegionChanged, window, OBJID_CLIENT, CHILDID_SELF);
}

}  // namespace ui::win32
