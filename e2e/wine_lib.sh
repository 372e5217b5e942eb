# What the end-to-end tests of the Windows program share, on top of lib.sh:
# the program run by Wine, and a Wine prefix of its own with the game and the
# pictures on its C:. Sourced first by a test run as
#   TEST VANTREL_EXE OUTDIR
# whose two arguments it takes (lib.sh empties OUTDIR for the screenshots).
exe=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
out=$2

# lib.sh starts the program as $program; under Wine that is a wrapper that
# becomes the Wine process itself, so the windows carry its pid.
program=$(mktemp)
printf '#!/bin/sh\nexec wine "%s" "$@"\n' "$exe" >"$program"
chmod +x "$program"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
trap 'WINEPREFIX=$prefix wineserver -k 2>/dev/null || true; rm -f "$program"; cleanup' EXIT
export WINEDEBUG=-all

# Sets whether the window manager places and frames the program's windows
# (Y) or Wine itself does (N). A prefix just made may still be settling (its
# wineserver finishing the first boot), and turn the first change away: it is
# tried again once the server is idle.
set_managed() {
  for _ in 1 2 3; do
    WINEPREFIX=$prefix wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d "$1" \
      /f >/dev/null 2>&1 && return 0
    WINEPREFIX=$prefix wineserver -w 2>/dev/null || true
    sleep 1
  done
  fail "the prefix's display setting could not be made"
}

# A prefix of Wine's own first, then the game and the pictures on its C:.
WINEPREFIX=$prefix wineboot -i >/dev/null 2>&1 || fail "wineboot could not make the prefix"
WINEPREFIX=$prefix wineserver -w 2>/dev/null || true
# No window manager runs on the display: Wine places and frames the windows
# itself instead of waiting, two seconds each time a window goes, for one.
set_managed N
make_demo_prefix

# The question dialogs carry no title: the only untitled visible windows of
# the program.
question='^$'

# Every entry of the game's, the pictures' and the picture folders' part of C:
# in one text, files by checksum, to compare the disk before and after a run.
disk() { (cd "$prefix/drive_c" && find velcon Pictures ExtraImages -print0 | LC_ALL=C sort -z |
  xargs -0 -I{} sh -c 'if [ -f "{}" ]; then md5sum "{}"; else echo "folder {}"; fi'); }
