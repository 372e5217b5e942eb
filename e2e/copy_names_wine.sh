#!/usr/bin/env bash
# The Windows program under Wine, whose folders compare names without regard
# to letter case, copying pictures from a Linux folder, which does not:
# Cat.jpg, cat.jpg and CAT.JPG each arrive under a name of their own with
# their own bytes, and a large photo.JPG's fitted copy never takes the name
# of the small Photo.jpg beside it. A screenshot of each question goes into
# OUTDIR.
#
#   copy_names_wine.sh VANTREL_EXE OUTDIR
set -euo pipefail
source "$(dirname "$0")/wine_lib.sh"
twins=$prefix/drive_c/Pictures/Twins
mkdir -p "$twins"
convert -size 320x240 gradient:red-blue -quality 90 "$twins/Cat.jpg"
convert -size 320x240 gradient:green-white -quality 90 "$twins/cat.jpg"
convert -size 320x240 gradient:black-yellow -quality 90 "$twins/CAT.JPG"
convert -size 320x240 gradient:purple-orange -quality 90 "$twins/Photo.jpg"
convert -seed 3 -size 3200x2400 plasma: -quality 90 "$twins/photo.JPG"
(cd "$twins" && sha256sum * >"$work/originals.sha256")
start_program
choose "$source_prompt" 'Pictures\Twins'
answer 1 1-fit-question  # "Yes": a copy of the large photo
answer 1 2-report        # "OK"
choose "$destination_prompt" 'Twins'
finish 3-completed

target=$prefix/drive_c/ExtraImages/Twins
(cd "$twins" && sha256sum --quiet -c "$work/originals.sha256") || fail "the originals changed"
count=$(ls "$target" | wc -l)
[ "$count" = 5 ] || fail "the folder holds $count pictures, not 5: $(ls "$target" | tr '\n' '|')"
# Each name once, as Windows compares them.
[ "$(ls "$target" | tr '[:upper:]' '[:lower:]' | sort -u | wc -l)" = 5 ] ||
  fail "two names differ only in letter case: $(ls "$target" | tr '\n' '|')"
for f in Cat.jpg cat.jpg CAT.JPG Photo.jpg; do
  found=0
  for g in "$target"/*; do cmp -s "$twins/$f" "$g" && found=$((found + 1)); done
  [ "$found" = 1 ] || fail "$f arrived $found times"
done
fitted=$(for g in "$target"/*; do
  [ "$(identify -format '%wx%h' "$g")" = 1600x1200 ] && basename "$g"
done)
case $fitted in photo.JPG | "photo (2).JPG") ;; *) fail "the photo's copy is '$fitted'" ;; esac
echo "copy names under Wine: $(ls "$target" | tr '\n' ' ')"
