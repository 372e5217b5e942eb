#!/usr/bin/env bash
# The real program under Xvfb, given its folder as Linux programs are given
# one: an absolute path, "~", a path relative to the working folder, a
# file:// URI with %-escapes as a file manager passes it, a picture's path,
# and a second folder after the first. Each time the chooser opens in that
# very folder: Return with nothing typed chooses the folder it opened in, and
# the pictures copied are that folder's. A folder that is not there is said
# on standard error, and the chooser opens in C:\ instead.
#
#   folder_arguments.sh PROGRAM OUTDIR
set -euo pipefail
program=$1
out=$2
source "$(dirname "$0")/lib.sh"
make_demo_prefix
home=$work/home
trip="$home/Pictures/My Trip"
mkdir -p "$trip" "$home/Other"
cp "$prefix/drive_c/Pictures/Holiday/"{beach.jpg,harbour.bmp} "$trip/"
cp "$prefix/drive_c/Pictures/Holiday/Sunset.JPG" "$home/Other/"

# Takes the folder the chooser opened in, whole, into ExtraImages/NAME; the
# copies must be the pictures of My Trip.
take_the_folder_opened() {
  local name=$1 w
  w=$(focus_window "$source_prompt")
  sleep 0.3
  xdotool key Return
  wait_gone "$w"
  answer 1  # the report: "OK"
  w=$(focus_window "$destination_prompt")
  xdotool type --delay 10 "$name"
  xdotool key Return
  wait_gone "$w"
  finish "$name"
  local copied
  copied=$(cd "$prefix/drive_c/ExtraImages/$name" 2>/dev/null && ls | LC_ALL=C sort | tr '\n' ' ')
  [ "$copied" = "beach.jpg harbour.bmp " ] ||
    fail "$name: the chooser did not open in My Trip (copied: '$copied')"
}

rows=0
row() {
  local name=$1
  shift
  HOME=$home start_program "$@"
  take_the_folder_opened "$name"
  rows=$((rows + 1))
}

row absolute "$trip"
row tilde '~/Pictures/My Trip'
row uri "file://${home// /%20}/Pictures/My%20Trip/"
row picture "$trip/beach.jpg"
row second-folder "$trip" "$home/Other"
cd "$home"
row relative 'Pictures/My Trip'
cd - >/dev/null

# A folder that is not there: said on standard error, and the chooser opens
# in C:\, where Pictures/Holiday is.
HOME=$home start_program "$home/Nowhere"
choose_source_and_destination 'Pictures/Holiday' 'Holiday 2026'
finish missing
grep -q "vantrel: $home/Nowhere: there is no such folder; the chooser opens in C:\\\\ instead" \
  "$out/program.log" || fail "standard error did not say why: $(cat "$out/program.log")"
[ -f "$prefix/drive_c/ExtraImages/Holiday 2026/beach.jpg" ] ||
  fail "the chooser did not open in C:\\ for a folder that is not there"

echo "folder arguments: $rows ways of naming a folder opened it; a missing one opened C:\\"
