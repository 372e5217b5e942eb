#!/usr/bin/env bash
# The real program on GNOME Shell (43: mutter as the Wayland compositor, nested
# in a window of the test's Xvfb) as a native Wayland client, driven through
# the accessibility interface as on Weston (accessible_run.py), the
# destination typed into its chooser by real keys at 20 ms a key, as a fast
# typist types: the folder must be named exactly, the copies made there. The
# questions must be drawn over the main window, the busy window on it (where
# the shell drew them, as an extension of the test's own tells), and no window
# of the program may be marked as needing attention (GNOME Shell's "… is
# ready" notification). What the program asked of the compositor is in
# OUTDIR/wayland.log, what the compositor did in OUTDIR/gnome-shell.log, beside
# the screenshots.
#
# GNOME Shell wants logind and UPower: it is given a private system bus, and
# /run/systemd is hidden in a mount namespace of the test's own (as root), so
# that it takes the session for one without logind.
#
#   gnome.sh PROGRAM OUTDIR
set -euo pipefail
program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
command -v gnome-shell >/dev/null || fail "gnome-shell is missing (apt-get install gnome-shell)"
if ! unshare --mount --propagation private true 2>/dev/null; then
  echo "SKIPPED: no mount namespace of the test's own here (run as root)"
  exit 77
fi
make_demo_prefix
lay_out_camera 60

export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
# The shell's settings and extensions in the test's own folder, with an
# extension of the test's own that writes where each window is put and drawn
# into the shell's log (gnome_windows/).
extension=where-windows-are@vantrel.test
mkdir -p "$work/shell-data/gnome-shell/extensions" "$work/shell-config/glib-2.0/settings"
cp -r "$here/gnome_windows" "$work/shell-data/gnome-shell/extensions/$extension"
printf "[org/gnome/shell]\nenabled-extensions=['%s']\n" "$extension" \
  >"$work/shell-config/glib-2.0/settings/keyfile"
cat >"$work/session.sh" <<SESSION
set -eu
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
# Its window as large as a laptop's screen, so that where it puts the program's
# windows shows; what it does with them written to its log (a window marked as
# needing attention is a "… is ready" notification).
GSETTINGS_BACKEND=keyfile XDG_CONFIG_HOME="$work/shell-config" XDG_DATA_HOME="$work/shell-data" \
  MUTTER_DEBUG=window-ops,placement MUTTER_DEBUG_DUMMY_MODE_SPECS=1280x960 gnome-shell --nested --wayland \
  --wayland-display=wayland-vantrel >"$out/gnome-shell.log" 2>&1 &
for _ in \$(seq 200); do [ -S "$XDG_RUNTIME_DIR/wayland-vantrel" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/wayland-vantrel" ] || { echo "FAILED: gnome-shell did not start" >&2; exit 1; }
# GNOME Shell starts in its overview, which would take the typed keys: it is
# left for the desktop once the shell answers on the bus, and the pointer
# (with it the display's keyboard) put in the shell's window.
overview() {
  gdbus call --session --timeout 2 --dest org.gnome.Shell --object-path /org/gnome/Shell \
    --method org.freedesktop.DBus.Properties."\$@" 2>/dev/null
}
# (The shell enters the overview as its start ends: that is waited for.)
for _ in \$(seq 200); do
  [ "\$(overview Get org.gnome.Shell OverviewActive)" = "(<true>,)" ] && break
  sleep 0.1
done
sleep 1
for _ in \$(seq 100); do
  overview Set org.gnome.Shell OverviewActive '<false>' >/dev/null || true
  sleep 0.5
  [ "\$(overview Get org.gnome.Shell OverviewActive)" = "(<false>,)" ] && break
done
[ "\$(overview Get org.gnome.Shell OverviewActive)" = "(<false>,)" ] ||
  { echo "FAILED: GNOME Shell stayed in its overview" >&2; exit 1; }
xdotool mousemove 400 300
sleep 1
source "$here/accessible_session.sh"
# What the program asks of the compositor is written down (WAYLAND_DEBUG) apart.
accessible_session "$out" "$program" "$prefix" typed \\
  QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wayland-vantrel WAYLAND_DEBUG=client
SESSION
cat >"$work/namespace.sh" <<NAMESPACE
set -eu
mount -t tmpfs none /run/systemd
dbus-daemon --config-file=/usr/share/dbus-1/system.conf --address=unix:path=$work/system_bus \\
  --nofork --nopidfile >"$out/system-bus.log" 2>&1 &
system_bus=\$!
trap 'kill \$system_bus' EXIT
for _ in \$(seq 100); do [ -S "$work/system_bus" ] && break; sleep 0.1; done
DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/system_bus timeout 240 dbus-run-session -- bash "$work/session.sh"
NAMESPACE
unshare --mount --propagation private bash "$work/namespace.sh" || fail "the run on GNOME Shell failed"

check_typed_wayland_run
! grep -q 'Marking .* as needing attention' "$out/gnome-shell.log" ||
  fail "GNOME Shell notified that a window of the program needs attention"
# Where the shell drew the windows (as its extension of the test's own
# wrote): every question centred over the main window as it is first drawn,
# every busy window on it, none moved once drawn: where the shell drew them,
# not where its own log says it placed them.
questions=$(grep -c 'set_title("Vantrel")' "$out/wayland.log")
/usr/bin/python3 "$here/drawn_over_main.py" "$out/gnome-shell.log" "$questions" ||
  fail "GNOME Shell drew a window of the program away from the main window"
[ "$TMPDIR" = "$work/tmp" ] || rm -rf "$TMPDIR"
echo "gnome shell: a whole run through the accessibility interface, the destination typed"
