#!/usr/bin/env bash
# The real program killed (SIGKILL) at moments spread over a run that copies
# 200 pictures of 2 MB and rewrites a 30 MB game file, 22 times. After every
# kill the game file holds exactly its old or its new text, and every file in
# the destination under a picture's name is that picture whole, or the older
# picture of that name that was there before. A last run to the end then
# leaves no temporary file of a killed run behind.
#
#   killed.sh PROGRAM OUTDIR [PART/PARTS]
#
# With PART/PARTS (1/2, 2/2), only every PARTS-th of the 22 moments is taken,
# from the PART-th on, so that the parts together take every moment and can
# run at once, each on a display and a disk of its own.
set -euo pipefail
program=$1
out=$2
part=${3:-1/1}
part_index=${part%/*}
parts=${part#*/}
source "$(dirname "$0")/lib.sh"
make_demo_prefix
source_dir=$prefix/drive_c/Pictures/Big
target=$prefix/drive_c/ExtraImages/Killed
gamedef=$prefix/drive_c/velcon/games/Lumetra.gamedef
mkdir -p "$source_dir" "$work/older"

convert -size 64x48 plasma:fractal -quality 85 "$work/header.jpg"
for i in $(seq 0 199); do
  { cat "$work/header.jpg"; head -c 2000000 /dev/urandom; } >"$source_dir/pic$(printf %03d "$i").jpg"
done
# The first 50 names are in the destination already, as older pictures.
for i in $(seq 0 49); do
  { echo "older picture $i"; head -c 1000000 /dev/urandom; } >"$work/older/pic$(printf %03d "$i").jpg"
done
{
  printf 'title=Lumetra\r\n'
  printf "imagedirlist=['C:/ExtraImages/Cats',]\r\n"
  awk 'BEGIN { for (i = 0; i < 450000; i++)
    printf "comment=padding that makes the rewrite of the game file take a while\r\n" }'
} >"$work/gamedef.old"
sed "s|^imagedirlist=\['C:/ExtraImages/Cats',\]|imagedirlist=['C:/ExtraImages/Cats','C:/ExtraImages/Killed',]|" \
  "$work/gamedef.old" >"$work/gamedef.new"

reset_disk() {
  rm -rf "$target"
  mkdir -p "$target"
  cp "$work/older/"* "$target/"
  cp "$work/gamedef.old" "$gamedef"
}

# Drives the program up to the start of the copy: source, report, destination,
# the question about the files already there ("OK") and the one that names
# the older pictures the copies replace ("Replace", its first button).
start_copy() {
  start_program
  choose_source_and_destination Pictures/Big Killed
  answer 1
  answer 1
}

# The sums of the pictures and of the older pictures, by name, so that a
# check reads each file of the destination once, in one process.
declare -A picture_sum older_sum
while read -r sum f; do picture_sum[${f##*/}]=$sum; done < <(md5sum "$source_dir"/*)
while read -r sum f; do older_sum[${f##*/}]=$sum; done < <(md5sum "$work/older/"*)

check_disk() {
  local what=$1 f name sum
  if cmp -s "$gamedef" "$work/gamedef.new"; then
    new_gamedefs=$((new_gamedefs + 1))
  else
    cmp -s "$gamedef" "$work/gamedef.old" || fail "$what: the game file is neither old nor new"
  fi
  local files=()
  for f in "$target"/* "$target"/.[!.]*; do
    [ -e "$f" ] || continue
    name=${f##*/}
    case $name in
      .vantrel-copy-*.tmp) temporaries=$((temporaries + 1)); continue ;;
    esac
    [ -n "${picture_sum[$name]:-}" ] || fail "$what: unexpected $name"
    files+=("$f")
  done
  [ ${#files[@]} -gt 0 ] || return 0
  while read -r sum f; do
    name=${f##*/}
    [ "$sum" = "${picture_sum[$name]}" ] || [ "$sum" = "${older_sum[$name]:-}" ] ||
      fail "$what: $name is neither the picture whole nor the older one"
  done < <(md5sum "${files[@]}")
}

# A whole run first, to learn how long the copy and the rewrite take.
reset_disk
start_copy
started=$(date +%s%N)
w=$(wait_window "$question")
# wait_window lets a window settle for 0.3 s before it counts.
span=$((($(date +%s%N) - started) / 1000000 - 300))
click_single_button "$w"
wait_for_exit
cmp -s "$gamedef" "$work/gamedef.new" || fail "the whole run did not list the folder"
echo "a whole run copies and rewrites in about $span ms"

kills=22
new_gamedefs=0
temporaries=0
rewrites_cut=0
taken=0
for k in $(seq 0 $((kills - 1))); do
  [ $((k % parts)) -eq $((part_index - 1)) ] || continue
  taken=$((taken + 1))
  reset_disk
  start_copy
  # Moments spread evenly from the start of the copy to its end.
  delay_ms=$((span * k / (kills - 1)))
  sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
  kill -KILL "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
  check_disk "killed after $delay_ms ms"
  if ls -A "${gamedef%/*}" | grep -q '^\.Lumetra\.gamedef\.'; then
    rewrites_cut=$((rewrites_cut + 1))
    rm -f "${gamedef%/*}"/.Lumetra.gamedef.*
  fi
done
echo "$taken of $kills kills: game file new after $new_gamedefs, old after $((taken - new_gamedefs))" \
  "($rewrites_cut of them during its rewrite); $temporaries copies cut short under a temporary" \
  "name, none under a picture's name"
# The first moment of each part lies near the start of the copy.
[ "$new_gamedefs" -lt "$taken" ] || fail "no kill landed before the rewrite"

# The next run into the folder removes what the killed one left (the older
# pictures are put back, so that it asks as every run here does).
cp "$work/gamedef.old" "$gamedef"
cp "$work/older/"* "$target/"
start_copy
w=$(wait_window "$question")
click_single_button "$w"
wait_for_exit
ls -A "$target" | grep -q '^\.vantrel-copy-' && fail "temporary files stayed after a whole run"
for f in "$source_dir"/*; do cmp -s "$f" "$target/${f##*/}" || fail "${f##*/} not copied whole"; done
cmp -s "$gamedef" "$work/gamedef.new" || fail "the last run did not list the folder"
echo "killed: every kill left whole files; the next run cleaned up"
