#!/usr/bin/env bash
# Runs one Windows test program under Wine: wine_run.sh WINE PROGRAM ARGS...
# Now and then, with the machine loaded, Wine gives up before the program
# starts: it ends at once with an error and has written nothing at all. Every
# test program writes before it tests anything (GoogleTest's first line, a
# listing of its cases), so a run that wrote nothing has not run, and only
# such a run is made again, at most twice, saying so. A program that ran and
# failed is never run again.
set -u
export WINEDEBUG=-all
wine=$1
shift
out=$(mktemp)
err=$(mktemp)
child=
# What the program wrote is shown when it ends, and also when the test's time
# runs out and CTest ends this script: then the program ends with it.
show() {
  cat "$out"
  cat "$err" >&2
  rm -f "$out" "$err"
}
trap '[ -z "$child" ] || kill "$child" 2>/dev/null; show; exit 143' TERM INT HUP
# Started in the background so that the trap can end it; its input is this
# script's (a background command's would be /dev/null).
exec 3<&0
for attempt in 1 2 3; do
  "$wine" "$@" <&3 3<&- >"$out" 2>"$err" &
  child=$!
  wait "$child"
  rc=$?
  child=
  if [ "$rc" -eq 0 ] || [ -s "$out" ] || [ -s "$err" ] || [ "$attempt" -eq 3 ]; then
    break
  fi
  echo "wine_run.sh: Wine ended with $rc before the program wrote anything; starting it again" >&2
  sleep 1
done
show
exit "$rc"
