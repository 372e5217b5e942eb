#!/usr/bin/env bash
# A new folder typed with a '"' in its name under Wine: the Windows picker
# reads '"' as quoting and would hand back another folder (cd for ab"cd). The
# run must get the name as typed, which no Windows folder can have, and refuse
# it with its creation error: back to the choice of the source, nothing made
# and nothing copied. The disk is checked afterwards. Screenshots go into
# OUTDIR.
#
#   quoted_name_wine.sh VANTREL_EXE OUTDIR
set -euo pipefail
exe=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
out=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out"
source "$here/wine_lib.sh"
disk() { (cd "$prefix/drive_c" && find velcon Pictures ExtraImages -print0 | LC_ALL=C sort -z |
  xargs -0 -I{} sh -c 'if [ -f "{}" ]; then md5sum "{}"; else echo "folder {}"; fi'); }
before=$(disk)
start_program

choose_source_and_destination 'Pictures\Holiday' 'ab"cd' 1-typed-destination

# The creation error, dismissed with Return.
w=$(wait_window '^Creating destination folder$')
shot 2-creation-error
w=$(focus_window '^Creating destination folder$')
xdotool key Return
wait_gone "$w"

# Back at the choice of the source, which is cancelled: the run ends.
prompt='^Please select which set of pictures to install$'
wait_window "$prompt" >/dev/null
shot 3-source-again
w=$(focus_window "$prompt")
xdotool key Escape
wait_gone "$w"
wait_for_exit

after=$(disk)
[ "$after" = "$before" ] || fail "the disk changed: $(diff <(echo "$before") <(echo "$after"))"
echo "quoted name under Wine: refused with the creation error; nothing made or copied"
