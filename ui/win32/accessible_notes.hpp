#pragma once

#include <windows.h>

#include <string>

struct IAccPropServices;

namespace ui::win32 {

// What the system's accessibility (MSAA, and UI Automation through it) tells
// a screen reader of a window beyond what its class says: its role, its
// description, and whether it is a live region whose changes are announced
// (Dynamic Annotation, through oleacc's IAccPropServices). Where the system
// gives no such service, the windows stay as their classes make them. Every
// note made is taken off again with the notes, before the windows go.
class AccessibleNotes {
 public:
  AccessibleNotes();
  ~AccessibleNotes();
  AccessibleNotes(const AccessibleNotes&) = delete;
  AccessibleNotes& operator=(const AccessibleNotes&) = delete;

  // role: one of oleacc's ROLE_SYSTEM_ values.
  void set_role(HWND window, long role);
  void set_description(HWND window, const std::wstring& text);
  // Changes of the window's name are announced politely, after what is being
  // said (announce).
  void make_live(HWND window);
  // Forgets what was noted of the window: before it is destroyed.
  void forget(HWND window);

 private:
  IAccPropServices* services_ = nullptr;
};

// The window's text as its accessible name, with the events a screen reader
// takes for an announcement: the name's change, and a live region's.
void announce(HWND window, const std::wstring& text);

}  // namespace ui::win32
