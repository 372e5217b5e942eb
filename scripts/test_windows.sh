#!/usr/bin/env bash
# Cross-builds vantrel.exe, verchecker.exe and the unit tests for Windows with
# mingw-w64 and runs the tests under Wine in a throwaway Wine prefix, on an
# Xvfb display of their own for the Win32 port's real windows; then the whole
# program under Wine and Xvfb (a whole run, the ways back). The tests see the
# prefix's drive C: as the real drive they work on.
# The zip for users lands in build/windows/vantrel-0.4-windows.zip.
set -euo pipefail
cd "$(dirname "$0")/.."

export WINEDEBUG=-all
WINEPREFIX=$(mktemp -d)
export WINEPREFIX
display_file=$(mktemp)
xvfb_pid=
stop() {
  wineserver -k 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$WINEPREFIX" "$display_file"
}
trap stop EXIT
# A display of the tests' own, whichever number is free: the Win32 port's
# tests open real windows, and Wine draws them only on an X display.
# -noreset: the server stays up between test processes.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
[ -s "$display_file" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(cat "$display_file")
wineboot -i >/dev/null 2>&1
# A test that crashes fails at once rather than waiting on Wine's crash
# dialog, which a display would show.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
# No window manager runs on the display: Wine places and frames its windows
# itself instead of waiting, two seconds each time a window goes, for a
# manager that never answers.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
# The prefix is made; its processes end before one Wine server is kept for all
# the test processes instead of one each. A server kept from before the prefix
# was made ends up with two service managers, and then every process that
# starts COM (the folder picker, WIC) waits some 20 s for a service that never
# comes. The services start again here, their output going nowhere rather
# than into a test's pipe, which would stay open after the test.
wineserver -w
wineserver -p
wineboot >/dev/null 2>&1

jobs=$(nproc)
build=build/windows
cmake --preset windows >/dev/null
cmake --build "$build" -j"$jobs"

# The Linux program's copies of the colour pictures, which the WIC fitter's
# tests compare theirs with: the normal build's tests write them
# (scripts/test.sh runs those first); where they are not there, they are made
# here.
if [ ! -d build/release/fitting/qt/colour-copies ]; then
  cmake --preset release >/dev/null
  cmake --build build/release -j"$jobs" --target fitting_qt_test make_profiles
  QT_QPA_PLATFORM=offscreen ctest --test-dir build/release --output-on-failure -j"$jobs" \
    -R 'ColoursComeOutInSrgb'
fi

# Left out: tests whose own commands start Linux programs from inside the test
# (verchecker_reports_versions runs the .exe from sh, the WBMP peers test runs
# ImageMagick's convert), which a Windows process cannot start; the Windows
# build checks verchecker.exe with tests of its own.
linux_only='^(verchecker_reports_versions|WbmpPeersTest\.FilesThisDriverWritesAreReadBackByBoth)$'
# A test that fails is run once more, and passes only if it passes then: under
# load, Wine now and then cannot make a window at all (CreateWindowExW gives
# nothing), which a test of the port's windows meets as a window that is not
# there. A fault of the program's fails both times; ctest's output shows every
# test that needed its second run.
ctest --test-dir "$build" --output-on-failure -j"$jobs" -E "$linux_only" --repeat until-pass:2

# The question dialog once more with the system at 144 dots per inch, which a
# process reads as it starts: its sizes must grow with the screen's text, as
# the manifest tells the system they do.
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
VANTREL_TEST_DPI=144 wine "$build/ui/win32/win32_port_test.exe" \
  --gtest_filter='QuestionDialogTest.ItsSizesFollowTheScreensResolution:QuestionDialogTest.SitsAtTheQuestionPositionOnTheScreen'
