#include "ui/qt/modal_on_mutter.hpp"

#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "ui/qt/on_wayland.hpp"

namespace ui::qt {
namespace {

// The two interfaces of the protocol, as far as this program uses them; every
// event of each is listed, since the library checks each event it receives
// against its interface's list (the program handles none of them). The
// library's tables take pointers to modifiable arrays.
const wl_interface* no_types[] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

const wl_message surface_requests[] = {
    {"set_dbus_properties", "?s?s?s?s?s?s", no_types},
    {"set_modal", "", no_types},
    {"unset_modal", "", no_types},
    {"present", "u", no_types},
    {"request_focus", "3?s", no_types},
    {"release", "4", no_types},
};
const wl_message surface_events[] = {
    {"configure", "a", no_types},
    {"configure_edges", "2a", no_types},
};

// Version 4 is the last whose requests and events are all listed here; it is
// the first with a request that lets the compositor forget a surface's object.
constexpr std::uint32_t kVersion = 4;
constexpr std::uint32_t kGetGtkSurface = 0;
constexpr std::uint32_t kSetModal = 1;
constexpr std::uint32_t kRelease = 5;
constexpr std::uint32_t kReleaseSince = 4;

const wl_interface gtk_surface1_interface = {"gtk_surface1",   kVersion, 6,
                                             surface_requests, 2,        surface_events};

const wl_interface* get_gtk_surface_types[] = {&gtk_surface1_interface, &wl_surface_interface};
const wl_interface* system_bell_types[] = {&gtk_surface1_interface};

const wl_message shell_requests[] = {
    {"get_gtk_surface", "no", get_gtk_surface_types},
    {"set_startup_id", "?s", no_types},
    {"system_bell", "?o", system_bell_types},
    {"notify_launch", "3s", no_types},
};
const wl_message shell_events[] = {
    {"capabilities", "u", no_types},
};

const wl_interface gtk_shell1_interface = {"gtk_shell1",   kVersion, 4,
                                           shell_requests, 1,        shell_events};

struct Offered {
  std::uint32_t name = 0;
  std::uint32_t version = 0;
};

void on_global(void* data, wl_registry*, std::uint32_t name, const char* interface,
               std::uint32_t version) {
  if (std::strcmp(interface, gtk_shell1_interface.name) == 0) {
    *static_cast<Offered*>(data) = {name, version};
  }
}

void on_global_remove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener = {on_global, on_global_remove};

// The compositor's gtk_shell1, bound once on Qt's connection (the surfaces
// are Qt's), or null where it offers none.
wl_proxy* bind_shell(wl_display* display) {
  wl_event_queue* queue = wl_display_create_queue(display);
  if (queue == nullptr) return nullptr;
  // The registry's events go to a queue of this program's own, so that
  // waiting for them handles none of Qt's.
  auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
  wl_proxy* shell = nullptr;
  if (wrapped != nullptr) {
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue);
    wl_registry* registry = wl_display_get_registry(wrapped);
    Offered offered;
    if (registry != nullptr &&
        wl_registry_add_listener(registry, &kRegistryListener, &offered) == 0 &&
        wl_display_roundtrip_queue(display, queue) >= 0 && offered.name != 0) {
      shell = static_cast<wl_proxy*>(wl_registry_bind(registry, offered.name, &gtk_shell1_interface,
                                                      std::min(offered.version, kVersion)));
      // Its events (and its surfaces') go to Qt's queue, which drops what it
      // has no handler for.
      if (shell != nullptr) wl_proxy_set_queue(shell, nullptr);
    }
    if (registry != nullptr) wl_registry_destroy(registry);
    wl_proxy_wrapper_destroy(wrapped);
  }
  wl_event_queue_destroy(queue);
  return shell;
}

wl_proxy* gtk_shell(wl_display* display) {
  static wl_display* bound_for = nullptr;
  static wl_proxy* shell = nullptr;
  if (bound_for != display) {
    bound_for = display;
    shell = bind_shell(display);
  }
  return shell;
}

}  // namespace

ModalOnMutter::ModalOnMutter(QWidget& window) {
  if (!on_wayland()) return;
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  QWindow* handle = window.windowHandle();
  if (native == nullptr || handle == nullptr || handle->handle() == nullptr) return;
  auto* display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
  auto* surface = static_cast<wl_proxy*>(native->nativeResourceForWindow("surface", handle));
  if (display == nullptr || surface == nullptr) return;
  wl_proxy* shell = gtk_shell(display);
  if (shell == nullptr) return;
  gtk_surface_ = wl_proxy_marshal_flags(shell, kGetGtkSurface, &gtk_surface1_interface,
                                        wl_proxy_get_version(shell), 0, nullptr, surface);
  if (gtk_surface_ == nullptr) return;
  wl_proxy_marshal_flags(gtk_surface_, kSetModal, nullptr, wl_proxy_get_version(gtk_surface_), 0);
  wl_display_flush(display);
}

ModalOnMutter::~ModalOnMutter() {
  if (gtk_surface_ == nullptr) return;
  if (wl_proxy_get_version(gtk_surface_) >= kReleaseSince) {
    wl_proxy_marshal_flags(gtk_surface_, kRelease, nullptr, wl_proxy_get_version(gtk_surface_),
                           WL_MARSHAL_FLAG_DESTROY);
  } else {
    wl_proxy_destroy(gtk_surface_);
  }
}

}  // namespace ui::qt
