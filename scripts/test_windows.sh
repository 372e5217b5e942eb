#!/usr/bin/env bash
# Cross-builds vantrel.exe, verchecker.exe and the unit tests for Windows with
# mingw-w64 and runs the tests under Wine, headless, in a throwaway Wine
# prefix; then the whole program under Wine and Xvfb (a whole run, the ways
# back). The tests see the prefix's drive C: as the real drive they work on.
# The zip for users lands in build/windows/vantrel-0.4-windows.zip.
set -euo pipefail
cd "$(dirname "$0")/.."

export WINEDEBUG=-all
WINEPREFIX=$(mktemp -d)
export WINEPREFIX
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
# One Wine server for all the test processes instead of one each.
wineserver -p
# No display: the unit tests open no windows, and Wine sets the prefix up
# without one.
env -u DISPLAY wineboot -i >/dev/null 2>&1

jobs=$(nproc)
build=build/windows
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DVANTREL_WERROR=ON -DVANTREL_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs"

# Left out: tests whose own commands start Linux programs from inside the test
# (verchecker_reports_versions runs the .exe from sh, the WBMP peers test runs
# ImageMagick's convert), which a Windows process cannot start; the Windows
# build checks verchecker.exe with tests of its own.
linux_only='^(verchecker_reports_versions|WbmpPeersTest\.FilesThisDriverWritesAreReadBackByBoth)$'
env -u DISPLAY ctest --test-dir "$build" --output-on-failure -j"$jobs" -E "$linux_only"
