#pragma once

namespace ui::qt {

// Whether the program's windows are a Wayland compositor's clients (Qt's
// wayland platform), where a client neither places its windows nor gives
// them the keyboard itself, and the compositor's ways differ from an X
// window manager's.
bool on_wayland();

}  // namespace ui::qt
