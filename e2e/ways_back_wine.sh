#!/usr/bin/env bash
# The ways out of the Windows program under Wine, taken as a person takes
# them: without the game, its question is closed with Alt+F4, which gives no
# answer and so goes on; the picture picker is then cancelled with Escape,
# which ends the run. The disk must be as it was. Screenshots go into OUTDIR.
#
#   ways_back_wine.sh VANTREL_EXE OUTDIR
set -euo pipefail
source "$(dirname "$0")/wine_lib.sh"
rm "$prefix/drive_c/velcon/games/Lumetra.gamedef"
before=$(disk)
start_program

# 1. The game is missing: neither Return nor Escape answers; Alt+F4 closes
#    the question without an answer, and the run goes on.
wait_window "$question" >/dev/null
shot 1-game-missing
w=$(focus_window "$question")
xdotool key Return Escape
sleep 0.5
xwininfo -id "$w" 2>/dev/null | grep -q IsViewable || fail "Return or Escape answered the question"
xdotool key alt+F4
wait_gone "$w"

# 2. The picture picker, opened in C:\, cancelled with Escape: the run ends.
prompt='^Please select which set of pictures to install$'
wait_window "$prompt" >/dev/null
shot 2-source-chooser
w=$(focus_window "$prompt")
xdotool key Escape
wait_gone "$w"
wait_for_exit

[ "$(disk)" = "$before" ] || fail "the disk changed on the way out"
echo "ways back under Wine: game question closed, picker cancelled; nothing changed"
