#pragma once

#include <windows.h>

namespace ui::win32 {

// Handles what is waiting in the queue and returns; the run works between
// dialogs without an event loop, so this is how a window gets drawn at once.
void pump_pending();

// Handles what is waiting in the queue, as pump_pending does, but drops every
// request to close owner instead of acting on it: a close asked for while the
// program held its input must not take effect once the input is given back.
void pump_pending_dropping_close(HWND owner);

// Handles the messages waiting in the queue that are not the user's input:
// painting, messages sent by the desktop (the window manager, accessibility
// clients) and posted ones. The input stays queued.
void pump_except_input();

// As pump_except_input, again and again until no such message has come for a
// moment or longest milliseconds have gone: long enough for a window shown
// just now to be put on the screen and drawn there.
void pump_except_input_until_quiet(DWORD longest);

// A length in pixels at the usual 96 dots per inch, at the screen's own
// resolution: the program tells the system it draws at that resolution itself.
int scaled(int pixels_at_96_dpi);

// Registers a window class of this program once; returns its name.
const wchar_t* window_class(const wchar_t* name, WNDPROC procedure);

// The font the system uses for the text of message boxes, made once.
HFONT message_font();

// The size of text in a font: one line unless max_width wraps it.
SIZE text_size(HFONT font, const wchar_t* text, int max_width = 0);

// The screen the window is on, whole (not only its work area).
RECT screen_of(HWND window);

}  // namespace ui::win32
