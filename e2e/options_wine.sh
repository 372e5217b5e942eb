#!/usr/bin/env bash
# The Windows programs' command lines under Wine: verchecker.exe takes its
# file names as Unicode (a game under C:\Spiele\Müller) and says why a file
# cannot be read; vantrel.exe answers --help, /? and --version in a message
# box instead of starting a run, and an unknown option with one too (status
# 2).
#
#   options_wine.sh VANTREL_EXE OUTDIR VERCHECKER_EXE
set -euo pipefail
verchecker=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
source "$(dirname "$0")/wine_lib.sh"

games='C:\Spiele\Müller'
mkdir -p "$prefix/drive_c/Spiele/Müller"
cp "$prefix/drive_c/velcon/games/gamedll.dll" "$prefix/drive_c/Spiele/Müller/"

# check NAME STATUS STDOUT-LINE STDERR-LINE FILE
check_verchecker() {
  local status=0
  WINEPREFIX=$prefix timeout 60 wine "$verchecker" "$5" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -eq "$2" ] || fail "$1: exit status $status ($(cat "$work/err"))"
  [ "$(tr -d '\r' <"$work/out")" = "$3" ] || fail "$1: printed '$(cat "$work/out")'"
  [ "$(tr -d '\r' <"$work/err")" = "$4" ] || fail "$1: said '$(cat "$work/err")'"
}
check_verchecker "a library below a name outside ASCII" 0 3.2.2.12 '' "$games\\gamedll.dll"
check_verchecker "a file that is not there" 1 '' \
  "verchecker: cannot read $games\\fehlt.dll: there is no such file" "$games\\fehlt.dll"
check_verchecker "a folder" 1 '' "verchecker: cannot read $games: it is a folder" "$games"

# Each option: a message box of the program's name and no chooser; Return
# closes it and the program ends with the status the option has.
for row in '--help 0 help' '/? 0 slash-help' '--version 0 version' '--bogus 2 unknown'; do
  set -- $row
  start_program "$1"
  w=$(wait_window '^Vantrel for Lumetra$')
  shot "$3"
  ! xdotool search --onlyvisible --name "$source_prompt" >/dev/null 2>&1 ||
    fail "$1 started a run"
  xdotool windowfocus --sync "$w" 2>/dev/null || true
  xdotool key Return
  wait_gone "$w"
  status=0
  wait "$program_pid" || status=$?
  [ "$status" -eq "$2" ] || fail "$1: exit status $status, expected $2"
done
echo "options under Wine: verchecker.exe reads a Unicode name and says why; vantrel.exe answers its options"
