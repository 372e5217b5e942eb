#!/usr/bin/env bash
# The real program under Xvfb and the drives of its Wine prefix: the game
# installed as "Velcon/Games" (Wine finds names without regard to case), and
# a destination typed as an absolute Linux path outside drive_c. With Wine's
# z: link to "/" the game file gets the folder as "Z:/..."; without a drive
# that reaches the folder the run refuses it with the creation notice, goes
# back to the source chooser, and neither makes the folder nor touches the
# game file. A folder name that Windows cannot hold (a quote, trailing dots or
# spaces), and a drive the prefix does not have (typed as "Q:\", which the
# chooser takes as that path), are refused the same way.
#
#   drives.sh PROGRAM OUTDIR
set -euo pipefail
program=$1
out=$2
source "$(dirname "$0")/lib.sh"
make_demo_prefix
mv "$prefix/drive_c/velcon" "$prefix/drive_c/Velcon"
mv "$prefix/drive_c/Velcon/games" "$prefix/drive_c/Velcon/Games"
gamedef=$prefix/drive_c/Velcon/Games/Lumetra.gamedef
cp "$gamedef" "$work/gamedef.before"
mkdir -p "$prefix/dosdevices"
ln -s ../drive_c "$prefix/dosdevices/c:"
outside=$work/outside/Holiday

refused() {
  w=$(focus_window '^Creating destination folder$')
  shot "$1"
  xdotool key Return
  wait_gone "$w"
}

# 1. No drive reaches the folder: refused, back to the source chooser; then a
# name that Windows cannot hold, refused the same way.
start_program
choose_source_and_destination Pictures/Holiday "$outside" 1-outside-no-drive
refused 2-refused
choose_source_and_destination Pictures/Holiday 'Holiday|2026' 2-name-windows-cannot-hold
refused 2-refused-again
choose_source_and_destination Pictures/Holiday 'Q:\' 2-missing-drive
refused 2-refused-missing-drive
# Names Windows would make into another folder than the one typed: trailing
# dots and spaces it drops, and a quote.
choose_source_and_destination Pictures/Holiday 'Holiday...' 2-trailing-dots
refused 2-refused-trailing-dots
choose_source_and_destination Pictures/Holiday 'Holiday   ' 2-trailing-spaces
refused 2-refused-trailing-spaces
choose_source_and_destination Pictures/Holiday 'ab"cd' 2-quote
refused 2-refused-quote
w=$(focus_window '^Please select which set of pictures to install$')
xdotool key Escape
wait_for_exit
[ ! -e "$work/outside" ] || fail "the refused folder was made"
[ -z "$(ls "$prefix/drive_c/ExtraImages" | grep -v '^Cats$')" ] || fail "a refused folder was made"
[ ! -e "$prefix/dosdevices/q:" ] || fail "a drive was made"
cmp -s "$work/gamedef.before" "$gamedef" || fail "the game file changed"

# 2. Wine's z: link reaches it: the folder goes into the game file as Z:.
ln -s / "$prefix/dosdevices/z:"
start_program
choose_source_and_destination Pictures/Holiday "$outside" 3-outside-on-z
w=$(wait_window "$question")
shot 4-completed
click_single_button "$w"
wait_for_exit
# The game library in Velcon/Games was found too: PNG is on.
for f in Sunset.JPG animated-looking.jpeg beach.jpg evening.png harbour.bmp; do
  cmp -s "$prefix/drive_c/Pictures/Holiday/$f" "$outside/$f" || fail "$f was not copied whole"
done
printf '%s\r\n' "title=Lumetra" "imagedirlist=['C:/ExtraImages/Cats','Z:$outside',]" "sound=on" \
  >"$work/expected.gamedef"
cmp "$work/expected.gamedef" "$gamedef" || fail "the game file does not list Z:$outside"
echo "drives: Velcon/Games found, outside folder refused without a drive and listed as Z: with one"
