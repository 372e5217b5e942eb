#!/usr/bin/env bash
# verchecker on what is not a regular file: a FIFO (which would wait for a
# writer), a device that never ends, a folder, a link loop and a dangling link.
# Each is a file that cannot be read: the message, with why, exit status 1,
# and no wait.
#
#   verchecker_edges.sh VERCHECKER
set -euo pipefail
verchecker=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkfifo "$work/pipe.dll"
mkdir "$work/folder.dll"
ln -s loop.dll "$work/loop.dll"
ln -s missing.dll "$work/dangling.dll"
while IFS='|' read -r file why; do
  status=0
  timeout 10 "$verchecker" "$file" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -eq 1 ] || { echo "FAILED: $file: exit status $status" >&2; exit 1; }
  grep -qx "verchecker: cannot read $file: $why" "$work/err" ||
    { echo "FAILED: $file: $(cat "$work/err")" >&2; exit 1; }
  [ ! -s "$work/out" ] || { echo "FAILED: $file printed $(cat "$work/out")" >&2; exit 1; }
done <<ROWS
$work/pipe.dll|it is not a regular file (a pipe, a device or a socket)
/dev/zero|it is not a regular file (a pipe, a device or a socket)
$work/folder.dll|it is a folder
$work/loop.dll|its links go round in a loop
$work/dangling.dll|there is no such file
$work/missing/below.dll|there is no such file
ROWS
echo "verchecker: FIFO, device, folder and broken links are unreadable files"
