#!/usr/bin/env bash
# The real program copying onto a USB stick (exFAT) or a Windows disk (NTFS,
# mounted with ntfs-3g's windows_names, as desktops mount them): a file
# system image of the test's own on a loop device, as drive E: of the Wine
# prefix. Case twins (IMG_0001.JPG, img_0001.jpg), names the disk refuses
# (a:b.jpg, what?.jpg) and a 255-byte HEIC beside its JPEG namesake all
# arrive under names of their own that Windows can hold, each read back byte
# for byte (the HEIC's as a JPEG). Then the user's own different pictures in
# a folder on it: the question names them, and each of its answers is given
# in turn (Replace, Keep both, Cancel), the disk checked after each. Needs
# root (a loop device and FUSE); skipped with a message where they are
# refused. A screenshot of each question goes into OUTDIR.
#
#   stick.sh PROGRAM OUTDIR exfat|ntfs
set -euo pipefail
program=$1
out=$2
kind=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"

skip() {
  echo "SKIPPED: $*"
  exit 77
}
[ "$(id -u)" = 0 ] || skip "making a $kind file system needs root"
image=$work/$kind.img
stick=$work/stick
mkdir -p "$stick"
truncate -s 64M "$image"
device=
unmount() {
  mountpoint -q "$stick" && umount "$stick" 2>/dev/null
  [ -z "$device" ] || losetup -d "$device" 2>/dev/null || true
}
trap 'unmount; cleanup' EXIT
case $kind in
  exfat)
    mkfs.exfat -L STICK "$image" >/dev/null || skip "mkfs.exfat failed"
    # exFAT's FUSE driver wants a block device.
    device=$(losetup -f --show "$image" 2>/dev/null) || skip "no loop device here"
    mount.exfat-fuse "$device" "$stick" >/dev/null 2>&1 || skip "FUSE refused the exFAT mount"
    ;;
  ntfs)
    mkfs.ntfs -F -Q -L DISK "$image" >/dev/null 2>&1 || skip "mkfs.ntfs failed"
    ntfs-3g -o windows_names "$image" "$stick" >/dev/null 2>&1 || skip "FUSE refused the NTFS mount"
    ;;
  *) fail "no such kind of disk: $kind" ;;
esac
make_demo_prefix
mkdir -p "$prefix/dosdevices"
ln -s ../drive_c "$prefix/dosdevices/c:"
ln -s "$stick" "$prefix/dosdevices/e:"
export TMPDIR=$work/tmp
[ "$(stat -f -c %T "$work")" != tmpfs ] || TMPDIR=/var/tmp/vantrel-e2e-$$
mkdir -p "$TMPDIR"

source_folder=$prefix/drive_c/Pictures/Sticky
mkdir -p "$source_folder"
long=$(printf 'N%.0s' $(seq 250))
convert -size 640x480 gradient:red-blue -quality 90 "$source_folder/IMG_0001.JPG"
convert -size 640x480 gradient:green-yellow -quality 90 "$source_folder/img_0001.jpg"
convert -size 320x240 gradient:white-black -quality 90 "$source_folder/a:b.jpg"
convert -size 320x240 gradient:orange-purple -quality 90 "$source_folder/what?.jpg"
convert -size 300x200 gradient:blue-white -quality 90 "$source_folder/$long.jpg"
convert -size 400x300 gradient:purple-green "$work/phone.png"
heif-enc -q 80 -o "$source_folder/$long.HEIC" "$work/phone.png" >/dev/null

# Whether a name is one Windows holds: none of its forbidden characters, no
# dot or space at its end, at most 255 characters.
windows_name() {
  ! printf '%s' "$1" | grep -q '[<>:"/\\|?*]' && ! printf '%s' "$1" | grep -qE '[. ]$' &&
    [ "$(printf '%s' "$1" | wc -m)" -le 255 ]
}

# 1. Every picture arrives, under names of its own.
start_program
choose "$source_prompt" 'Pictures/Sticky'
answer 1 1-copy-question   # "Yes": a copy of the HEIC
answer 1 2-report          # "OK" on "Found 6 useful files ..."
choose "$destination_prompt" 'E:\Sticky'
finish 3-completed
target=$stick/Sticky
count=$(ls "$target" | wc -l)
[ "$count" = 6 ] || fail "the stick holds $count pictures, not 6: $(ls "$target" | tr '\n' '|')"
ls "$target" | while IFS= read -r name; do
  windows_name "$name" || fail "'$name' is no name Windows holds"
done
# Each picture shown as it is is there byte for byte, once.
for f in IMG_0001.JPG img_0001.jpg a:b.jpg what?.jpg "$long.jpg"; do
  found=0
  for g in "$target"/*; do cmp -s "$source_folder/$f" "$g" && found=$((found + 1)); done
  [ "$found" = 1 ] || fail "$f is on the stick $found times"
done
[ -f "$target/a_b.jpg" ] && [ -f "$target/what_.jpg" ] || fail "the refused names were not mended"
heic_copy=$target/$(printf 'N%.0s' $(seq 247))' (2).jpg'
[ "$(identify -format '%m:%wx%h' "$heic_copy")" = JPEG:400x300 ] || fail "the HEIC's copy is missing"
grep -q "'E:\\\\\\\\Sticky'" "$prefix/drive_c/velcon/games/Lumetra.gamedef" ||
  fail "the game file does not list the stick's folder"
echo "$kind: 6 pictures arrived under names of their own: $(ls "$target" | grep -v NNN | tr '\n' ' ')"

# 2. The user's own pictures, of the copies' names but other bytes.
mine_source=$prefix/drive_c/Pictures/Beach
mkdir -p "$mine_source"
convert -size 320x240 gradient:yellow-red -quality 90 "$mine_source/beach.jpg"
convert -size 320x240 gradient:cyan-blue -quality 90 "$mine_source/IMG_0002.jpg"
convert -size 320x240 gradient:pink-gray -quality 90 "$mine_source/new.jpg"
convert -size 320x240 gradient:black-green -quality 90 "$work/users-beach.jpg"
convert -size 320x240 gradient:gray-white -quality 90 "$work/users-photo.jpg"
# A folder of the user's for each answer, so that each run ends with the
# game file listing it anew.
lay_out_mine() {
  mine=$stick/Mine$1
  mkdir -p "$mine"
  cp "$work/users-beach.jpg" "$mine/beach.jpg"
  cp "$work/users-photo.jpg" "$mine/IMG_0002.jpg"
  (cd "$mine" && sha256sum * >"$work/mine.sha256")
}
run_into_mine() {  # the button of the replace question, and the screenshot's name
  lay_out_mine "$1"
  start_program
  choose "$source_prompt" 'Pictures/Beach'
  answer 1                  # "OK" on the report
  choose "$destination_prompt" "E:\\Mine$1"
  answer 1                  # "OK": the folder has files
  answer "$1" "$2"          # the question of the pictures that would be replaced
}
for button in 1 2 3; do
  run_into_mine "$button" "4-replace-question-$button"
  case $button in
    1)  # Replace
      finish 5-replaced
      cmp -s "$mine_source/beach.jpg" "$mine/beach.jpg" || fail "Replace kept the old beach.jpg"
      cmp -s "$mine_source/IMG_0002.jpg" "$mine/IMG_0002.jpg" || fail "Replace kept the old IMG_0002.jpg"
      [ "$(ls "$mine" | wc -l)" = 3 ] || fail "Replace left $(ls "$mine" | tr '\n' '|')"
      ;;
    2)  # Keep both
      finish 5-kept-both
      (cd "$mine" && sha256sum --quiet -c "$work/mine.sha256") || fail "Keep both replaced one"
      cmp -s "$mine_source/beach.jpg" "$mine/beach (2).jpg" || fail "no beach (2).jpg"
      cmp -s "$mine_source/IMG_0002.jpg" "$mine/IMG_0002 (2).jpg" || fail "no IMG_0002 (2).jpg"
      cmp -s "$mine_source/new.jpg" "$mine/new.jpg" || fail "new.jpg was not copied"
      ;;
    3)  # Cancel: back at the destination chooser, which is then cancelled
      w=$(focus_window "$destination_prompt")
      xdotool key Escape
      wait_for_exit
      (cd "$mine" && sha256sum --quiet -c "$work/mine.sha256") || fail "Cancel changed the folder"
      [ "$(ls "$mine" | wc -l)" = 2 ] || fail "Cancel copied something"
      ;;
  esac
done
echo "$kind: the user's pictures named in the question; Replace, Keep both and Cancel each as asked"
