#include "ui/qt/on_wayland.hpp"

#include <QGuiApplication>
#include <QWidget>

namespace ui::qt {

bool on_wayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

void activate_window(QWidget& widget) {
  if (on_wayland() || widget.isActiveWindow()) return;
  widget.activateWindow();
}

void leave_activation_to_the_compositor() {
  if (!on_wayland() || qApp == nullptr) return;
  // Qt 6.4's Wayland platform asks for the focus window's activation whenever
  // the focus object changes, even within one window, through a connection of
  // its own from the application's signal to the application. Each request
  // takes a token for the user's last key or click; one that is used after
  // another window has taken the keyboard (the main window's, made as it comes
  // back just before a message opens over it) is refused, and GNOME Shell then
  // shows a "… is ready" notification. The compositor gives the keyboard to a
  // new window itself, so the program loses nothing without them.
  QObject::disconnect(qApp, &QGuiApplication::focusObjectChanged, qApp, nullptr);
}

}  // namespace ui::qt
