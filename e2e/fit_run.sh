#!/usr/bin/env bash
# The real program fitting pictures too large for the game: a camera's folder
# of 37 such pictures (photos, one of them taken sideways, a PNG and a BMP),
# five in forms the game cannot show (a HEIC taken sideways, named as one of
# the photos is, a WebP with transparency, a WebP named ".jpg", a 16-bit
# TIFF, a GIF) and two that fit; inside it, as a phone's pictures reach a
# computer, two folders of HEIC pictures of one name (and a folder of
# thumbnails, which is passed over). The question of the folders inside is
# answered "Yes", and so is the fitting question: the pictures are fitted
# under the busy window and copied into a new folder; ImageMagick's identify
# then reads every copy back: each within 1600 x 1200, in its source's format
# or, for the other forms, as a JPEG or (with transparency) a PNG, the
# sideways ones upright. The camera's own folder, typed first as the
# destination, is refused (the copies would replace the originals), and the
# originals stay byte for byte as they were. A run killed while it fits comes
# first: its folder of copies is gone after the next. A screenshot of each
# window goes into OUTDIR.
#
#   fit_run.sh PROGRAM OUTDIR
set -euo pipefail
program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
make_demo_prefix

camera=$prefix/drive_c/Pictures/Camera
mkdir -p "$camera"
# A camera's photos, large enough that fitting them takes a moment, so that
# the busy window is seen at work.
convert -seed 4 -size 4032x3024 plasma: -quality 92 "$work/photo.jpg"
for i in $(seq -w 1 34); do cp "$work/photo.jpg" "$camera/IMG_00$i.jpg"; done
cp "$work/photo.jpg" "$camera/sideways.jpg"
exiftool -q -overwrite_original -n -Orientation=6 "$camera/sideways.jpg"
convert -seed 5 -size 2400x1800 plasma: "$camera/scan.png"
convert -seed 6 -size 2000x1600 plasma: BMP3:"$camera/drawing.bmp"
convert -size 800x600 plasma: -quality 85 "$camera/small.jpg"
convert -size 1024x768 gradient:orange-purple "$camera/small.png"
convert -seed 7 -size 1200x900 plasma: -depth 8 PNG24:"$work/phone.png"
heif-enc -q 80 -o "$work/plain.heic" "$work/phone.png" >/dev/null
mkdir -p "$camera/100APPLE" "$camera/101APPLE" "$camera/.thumbnails"
python3 "$here/../fitting/qt/testdata/heif_rotate.py" "$work/plain.heic" "$camera/100APPLE/IMG_0001.HEIC" 1
cp "$work/plain.heic" "$camera/101APPLE/IMG_0001.HEIC"
cp "$camera/small.jpg" "$camera/.thumbnails/thumb.jpg"
convert "$work/phone.png" -alpha set -channel A -evaluate set 50% +channel PNG32:"$work/alpha.png"
cwebp -quiet "$work/alpha.png" -o "$camera/saved.webp"
cwebp -quiet "$work/phone.png" -o "$camera/web.jpg"  # a WebP under a JPEG's name
convert -seed 8 -size 2400x1800 plasma: -depth 16 "$camera/scan.tif"
convert -size 300x200 gradient:red-blue "$camera/anim.gif"

# The program's temporary folder goes where the test can see that it is gone.
# It must be on a disk: the program takes none in memory.
export TMPDIR=$work/tmp
[ "$(stat -f -c %T "$work")" != tmpfs ] || TMPDIR=/var/tmp/vantrel-e2e-$$
mkdir -p "$TMPDIR"
(cd "$camera" && find . -type f -exec sha256sum {} + >"$work/originals.sha256")

# A run killed while it fits leaves its folder of copies behind; the next run
# removes it (the check that the temporary place is empty comes at the end).
start_program
w=$(focus_window '^Please select which set of pictures to install$')
xdotool type --delay 10 'Pictures/Camera'
xdotool key Return
wait_gone "$w"
answer 1  # the folders inside: "Yes"
answer 1  # the fitting question: "Yes"
wait_window '^Busy\.\.\.$' >/dev/null
for _ in $(seq 100); do
  [ -n "$(find "$TMPDIR" -mindepth 2 -name 'IMG_*' 2>/dev/null)" ] && break
  sleep 0.1
done
kill -KILL "$program_pid"
wait "$program_pid" 2>/dev/null || true
left=$(ls -A "$TMPDIR")
case $left in vantrel-fit-*) ;; *) fail "the killed run left '$left', not its folder of copies" ;; esac
echo "killed while fitting: left $left with $(ls "$TMPDIR/$left" | wc -l) copies"

start_program

w=$(focus_window '^Please select which set of pictures to install$')
xdotool type --delay 10 'Pictures/Camera'
xdotool key Return
wait_gone "$w"

# "The folders inside ... hold 2 more pictures (in 100APPLE and 101APPLE).
# Include them?": "Yes", reached with Tab.
answer 1 0-inside-question

# "43 pictures are larger than 1600 x 1200 or in a form the game cannot
# show. Make copies of them that it can show?": "Yes".
wait_window "$question" >/dev/null
shot 1-fit-question
w=$(focus_window "$question")
xdotool key Tab space
wait_gone "$w"

w=$(wait_window '^Busy\.\.\.$')
shot 2-busy-fitting
# Fitting takes its time, the more so under a sanitizer.
for _ in $(seq 1200); do
  xwininfo -id "$w" 2>/dev/null | grep -q 'IsViewable' || break
  sleep 0.1
done
wait_gone "$w"

# The report counts the fitted copies with the two that fitted already.
w=$(focus_window "$question")
shot 3-report
xdotool key Tab space
wait_gone "$w"

# The camera's folder itself, typed as Windows would name it: refused, and
# back at the destination chooser.
w=$(focus_window '^Please select/create folder for pictures to be stored on your hard drive$')
xdotool type --delay 10 'C:\Pictures\Camera'
xdotool key Return
wait_gone "$w"
w=$(wait_window '^Copying pictures$')
shot 4-source-refused
w=$(focus_window '^Copying pictures$')
xdotool key Return
wait_gone "$w"
(cd "$camera" && sha256sum --quiet -c "$work/originals.sha256") ||
  fail "the originals changed when their folder was chosen as the destination"

w=$(focus_window '^Please select/create folder for pictures to be stored on your hard drive$')
xdotool type --delay 10 'Camera fitted'
xdotool key Return
wait_gone "$w"

w=$(wait_window "$question")
shot 5-completed
click_single_button "$w"
wait_for_exit

# The disk afterwards: all 45 pictures, flat, the large ones fitted, the
# other forms copied as the game shows them, the small ones as they were, and
# no temporary folder left behind.
target="$prefix/drive_c/ExtraImages/Camera fitted"
count=$(ls "$target" | wc -l)
[ "$count" = 45 ] || fail "copied $count pictures, expected 45: $(ls "$target" | tr '\n' ' ')"
expect() {  # expect FILE "FORMAT WIDTH HEIGHT ORIENTATION"
  local got
  got=$(identify -format '%m %w %h %[orientation]' "$target/$1" 2>/dev/null) || fail "$1 does not read"
  [ "$got" = "$2" ] || fail "$1 is '$got', expected '$2'"
}
for f in "$target"/IMG_00??.jpg; do expect "$(basename "$f")" 'JPEG 1600 1200 Undefined'; done
# The two phone folders' pictures of one name, apart, in listing order.
heic_sizes=
for folder in $(ls -U "$camera" | grep APPLE); do
  case $folder in 100APPLE) heic_sizes="$heic_sizes 900x1200" ;; *) heic_sizes="$heic_sizes 1200x900" ;; esac
done
got_sizes=
for f in IMG_0001.HEIC.jpg 'IMG_0001.HEIC (2).jpg'; do
  got_sizes="$got_sizes $(identify -format '%wx%h' "$target/$f" 2>/dev/null)" || fail "$f does not read"
done
[ "$got_sizes" = "$heic_sizes" ] || fail "the phone folders' copies are$got_sizes, expected$heic_sizes"
[ ! -e "$target/thumb.jpg" ] || fail "the thumbnails were copied"
expect saved.png 'PNG 1200 900 Undefined'
expect scan.jpg 'JPEG 1600 1200 Undefined'
expect anim.jpg 'JPEG 300 200 Undefined'
expect web.jpg 'JPEG 1200 900 Undefined'
expect sideways.jpg 'JPEG 900 1200 Undefined'
expect scan.png 'PNG 1600 1200 Undefined'
expect drawing.bmp 'BMP3 1500 1200 Undefined'
for f in small.jpg small.png; do cmp -s "$camera/$f" "$target/$f" || fail "$f differs from its source"; done
(cd "$camera" && sha256sum --quiet -c "$work/originals.sha256") || fail "the originals changed"
[ -z "$(ls -A "$TMPDIR")" ] ||
  fail "left behind in the temporary place (a killed run's, or this run's): $(ls -A "$TMPDIR")"
grep -q "'C:/ExtraImages/Camera fitted'" "$prefix/drive_c/velcon/games/Lumetra.gamedef" ||
  fail "the game definition file does not name the folder"
[ "$TMPDIR" = "$work/tmp" ] || rmdir "$TMPDIR"
echo "fit run: 43 pictures fitted, 45 copied, two of them from folders inside; screenshots in $out"
