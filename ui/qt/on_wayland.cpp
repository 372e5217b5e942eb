/*
 * Compares only the start of Qt's platform name, so "wayland-egl" counts too.
 */
#include "ui/qt/on_wayland.hpp"

#include <QGuiApplication>

namespace ui::qt {

bool on_wayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

}  // namespace ui::qt
