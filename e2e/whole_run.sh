#!/usr/bin/env bash
# The real program in a real window: starts it under Xvfb against a Wine prefix
# of its own (the game installed, its library at version 3.2.2.12, a folder of
# pictures), answers every dialog as a person would, with the keyboard and the
# mouse, through a whole run into a new folder, and checks the disk afterwards
# byte for byte. A screenshot of each dialog goes into OUTDIR.
#
#   whole_run.sh PROGRAM OUTDIR
set -euo pipefail
program=$1
out=$2
source "$(dirname "$0")/lib.sh"
make_demo_prefix
start_program

# 1. The picture folder, typed into the chooser and confirmed with Return.
wait_window '^Please select which set of pictures to install$' >/dev/null
shot 1-source-chooser
w=$(focus_window '^Please select which set of pictures to install$')
xdotool type --delay 15 'Pictures/Holiday'
xdotool key Return
wait_gone "$w"

# 2. The question about the two pictures too large for the game: "No", with
# Tab twice and Space, so that the folder's own pictures are what is copied.
wait_window "$question" >/dev/null
shot 2-fit-question
decline_fitting

# 3. The report: the keyboard reaches its "OK" with Tab and presses it with Space.
wait_window "$question" >/dev/null
shot 3-report
w=$(focus_window "$question")
xdotool key Tab space
wait_gone "$w"

# 4. A new folder below c:\ExtraImages, typed into the chooser.
wait_window '^Please select/create folder for pictures to be stored on your hard drive$' >/dev/null
shot 4-destination-chooser
w=$(focus_window '^Please select/create folder for pictures to be stored on your hard drive$')
xdotool type --delay 15 'Holiday 2026'
xdotool key Return
wait_gone "$w"

# 5. The closing message: its one "OK" clicked with the mouse, centred at the bottom.
w=$(wait_window "$question")
shot 5-completed
click_single_button "$w"
wait_for_exit

# The disk afterwards.
check_whole_run_disk "'C:/ExtraImages/Holiday 2026'"
echo "whole run: 5 pictures copied, game definition file updated; screenshots in $out"
