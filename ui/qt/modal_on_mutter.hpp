#pragma once

class QWidget;
struct wl_proxy;

namespace ui::qt {

// Under Wayland, xdg-shell lets a window name its parent but not say that it
// is a dialog of it, and mutter (GNOME's compositor) places a window that is
// not a dialog where there is room, away from the main window it belongs to.
// mutter learns that a window is a modal dialog through a protocol of GTK's
// that it offers besides (gtk_shell1), which Qt does not speak: this says it
// for one window, and mutter puts it over its parent (on GNOME Shell attached
// to it), as GTK's dialogs are.
//
// Nothing is done off Wayland or where the compositor does not offer the
// protocol. Made once the window is shown (Qt has made its surface then) and
// before the events that follow are handled (the surface has no picture until
// then, and mutter places a window as its first picture comes).
class ModalOnMutter {
 public:
  explicit ModalOnMutter(QWidget& window);
  ~ModalOnMutter();
  ModalOnMutter(const ModalOnMutter&) = delete;
  ModalOnMutter& operator=(const ModalOnMutter&) = delete;

  // Whether the window was said to be a modal dialog.
  bool said() const { return gtk_surface_ != nullptr; }

 private:
  wl_proxy* gtk_surface_ = nullptr;
};

}  // namespace ui::qt
