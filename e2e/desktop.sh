#!/usr/bin/env bash
# The real program on a desktop as people have it: with a window manager
# (openbox on X11). A run fits 60 camera photos (30 under Wine),
# long enough to watch: screenshots
# taken while the busy window is up show its message (dark text on a light
# ground, not one colour) and a count in its status line that moves; after
# three choosers the main window stands where it stood after the first.
#
#   desktop.sh PROGRAM OUTDIR openbox    (PROGRAM: vantrel, or vantrel.exe)
set -euo pipefail
desktop=$3
here=$(cd "$(dirname "$0")" && pwd)
case $1 in
  *.exe)
    # The Windows program under Wine, whose windows the window manager
    # manages as it does any others.
    source "$here/wine_lib.sh"
    separator='\'
    # Fitting is slower there; fewer photos keep the busy window up as long.
    photos=30
    set_managed Y
    ;;
  *)
    program=$1
    out=$2
    separator=/
    photos=60
    # On one core, as the desktops' runs have it: on many, 60 photos are
    # fitted before the busy window can be watched.
    program_cores=0
    source "$here/lib.sh"
    make_demo_prefix
    ;;
esac
lay_out_camera "$photos"

case $desktop in
  openbox)
    openbox >/dev/null 2>&1 &
    for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
    ;;
  *) fail "no such desktop: $desktop" ;;
esac

snap() { import -window root "$out/$1.png"; }
# The frame's place of a window, as the X server has it: "X Y".
# Where window $1 stands (its inside's top left), and with "inside" its size.
place_of() {
  local geometry
  geometry=$(xdotool getwindowgeometry --shell "$1") || fail "window $1 vanished"
  (
    eval "$geometry"
    if [ "${2:-}" = inside ]; then echo "$X $Y ${WIDTH}x$HEIGHT"; else echo "$X $Y"; fi
  )
}
# Gives the answer typed into the chooser whose title matches.
answer_chooser() {
  local w
  w=$(focus_window "$1")
  # As a person starts typing once the chooser is there: a key sent the moment
  # the window manager gives it the keyboard can come before Qt has given its
  # field the focus, and is lost (the first letter, 1 run in about 10).
  sleep 0.3
  xdotool type --delay 10 "$2"
  xdotool key Return
  wait_gone "$w"
}
# Presses the first button of the question now open, with the keyboard (Tab
# reaches it), as a click's place depends on the window manager's frame.
first_button() {
  local w
  w=$(focus_window "$question")
  xdotool key Tab space
  wait_gone "$w"
}

start_program
# Three choosers: an empty folder (no pictures), the camera, the destination.
# The main window is hidden for each; where it stands after the first is
# where it must stand after the last.
answer_chooser '^Please select which set of pictures to install$' "Pictures${separator}Empty"
wait_window "$question" >/dev/null
main=$(wait_window '^Vantrel for Lumetra')
start_place=$(place_of "$main")
# The window carries the program's icon, and on Linux the class the menu
# entry names (StartupWMClass), so that a dock shows the two as one.
# (Set in the program's own time once the window is there: looked for a
# while.)
for _ in $(seq 20); do xprop -id "$main" _NET_WM_ICON | grep -q 'Icon (' && break; sleep 0.1; done
xprop -id "$main" _NET_WM_ICON | grep -q 'Icon (' || fail "the main window has no icon"
if [ "$separator" = / ]; then
  xprop -id "$main" WM_CLASS | grep -q '"Vantrel"$' || fail "the window class is not Vantrel"
  grep -qx 'StartupWMClass=Vantrel' "$here/../packaging/org.vantrel.Vantrel.desktop" ||
    fail "the menu entry names another window class"
fi
first_button  # "OK"
answer_chooser '^Please select which set of pictures to install$' "Pictures${separator}Camera"
first_button  # "Yes": make copies that fit

busy=$(wait_window '^Busy\.\.\.$')
# It has the keyboard focus, as a window that comes up in front of a person
# does (a screen reader follows the focus there), given by the window
# manager: by now (it is on the screen for a moment), or while it is up.
active_window() { xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | awk '{print $NF}'; }
for _ in $(seq 10); do
  [ "$(active_window)" = "$(printf 0x%x "$busy")" ] && break
  xwininfo -id "$busy" 2>/dev/null | grep -q IsViewable || break
  sleep 0.1
done
[ "$(active_window)" = "$(printf 0x%x "$busy")" ] ||
  fail "the busy window ($(printf 0x%x "$busy")) did not get the focus: the active window is $(active_window)"
eval "$(xdotool getwindowgeometry --shell "$busy")"
snap busy-1
# It covers the main window exactly: the same inside in the same place (the
# manager's frames around the two then coincide).
main_inside=$(place_of "$main" inside)
[ "$X $Y ${WIDTH}x$HEIGHT" = "$main_inside" ] ||
  fail "the busy window ($X $Y ${WIDTH}x$HEIGHT) does not cover the main window ($main_inside)"
# The message fills the middle of the window; the status line is its bottom.
message_area=$((WIDTH - 200))x$((HEIGHT / 3))+$((X + 100))+$((Y + HEIGHT / 3))
status_area=${WIDTH}x30+$X+$((Y + HEIGHT - 30))
# The count moves as pictures are done, several at a time on a machine of
# many cores: looked at again every half second, for up to ten.
convert "$out/busy-1.png" -crop "$status_area" "$work/status-1.png"
for _ in $(seq 20); do
  sleep 0.5
  snap busy-2
  convert "$out/busy-2.png" -crop "$status_area" "$work/status-2.png"
  moved=$(compare -metric AE "$work/status-1.png" "$work/status-2.png" null: 2>&1 || true)
  [ "${moved%% *}" -gt 0 ] 2>/dev/null && break
done
mean=$(convert "$out/busy-1.png" -crop "$message_area" -colorspace gray -format '%[fx:mean]' info:)
dark=$(convert "$out/busy-1.png" -crop "$message_area" -colorspace gray -threshold 50% \
  -format '%[fx:1-mean]' info:)
echo "busy window ($desktop): message area mean brightness $mean, dark share $dark"
awk -v m="$mean" -v d="$dark" 'BEGIN { exit !(m > 0.6 && d > 0.005 && d < 0.4) }' ||
  fail "the busy window shows no message (brightness $mean, dark share $dark)"
changed=$(compare -metric AE "$work/status-1.png" "$work/status-2.png" null: 2>&1 || true)
[ "${changed%% *}" -gt 0 ] 2>/dev/null || fail "the busy window's count did not move ($changed)"
for _ in $(seq 1200); do
  xwininfo -id "$busy" 2>/dev/null | grep -q 'IsViewable' || break
  sleep 0.1
done
wait_gone "$busy"

first_button  # the report: "OK"
answer_chooser '^Please select/create folder for pictures to be stored on your hard drive$' \
  'Camera fitted'
wait_window "$question" >/dev/null
snap completed
end_place=$(place_of "$main")
[ "$end_place" = "$start_place" ] ||
  fail "the main window moved from $start_place to $end_place over three choosers"
first_button  # "OK"
wait_for_exit
count=$(ls "$prefix/drive_c/ExtraImages/Camera fitted" | wc -l)
[ "$count" = "$photos" ] || fail "copied $count pictures, expected $photos"
[ "$TMPDIR" = "$work/tmp" ] || rm -rf "$TMPDIR"
echo "desktop $desktop: the busy window shown and counting, the main window kept its place"
