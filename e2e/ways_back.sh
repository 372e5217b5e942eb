#!/usr/bin/env bash
# The real program under Xvfb on the ways back and out: the game missing
# (answered "Yes" with the keyboard), a folder without usable pictures (its
# two too large declined for fitting, then "NO GOOD FILES FOUND!", its "OK"
# clicked), the chooser opening again in the base folder, then cancelled with
# Escape. Nothing may be created on the disk.
#
#   ways_back.sh PROGRAM OUTDIR
set -euo pipefail
program=$1
out=$2
source "$(dirname "$0")/lib.sh"
make_demo_prefix
rm "$prefix/drive_c/velcon/games/Lumetra.gamedef"
mkdir -p "$prefix/drive_c/Pictures/Refused"
mv "$prefix/drive_c/Pictures/Holiday/"{panorama.jpg,portrait.jpg,notes.jpg,sticker.gif,evening.png} \
  "$prefix/drive_c/Pictures/Refused/"
listing_before=$(cd "$prefix" && find . | LC_ALL=C sort)
start_program 'C:\Pictures'

wait_window "$question" >/dev/null
shot 1-game-missing
w=$(focus_window "$question")
xdotool key Tab space
wait_gone "$w"

# The chooser opens in the folder given on the command line.
wait_window '^Please select which set of pictures to install$' >/dev/null
shot 2-source-chooser-in-base-folder
w=$(focus_window '^Please select which set of pictures to install$')
xdotool type --delay 15 'Refused'
xdotool key Return
wait_gone "$w"

# The two pictures too large for the game are offered for fitting: "No".
decline_fitting

# With the game missing PNG stays off, and the rest is refused.
w=$(wait_window "$question")
shot 3-no-good-files
click_single_button "$w"
wait_gone "$w"

wait_window '^Please select which set of pictures to install$' >/dev/null
shot 4-source-chooser-again
w=$(focus_window '^Please select which set of pictures to install$')
xdotool key Escape
wait_for_exit

listing_after=$(cd "$prefix" && find . | LC_ALL=C sort)
[ "$listing_before" = "$listing_after" ] || fail "the run changed the disk"
echo "ways back: game question, no good files, chooser again, cancel; nothing created"
