#!/usr/bin/env bash
# The real program on Xfce's window manager, xfwm4, on the test's own X11
# display, with Orca, the screen reader, listening (kwin.sh's Orca run, on
# X11): driven whole through the accessibility interface, each window
# answered three seconds after it opens, the destination typed by real keys.
# Orca must have said what the program's windows say, in turn, and the count
# as it moves, each count once: on X11 the window manager activates the busy
# window in its own time, and a count told both by the focus and by a change
# was said twice. The busy window must cover the main window.
#
#   xfwm4.sh PROGRAM OUTDIR orca
set -euo pipefail
program=$1
out=$2
[ "$3" = orca ] || { echo "no such mode: $3" >&2; exit 1; }
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
command -v xfwm4 >/dev/null || fail "xfwm4 is missing (apt-get install xfwm4)"
make_demo_prefix
lay_out_camera 60

export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
screen_reader=$work/screen_reader.sh
own_screen_reader "$screen_reader" xfwm4
cat >"$work/session.sh" <<SESSION
set -eu
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
# As Xfce starts it, its compositor on, without the session manager.
xfwm4 --sm-client-disable >"$out/xfwm4.log" 2>&1 &
xfwm4=\$!
trap 'kill \$xfwm4 2>/dev/null || true' EXIT
for _ in \$(seq 200); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' ||
  { echo "FAILED: xfwm4 did not start" >&2; exit 1; }
xdotool mousemove 400 300
source "$screen_reader"
source "$here/accessible_session.sh"
VANTREL_LISTEN_SECONDS=3 accessible_session "$out" "$program" "$prefix" typed QT_QPA_PLATFORM=xcb
SESSION
timeout 240 dbus-run-session -- bash "$work/session.sh" || fail "the run on xfwm4 failed"

check_typed_run
check_busy_over_main 0
check_heard
[ "$TMPDIR" = "$work/tmp" ] || rm -rf "$TMPDIR"
echo "xfwm4 (X11): a whole run through the accessibility interface, heard through Orca"
