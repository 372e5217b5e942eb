#pragma once

class QWidget;

namespace ui::qt {

// Whether the program's windows are a Wayland compositor's clients (Qt's
// wayland platform), where a client neither places its windows nor gives
// them the keyboard itself, and the compositor's ways differ from an X
// window manager's.
bool on_wayland();

// Asks for the keyboard for `widget`'s window where the program needs to: an X
// window manager is asked unless the window has the keyboard already. A
// Wayland compositor gives the keyboard to a new window and back to its parent
// when it closes by itself; there a request is not made, since one that
// arrives after the window has lost the user's last key or click (as it does
// when a dialog has just closed) is shown as a "… is ready" notification.
void activate_window(QWidget& widget);

// Under Wayland, stops Qt asking for activation by itself each time the focus
// moves (see the definition); call it once the application exists.
void leave_activation_to_the_compositor();

}  // namespace ui::qt
