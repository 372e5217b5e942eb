#!/usr/bin/env bash
# Runs one Windows test program under Wine: wine_run.sh WINE PROGRAM ARGS...
# Now and then, with the machine loaded, Wine gives up before the program
# starts: it ends at once with an error and has written nothing at all. Every
# test program writes before it tests anything (GoogleTest's first line, a
# listing of its cases), so a run that wrote nothing has not run, and only
# such a run is made again, at most twice, saying so. A program that ran and
# failed is never run again. What the program writes goes out as it comes
# (a copy is kept only to tell whether it wrote anything), so that a test
# whose time runs out shows how far it got.
set -u
export WINEDEBUG=-all
wine=$1
shift
kept=$(mktemp -d)
trap 'rm -rf "$kept"' EXIT
for attempt in 1 2 3; do
  rm -f "$kept"/*
  # Its output and its errors each through a copy, every part waited for.
  { { "$wine" "$@"; echo $? >"$kept/status"; } 2>&1 >&3 3>&- | tee "$kept/err" >&2 3>&-; } 3>&1 |
    tee "$kept/out"
  rc=$(cat "$kept/status" 2>/dev/null || echo 1)
  if [ "$rc" -eq 0 ] || [ -s "$kept/out" ] || [ -s "$kept/err" ] || [ "$attempt" -eq 3 ]; then
    break
  fi
  echo "wine_run.sh: Wine ended with $rc before the program wrote anything; starting it again" >&2
  sleep 1
done
exit "$rc"
