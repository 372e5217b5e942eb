#!/usr/bin/env bash
# New folders typed under Wine with names that Windows would turn into another
# folder: a '"' (the picker reads it as quoting and would hand back cd for
# ab"cd), trailing dots and trailing spaces (Windows drops them, so "Dest..."
# would be made as "Dest" and the copy into "Dest...\" would fail). The run
# must get each name as typed and refuse it with its creation error: back to
# the choice of the source, nothing made and nothing copied. The disk is
# checked afterwards. Screenshots go into OUTDIR.
#
#   quoted_name_wine.sh VANTREL_EXE OUTDIR
set -euo pipefail
source "$(dirname "$0")/wine_lib.sh"
before=$(disk)
start_program

# Each name in turn: the creation error, dismissed with Return, and back at
# the choice of the source.
prompt='^Please select which set of pictures to install$'
n=0
for typed in 'ab"cd' 'Dest...' 'Dest   '; do
  n=$((n + 1))
  choose_source_and_destination 'Pictures\Holiday' "$typed" "$n-1-typed-destination"
  w=$(wait_window '^Creating destination folder$')
  shot "$n-2-creation-error"
  w=$(focus_window '^Creating destination folder$')
  xdotool key Return
  wait_gone "$w"
  wait_window "$prompt" >/dev/null
  shot "$n-3-source-again"
done

# The choice of the source is cancelled: the run ends.
w=$(focus_window "$prompt")
xdotool key Escape
wait_gone "$w"
wait_for_exit

after=$(disk)
[ "$after" = "$before" ] || fail "the disk changed: $(diff <(echo "$before") <(echo "$after"))"
echo "quote, trailing dots, trailing spaces under Wine: each refused with the creation error; nothing made or copied"
