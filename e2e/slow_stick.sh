#!/usr/bin/env bash
# The real program copying onto the disks users copy to, each a folder passed
# through FUSE (e2e/slow_disk.py) as drive E: of the prefix:
#   1. a stick that writes 600 KB a second and tells no size (as FAT and
#      Samba shares through FUSE do): the busy window opens with its count
#      while the copy goes on, the count moves, the program answers the
#      accessibility bus within 0.5 s all through, and every picture arrives
#      byte for byte;
#   2. a stick of 10 MB, 6 MB of it a killed run's temporary copies, with room for
#      the pictures only without them: the copy goes through and they are
#      gone;
#   3. a camera folder of a phone, with its deleted and pending photos and
#      macOS's resource forks beside the photos: none of them is copied;
#   4. a FAT stick through FUSE (fusefat), which refuses names outside ASCII:
#      the notice names the picture and says the disk refused its name.
# Needs root and FUSE; skipped where they are refused.
#
#   slow_stick.sh PROGRAM OUTDIR
set -euo pipefail
program=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
# In a session bus of its own, with the accessibility bus in it, which the
# program answers while it copies.
if [ -z "${VANTREL_IN_SESSION:-}" ]; then
  exec env VANTREL_IN_SESSION=1 dbus-run-session -- bash "$0" "$@"
fi
source "$here/lib.sh"
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
skip() {
  echo "SKIPPED: $*"
  exit 77
}
[ "$(id -u)" = 0 ] || skip "mounting through FUSE needs root here"
[ -c /dev/fuse ] || skip "no FUSE device"
/usr/bin/python3 -c 'import fusepy' 2>/dev/null || skip "python3-fusepy is missing"

make_demo_prefix
mkdir -p "$prefix/dosdevices"
ln -s ../drive_c "$prefix/dosdevices/c:"
stick=$work/stick
backing=$work/backing
mkdir -p "$stick" "$backing"
ln -s "$stick" "$prefix/dosdevices/e:"
disk_pid=
unmount() {
  if mountpoint -q "$stick"; then umount "$stick" 2>/dev/null || umount -l "$stick" || true; fi
  [ -z "$disk_pid" ] || wait "$disk_pid" 2>/dev/null || true
  disk_pid=
}
trap 'unmount; cleanup' EXIT
mount_stick() {
  unmount
  /usr/bin/python3 "$here/slow_disk.py" "$backing" "$stick" "$@" >"$out/disk.log" 2>&1 &
  disk_pid=$!
  for _ in $(seq 50); do mountpoint -q "$stick" && return 0; sleep 0.1; done
  skip "FUSE refused the mount: $(cat "$out/disk.log")"
}

# 12 photos of about 470 KB, each its own bytes.
trip=$prefix/drive_c/Pictures/Trip
mkdir -p "$trip"
convert -seed 7 -size 800x600 plasma: -quality 97 "$work/photo.jpg"
for i in $(seq -w 1 12); do
  { cat "$work/photo.jpg"; printf 'photo %s' "$i"; } >"$trip/IMG_00$i.jpg"
done

# 1. Slow, and of no size.
mount_stick --rate 600000 --sizeless
start_program
choose "$source_prompt" 'Pictures/Trip'
answer 1 1-report
/usr/bin/python3 "$here/answering.py" 0.5 >"$out/answering.log" 2>&1 &
answering=$!
choose "$destination_prompt" 'E:\Trip'
busy=$(wait_window '^Busy\.\.\.$')
shot 2-busy-copying
eval "$(xdotool getwindowgeometry --shell "$busy")"
status_line() { import -window root -crop "${WIDTH}x30+$X+$((Y + HEIGHT - 30))" +repage "$out/$1.png"; }
status_line status-1
sleep 1.5
status_line status-2
cmp -s "$out/status-1.png" "$out/status-2.png" && fail "the busy window's count did not move"
finish 3-completed
wait "$answering" || fail "$(cat "$out/answering.log")"
for f in "$trip"/*; do
  cmp -s "$f" "$backing/Trip/$(basename "$f")" || fail "$(basename "$f") did not arrive whole"
done
[ "$(ls "$backing/Trip" | wc -l)" = 12 ] || fail "$(ls "$backing/Trip" | wc -l) files arrived, not 12"
grep -qF "'E:\\\\Trip'" "$prefix/drive_c/velcon/games/Lumetra.gamedef" ||
  fail "the game file misses E:\\Trip: $(cat "$prefix/drive_c/velcon/games/Lumetra.gamedef")"

# 2. A killed run's leftovers fill the stick; without them there is room.
rm -rf "$backing"/*
mkdir -p "$backing/Again"
head -c 6000000 /dev/zero >"$backing/Again/.vantrel-copy-999999999-0.tmp"
mount_stick --size 10000000
start_program
choose "$source_prompt" 'Pictures/Trip'
answer 1
choose "$destination_prompt" 'E:\Again'
finish 4-leftovers-gone
[ "$(ls -A "$backing/Again" | wc -l)" = 12 ] ||
  fail "the leftovers stayed or pictures are missing: $(ls -A "$backing/Again" | head)"

# 3. A phone's camera folder.
camera=$prefix/drive_c/Pictures/Phone
mkdir -p "$camera"
cp "$trip/IMG_0001.jpg" "$camera/IMG_0001.JPG"
cp "$trip/IMG_0002.jpg" "$camera/.trashed-1700000000-IMG_0009.JPG"
cp "$trip/IMG_0003.jpg" "$camera/.pending-1700000000-IMG_0010.JPG"
cp "$trip/IMG_0004.jpg" "$camera/._IMG_0001.JPG"
start_program
choose "$source_prompt" 'Pictures/Phone'
answer 1 5-phone-report
choose "$destination_prompt" 'E:\Phone'
finish 6-phone-completed
[ "$(ls -A "$backing/Phone")" = IMG_0001.JPG ] ||
  fail "copied from the phone: $(ls -A "$backing/Phone" | tr '\n' ' ')"
# 4. A FAT stick through FUSE.
unmount
if command -v fusefat >/dev/null && command -v mkfs.vfat >/dev/null; then
  truncate -s 32M "$work/fat.img"
  mkfs.vfat -n STICK "$work/fat.img" >/dev/null
  fusefat -o rw+ "$work/fat.img" "$stick" >/dev/null 2>&1 || skip "FUSE refused the FAT mount"
  swiss=$prefix/drive_c/Pictures/Swiss
  mkdir -p "$swiss"
  cp "$trip/IMG_0001.jpg" "$swiss/Zürich.jpg"
  before=$(cat "$prefix/drive_c/velcon/games/Lumetra.gamedef")
  start_program
  choose "$source_prompt" 'Pictures/Swiss'
  answer 1
  choose "$destination_prompt" 'E:\Fat'
  wait_window "^Copying pictures$" >/dev/null
  shot 7-name-refused
  /usr/bin/python3 "$here/window_text.py" 'refused its name' >"$out/notice.txt" ||
    fail "no notice of the refused name"
  grep -qF 'Swiss/Zürich.jpg: the disk of E:\Fat refused its name, Zürich.jpg.' \
    "$out/notice.txt" || fail "the notice says: $(cat "$out/notice.txt")"
  xdotool key Return
  wait_for_exit
  [ "$before" = "$(cat "$prefix/drive_c/velcon/games/Lumetra.gamedef")" ] ||
    fail "the game file changed although the copy failed"
  umount "$stick"
fi

echo "slow stick: the busy window counted a slow copy onto a disk of no size; leftovers gone; no hidden photos"
