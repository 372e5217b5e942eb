#!/usr/bin/env bash
# The Windows program under Wine makes copies that fit of the pictures too
# large for the game: a run from the sample pictures answers "Yes" to the
# question about the two that are too large and the GIF (a form the game
# cannot show), and the new folder then holds the five accepted pictures as
# they were, a fitted copy of each of the two, upright within 1600 x 1200,
# and a JPEG of the GIF; the temporary folder of the copies is gone
# afterwards. The pictures' own folder, typed first as the destination, is
# refused, and the originals stay byte for byte as they were. Folders inside
# the pictures' folder, as a phone's reach a computer, hold a picture of a name
# that is taken and a large one; a hidden folder of thumbnails is passed over.
# The question of them is answered "Yes": they arrive flat beside the rest,
# apart. A screenshot of each dialog goes into OUTDIR.
#
#   fitted_copies_wine.sh VANTREL_EXE OUTDIR
set -euo pipefail
source "$(dirname "$0")/wine_lib.sh"
source=$prefix/drive_c/Pictures/Holiday
mkdir -p "$source/100APPLE" "$source/101APPLE" "$source/.thumbnails"
cp "$source/panorama.jpg" "$source/100APPLE/panorama.jpg"
convert -size 640x480 gradient:blue-yellow -quality 85 "$source/101APPLE/beach.jpg"
cp "$source/beach.jpg" "$source/.thumbnails/thumb.jpg"
(cd "$source" && find . -type f -exec sha256sum {} + >"$work/originals.sha256")
start_program

w=$(focus_window '^Please select which set of pictures to install$')
xdotool type --delay 15 'Pictures\Holiday'
xdotool key Return
wait_gone "$w"

# The question of the folders inside; Tab reaches its first button, "Yes".
answer 1 0-inside-question

# The fitting question, "Yes".
w=$(focus_window "$question")
shot 1-fit-question
xdotool key Tab space
wait_gone "$w"

# The report, after the busy window, counts the copies among the pictures.
w=$(focus_window "$question")
shot 2-report
xdotool key Tab space
wait_gone "$w"

# The pictures' own folder: refused, and back at the destination picker.
w=$(focus_window '^Please select/create folder for pictures to be stored on your hard drive$')
xdotool type --delay 15 'C:\Pictures\Holiday'
xdotool key Return
wait_gone "$w"
w=$(focus_window '^Copying pictures$')
shot 3-source-refused
xdotool key Return
wait_gone "$w"
(cd "$source" && sha256sum --quiet -c "$work/originals.sha256") ||
  fail "the originals changed when their folder was chosen as the destination"

w=$(focus_window '^Please select/create folder for pictures to be stored on your hard drive$')
xdotool type --delay 15 'Fitted 2026'
xdotool key Return
wait_gone "$w"

w=$(wait_window "$question")
shot 4-completed
click_single_button "$w"
wait_for_exit

target="$prefix/drive_c/ExtraImages/Fitted 2026"
(cd "$source" && sha256sum --quiet -c "$work/originals.sha256") || fail "the originals changed"
expected="Sunset.JPG animated-looking.jpeg beach (2).jpg beach.jpg evening.png harbour.bmp panorama (2).jpg panorama.jpg portrait.jpg sticker.jpg"
actual=$(cd "$target" && ls | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
[ "$actual" = "$expected" ] || fail "copied '$actual', expected '$expected'"
for f in Sunset.JPG animated-looking.jpeg beach.jpg evening.png harbour.bmp; do
  cmp -s "$source/$f" "$target/$f" || fail "$f differs from its source"
done
cmp -s "$source/101APPLE/beach.jpg" "$target/beach (2).jpg" || fail "beach (2).jpg is not 101APPLE's"
[ "$(identify -format '%m:%wx%h' "$target/panorama (2).jpg")" = JPEG:1600x1200 ] ||
  fail "panorama (2).jpg is no fitted copy of 100APPLE's"
[ "$(identify -format '%m:%wx%h' "$target/sticker.jpg")" = JPEG:200x200 ] ||
  fail "sticker.jpg is no JPEG of the 200 x 200 GIF"
# panorama.jpg is 2048 x 1536, portrait.jpg 1200 x 1600.
for f in panorama.jpg:JPEG:1600x1200 portrait.jpg:JPEG:900x1200; do
  IFS=: read -r name format size <<<"$f"
  got=$(identify -format '%m:%wx%h' "$target/$name") || fail "$name is no picture"
  [ "$got" = "$format:$size" ] || fail "$name is $got, expected $format:$size"
  cmp -s "$source/$name" "$target/$name" && fail "$name was copied unfitted"
  [ "$(identify -format '%wx%h' "$source/$name")" != "$size" ] || fail "$name needed no fitting"
done
printf '%s\r\n' "title=Lumetra" \
  "imagedirlist=['C:/ExtraImages/Cats','C:\\\\ExtraImages\\\\Fitted 2026',]" "sound=on" \
  >"$work/expected.gamedef"
cmp "$work/expected.gamedef" "$prefix/drive_c/velcon/games/Lumetra.gamedef" ||
  fail "the game definition file is not as expected"
left=$(find "$prefix/drive_c" -name 'vantrel-fit-*')
[ -z "$left" ] || fail "the copies' temporary folder is still there: $left"
echo "fitted copies under Wine: 6 pictures copied, 3 fitted, 2 of them from folders inside; screenshots in $out"
