#!/usr/bin/env bash
# Times the copy of many small pictures (1,000 and 10,000 of 2,700 bytes) by
# the Linux program and by the Windows program under Wine, and prints the two
# side by side. Builds copy_bench for both with -O2 and runs the Windows one in
# a throwaway Wine prefix, whose drive C: also holds the Linux run's folders.
#
#   scripts/bench_windows.sh [ROUNDS]     (3 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}

linux=build/bench
windows=build/bench-windows
cmake --preset bench >/dev/null
cmake --build "$linux" -j2 --target copy_bench >/dev/null
cmake --preset bench-windows >/dev/null
cmake --build "$windows" -j2 --target copy_bench >/dev/null

export WINEDEBUG=-all
WINEPREFIX=$(mktemp -d)
export WINEPREFIX
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
wineserver -p
env -u DISPLAY wineboot -i >/dev/null 2>&1

for files in 1000 10000; do
  # The Linux run makes the source pictures; the Windows run finds them there.
  "$linux/bench/copy_bench" --files "$files" --bytes 2700 --rounds "$rounds" \
    "$WINEPREFIX/drive_c/copy-bench" >"$WINEPREFIX/linux.txt"
  env -u DISPLAY wine "$windows/bench/copy_bench.exe" --files "$files" --bytes 2700 \
    --rounds "$rounds" 'C:\copy-bench' | tr -d '\r' >"$WINEPREFIX/windows.txt"
  echo
  { echo "Linux|Windows under Wine"; paste -d '|' "$WINEPREFIX/linux.txt" "$WINEPREFIX/windows.txt"; } |
    awk -F'|' '{ printf "%-56s %s\n", $1, $2 }'
done
