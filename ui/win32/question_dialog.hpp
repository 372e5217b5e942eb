#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace ui::win32 {

// One question as the Qt port asks it: a window of its own without a title,
// owned by the main window, the message as plain text over one row of buttons
// in the given order. No button is the default and neither Return nor Escape
// answers; the close control gives no answer. While it is open the owner takes
// no input. Returns the index of the button pressed.
std::optional<std::size_t> ask_question(HWND owner, const std::string& message,
                                        const std::vector<std::string>& labels);

}  // namespace ui::win32
