#!/usr/bin/env bash
# The real program on KWin (Plasma's compositor, in a window of the test's
# Xvfb through its X11 backend, with Plasma's window decoration), as a native
# Wayland client or through KWin's XWayland, driven through the accessibility
# interface as on Weston and GNOME Shell (accessible_run.py), the destination
# typed into its chooser by real keys at 20 ms a key: the folder must be named
# exactly and the copies made there, and the busy window must cover the main
# window. As a Wayland client the program must ask for no activation; its
# requests and events are in OUTDIR/wayland.log, beside the screenshots.
# With orca, the Wayland run is made with Orca, the screen reader, listening
# (its speech into OUTDIR/orca.debug), each window answered three seconds
# after it opens, and Orca must have said what the program's windows say, in
# turn, and the count as it moves, each count once (spoken.py).
#
#   kwin.sh PROGRAM OUTDIR wayland|xwayland|orca
set -euo pipefail
program=$1
out=$2
mode=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
kwin=$(command -v kwin_wayland) || fail "kwin_wayland is missing (apt-get install kwin-wayland)"
make_demo_prefix
lay_out_camera 60

export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
# Debian gives kwin_wayland a file capability, with which the system refuses
# to start it as root; a copy has none.
cp "$kwin" "$work/kwin_wayland"
# KWin starts its XWayland with the first X client; it gives its display to the
# programs it starts, so one of them tells it.
cat >"$work/tell_display.sh" <<TELL
#!/bin/sh
echo "\$DISPLAY" >"$work/xwayland_display.new"
mv "$work/xwayland_display.new" "$work/xwayland_display"
TELL
chmod +x "$work/tell_display.sh"
# Sourced in the session before the program starts: nothing, or Orca.
screen_reader=$work/screen_reader.sh
: >"$screen_reader"
listen=0
if [ "$mode" = orca ]; then
  own_screen_reader "$screen_reader" kwin
  listen=3
  mode=wayland
fi
case $mode in
  wayland)
    kwin_options=()
    platform="QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wayland-vantrel WAYLAND_DEBUG=client"
    ;;
  xwayland)
    kwin_options=(--xwayland "$work/tell_display.sh")
    platform="QT_QPA_PLATFORM=xcb DISPLAY=\$(cat $work/xwayland_display)"
    ;;
  *) fail "no such mode: $mode" ;;
esac
cat >"$work/session.sh" <<SESSION
set -eu
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
"$work/kwin_wayland" --x11-display "$DISPLAY" --socket wayland-vantrel --width 1280 --height 960 \\
  ${kwin_options[*]} >"$out/kwin.log" 2>&1 &
# Stopped with the session: left behind, it would spin once the display goes.
kwin=\$!
trap 'kill \$kwin 2>/dev/null || true' EXIT
for _ in \$(seq 200); do [ -S "$XDG_RUNTIME_DIR/wayland-vantrel" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/wayland-vantrel" ] || { echo "FAILED: kwin did not start" >&2; exit 1; }
if [ $mode = xwayland ]; then
  for _ in \$(seq 200); do [ -s "$work/xwayland_display" ] && break; sleep 0.1; done
  [ -s "$work/xwayland_display" ] || { echo "FAILED: kwin started no XWayland" >&2; exit 1; }
fi
# The pointer (with it the display's keyboard) in KWin's window.
xdotool mousemove 400 300
source "$screen_reader"
source "$here/accessible_session.sh"
VANTREL_LISTEN_SECONDS=$listen accessible_session "$out" "$program" "$prefix" typed $platform
SESSION
timeout 240 dbus-run-session -- bash "$work/session.sh" || fail "the run on KWin ($mode) failed"

if [ "$mode" = wayland ]; then check_typed_wayland_run; else check_typed_run; fi
check_busy_over_main 0
# As a Wayland client the compositor places the questions, over the main
# window (through XWayland the program places them, on the screen as
# questions are placed everywhere).
[ "$mode" != wayland ] || check_questions_over_main no-good-files fit-question report completed
[ "$listen" = 0 ] || check_heard
[ "$TMPDIR" = "$work/tmp" ] || rm -rf "$TMPDIR"
echo "kwin ($mode): a whole run through the accessibility interface, the destination typed"
