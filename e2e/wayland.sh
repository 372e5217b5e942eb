#!/usr/bin/env bash
# The real program on Weston (its X11 backend inside the test's Xvfb), as a
# native Wayland client or through XWayland, driven through the accessibility
# interface alone (accessible_run.py) under a session bus of its own with
# at-spi2-core: every dialog is found and read by its accessible name and
# description, and every button pressed by its action. A run fits 60 camera
# photos; screenshots taken while the busy window is up show a count that
# moves and the busy window's light ground with dark text; 60 copies are
# made. Through XWayland, the places the main window stood at are printed,
# not checked: Weston 10's X window manager takes no place from an X client
# (it keeps only the size of a configure request, and sets no
# _NET_FRAME_EXTENTS, so the client never learns its own place either), and
# maps a window again at its frame's origin less the frame's 32-pixel shadow,
# so each return puts it 32 pixels up and left, whatever the program asks.
#
#   wayland.sh PROGRAM OUTDIR wayland|xwayland
set -euo pipefail
program=$1
out=$2
mode=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
make_demo_prefix
lay_out_camera 60

# Weston in a window of the test's display, with XWayland for X clients.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
weston --backend=x11-backend.so --socket=wayland-vantrel --width=1200 --height=960 \
  --xwayland --idle-time=0 >"$out/weston.log" 2>&1 &
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/wayland-vantrel" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/wayland-vantrel" ] || fail "weston did not start"
xwayland_display=
for _ in $(seq 100); do
  xwayland_display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$out/weston.log")
  [ -n "$xwayland_display" ] && break
  sleep 0.1
done
[ -n "$xwayland_display" ] || fail "weston started no XWayland"

case $mode in
  wayland) platform=(QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wayland-vantrel) ;;
  xwayland) platform=(QT_QPA_PLATFORM=xcb DISPLAY="$xwayland_display") ;;
  *) fail "no such mode: $mode" ;;
esac

# Where the main window stands on XWayland's screen, each time asked.
watch_place() {
  while :; do
    local w
    w=$(DISPLAY=$xwayland_display xdotool search --onlyvisible --name '^Vantrel for Lumetra' \
      2>/dev/null | head -1) || true
    if [ -n "$w" ]; then
      DISPLAY=$xwayland_display xdotool getwindowgeometry "$w" 2>/dev/null |
        sed -n 's/ *Position: \([0-9-]*,[0-9-]*\).*/\1/p' >>"$work/places"
    fi
    sleep 0.2
  done
}

cat >"$work/session.sh" <<SESSION
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
sleep 1
source "$here/accessible_session.sh"
accessible_session "$out" "$program" "$prefix" chosen ${platform[*]}
SESSION
[ "$mode" = wayland ] || watch_place &
timeout 600 dbus-run-session -- bash "$work/session.sh" || fail "the accessible run failed"

# The busy window's message: light ground, dark text, and a count that moved.
dark=$(convert "$out/busy-1.png" -colorspace gray -threshold 50% -format '%[fx:1-mean]' info:)
light=$(convert "$out/busy-1.png" -fuzz 3% -fill black +opaque '#efefef' -fill white \
  -opaque '#efefef' -colorspace gray -format '%[fx:mean]' info:)
echo "busy window ($mode): light share of the screen $light, dark share $dark"
awk -v l="$light" 'BEGIN { exit !(l > 0.2) }' || fail "no busy window on the screen (light $light)"
changed=$(compare -metric AE "$out/busy-1.png" "$out/busy-2.png" null: 2>&1 || true)
[ "${changed%% *}" -gt 0 ] 2>/dev/null || fail "the busy window's count did not move ($changed)"

if [ "$mode" = xwayland ]; then
  echo "the main window stood at: $(uniq "$work/places" | tr '\n' ' ')"
fi
count=$(ls "$prefix/drive_c/ExtraImages/Camera fitted" | wc -l)
[ "$count" = 60 ] || fail "copied $count pictures, expected 60"
[ "$TMPDIR" = "$work/tmp" ] || rm -rf "$TMPDIR"
echo "weston ($mode): a whole run through the accessibility interface, the busy window counting"
