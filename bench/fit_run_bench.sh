#!/usr/bin/env bash
# Times the real program fitting 48 camera photos of 4032 x 3024, on its own
# display (Xvfb): from the answer "Yes" to the fitting question to the
# report's showing, untagged and again tagged Adobe RGB, against the floor: the
# same photos each decoded at libjpeg's half size and encoded again
# (`djpeg -scale 1/2 | cjpeg`), as many at once as the program fits (the
# cores it may use, at most eight). Medians of ROUNDS runs each (5), the
# three taken in turn.
#
#   bench/fit_run_bench.sh PROGRAM [ROUNDS] [CORES]
#
# PROGRAM is the Linux program (build/release/installer/vantrel or the
# like). With CORES (a taskset list, such as 12-14) the program, its display
# server and the floor run on those cores and the script itself on the others
# (start it with taskset on them): on the same cores, its watching would take
# its share of them from the program and not from the floor. It watches for
# the report with xev, which asks the display server nothing until a window
# is mapped.
set -euo pipefail
program=$(realpath "$1")
rounds=${2:-5}
program_cores=${3:-}
on_cores=()
[ -z "$program_cores" ] || on_cores=(taskset -c "$program_cores")
out=$(mktemp -d)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/lib.sh"
# The display server draws the program's windows: its work is the program's,
# on the program's cores.
[ -z "$program_cores" ] || taskset -a -p -c "$program_cores" "$xvfb_pid" >/dev/null ||
  fail "could not move the display server onto $program_cores"
make_demo_prefix
camera=$prefix/drive_c/Pictures/Camera
mkdir -p "$camera" "$work/photos" "$work/tagged"
# Twelve photos as fit_bench makes them (about 6 MB each), each four times.
for i in $(seq 1 12); do
  convert -seed "$i" -size 4032x3024 plasma: -quality 95 "$work/photo$i.jpg"
  for copy in 1 2 3 4; do cp "$work/photo$i.jpg" "$work/photos/IMG_$i-$copy.jpg"; done
done
cp "$work/photos/"*.jpg "$work/tagged/"
exiftool -q -overwrite_original "-ICC_Profile<=/usr/share/color/icc/colord/AdobeRGB1998.icc" \
  "$work/tagged/"*.jpg
export TMPDIR=$work/tmp
[ "$(stat -f -c %T "$work")" != tmpfs ] || TMPDIR=/var/tmp/vantrel-bench-$$
mkdir -p "$TMPDIR"

workers=$("${on_cores[@]}" nproc)
[ "$workers" -le 8 ] || workers=8

now() { date +%s.%N; }

# One run over the photos in FOLDER: seconds from the answer to the report's
# showing; the program is then ended.
one_run() {
  rm -rf "$camera" "$TMPDIR"/*
  cp -r "$1" "$camera"
  start_program
  choose "$source_prompt" 'Pictures/Camera'
  local w start report= events watcher
  # The display's news of the windows mapped on it, as it comes: xev waits
  # for it and asks the display server nothing meanwhile, where looking
  # through the program's windows again and again took the server some 0.13 s
  # of the program's cores in a run.
  exec {events}< <(exec stdbuf -oL xev -root -event substructure 2>/dev/null)
  watcher=$!
  w=$(focus_window "$question")
  xdotool key Tab
  start=$(now)
  xdotool key space
  # The report: a window mapped since, named as the next question when first
  # looked at (at $seen) and still so named a moment later; a new window
  # carries the program's name for a moment before the toolkit gives it its
  # title, as the busy window does. A window not yet named is looked at again.
  local seen end= line name
  while [ -z "$end" ] && IFS= read -r -t 60 -u "$events" line; do
    [[ $line == MapNotify* ]] || continue
    IFS= read -r -t 5 -u "$events" line || break
    [[ $line =~ window\ (0x[0-9a-f]+) ]] || continue
    report=$(printf '%d' "${BASH_REMATCH[1]}")
    [ "$report" != "$w" ] || continue
    for _ in $(seq 200); do
      seen=$(now)
      name=$(xdotool getwindowname "$report" 2>/dev/null) || break
      if grep -qE "$question" <<<"$name"; then
        sleep 0.1
        if xdotool getwindowname "$report" 2>/dev/null | grep -qE "$question" &&
          xwininfo -id "$report" 2>/dev/null | grep -q 'IsViewable'; then
          end=$seen
        fi
        break
      fi
      [ -z "$name" ] || break
      sleep 0.005
    done
  done
  kill "$watcher" 2>/dev/null || true
  exec {events}<&-
  [ -n "$end" ] || fail "no report"
  echo "$end - $start" | bc
  kill "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
}

floor_run() {
  local start
  start=$(now)
  printf '%s\n' "$1"/*.jpg | "${on_cores[@]}" xargs -P "$workers" -I{} sh -c 'djpeg -scale 1/2 "$1" | cjpeg -quality 90 >/dev/null' _ {}
  echo "$(now) - $start" | bc
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }

# The three in turn in each round, so that what else the machine does at a
# time weighs on each alike.
for _ in $(seq "$rounds"); do
  one_run "$work/photos" >>"$out/untagged"
  one_run "$work/tagged" >>"$out/tagged"
  floor_run "$work/photos" >>"$out/floor"
done
untagged=$(median <"$out/untagged")
tagged=$(median <"$out/tagged")
floor=$(median <"$out/floor")
printf '48 photos of 4032 x 3024, %s at once, medians of %s\n' "$workers" "$rounds"
printf 'the program, untagged  %.3f s\n' "$untagged"
printf 'the program, Adobe RGB %.3f s\n' "$tagged"
printf 'floor                  %.3f s\n' "$floor"
printf 'untagged / floor %.2fx, tagged / untagged %.2fx, tagged / floor %.2fx\n' \
  "$(echo "$untagged / $floor" | bc -l)" "$(echo "$tagged / $untagged" | bc -l)" \
  "$(echo "$tagged / $floor" | bc -l)"
[ "$TMPDIR" = "$work/tmp" ] || rm -rf "$TMPDIR"
rm -rf "$out"
