#!/usr/bin/env bash
# The Windows program in a real window under Wine: starts vantrel.exe under
# Xvfb in a Wine prefix of its own (the game installed, its library at version
# 3.2.2.12, a folder of pictures), answers every dialog as a person would, with
# the keyboard and the mouse, through a whole run into a new folder, and checks
# the disk afterwards byte for byte. A screenshot of each dialog goes into
# OUTDIR.
#
#   whole_run_wine.sh VANTREL_EXE OUTDIR
set -euo pipefail
source "$(dirname "$0")/wine_lib.sh"
start_program

source_prompt='^Please select which set of pictures to install$'

# 1. The picture folder, typed into the picker as Windows paths go and
#    confirmed with Return.
wait_window "$source_prompt" >/dev/null
shot 1-source-chooser
w=$(focus_window "$source_prompt")
xdotool type --delay 15 'Pictures\Holiday'
xdotool key Return
wait_gone "$w"

# Two pictures are too large; this run makes no copies of them that fit: the
# second button, "No" (fitted_copies_wine.sh answers "Yes").
w=$(focus_window "$question")
xdotool key Tab Tab space
wait_gone "$w"

# 2. The report: neither Return nor Escape answers it; the keyboard reaches
#    its "OK" with Tab and presses it with Space.
wait_window "$question" >/dev/null
shot 2-report
w=$(focus_window "$question")
xdotool key Return Escape
sleep 0.5
xwininfo -id "$w" 2>/dev/null | grep -q IsViewable || fail "Return or Escape answered the report"
xdotool key Tab space
wait_gone "$w"

# 3. A new folder below c:\ExtraImages, typed into the picker.
destination_prompt='^Please select/create folder for pictures to be stored on your hard drive$'
wait_window "$destination_prompt" >/dev/null
shot 3-destination-chooser
w=$(focus_window "$destination_prompt")
xdotool type --delay 15 'Holiday 2026'
xdotool key Return
wait_gone "$w"

# 4. The closing message: its one "OK" clicked with the mouse, centred at the bottom.
w=$(wait_window "$question")
shot 4-completed
click_single_button "$w"
wait_for_exit

# The disk afterwards. The picker gives the folder with "\", which the game's
# list keeps as the run writes it.
check_whole_run_disk "'C:\\\\ExtraImages\\\\Holiday 2026'"
echo "whole run under Wine: 5 pictures copied, game definition file updated; screenshots in $out"
