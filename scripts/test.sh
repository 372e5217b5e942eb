#!/usr/bin/env bash
# Installs what is needed, checks the formatting, builds, and runs every test:
# the unit, scenario and Qt tests in a normal build and again under
# AddressSanitizer and UndefinedBehaviorSanitizer, those that run threads
# under ThreadSanitizer, clang-tidy, the Debian package, the Windows build's
# tests under Wine, and every fuzz target for a bounded time. The fuzz targets
# run beside the later stages at the lowest priority: the end-to-end tests run
# one at a time and leave most cores idle, and a fuzz target's time is bounded
# by the clock, not by its work. Each stage says how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

# Nothing a test starts may outlive the test command: it runs as the
# processes' subreaper, so that whatever a test leaves running becomes its
# child, and at the end it names them and fails.
if [ -z "${VANTREL_TEST_REAPER:-}" ]; then
  exec env VANTREL_TEST_REAPER=1 /usr/bin/python3 -c '
import ctypes, os, sys
PR_SET_CHILD_SUBREAPER = 36
if ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
    sys.exit("cannot become the subreaper of the tests")
os.execv("/bin/bash", ["bash"] + sys.argv[1:])' "$PWD/scripts/test.sh" "$@"
fi
# What still runs of what the tests started, but for this shell's own
# command substitution.
left_running() {
  local me=$BASHPID
  ps -o pid=,args= --ppid "$$" | awk -v me="$me" '$1 != me'
}
check_nothing_left() {
  local left
  sleep 1
  left=$(left_running)
  [ -z "$left" ] && return 0
  echo "FAILED: the tests left these running:" >&2
  echo "$left" >&2
  echo "$left" | awk '{print $1}' | xargs -r kill -KILL 2>/dev/null || true
  return 1
}

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

stage_start=$SECONDS
took() { echo "== $1 took $((SECONDS - stage_start)) s"; stage_start=$SECONDS; }

echo "== the format check"
# Every C++ file as the tree was formatted (Debian's clang-format, 14, with
# the project's .clang-format; another version lays some lines out otherwise),
# but the builds' own. A quick check, first, so that a misformatted file fails
# before the long stages.
clang-format --version | grep -q 'version 14\.' ||
  { echo "FAILED: clang-format is not version 14: $(clang-format --version)" >&2; exit 1; }
find . \( -path ./.git -o -path './build*' \) -prune -o \( -name '*.cpp' -o -name '*.hpp' \) -print0 |
  xargs -0 clang-format --dry-run -Werror
took "format check"

echo "== normal build"
# Release is -O3, where g++ warns the most; warnings are errors in every build
# of the test command.
cmake --preset release >/dev/null
cmake --build build/release -j"$jobs"
ctest --test-dir build/release --output-on-failure -j"$jobs"

took "normal build"

# The stages that run beside the others: each in a process group of its own,
# so that whatever it started ends with it when the command ends early; its
# output kept until it is waited for.
declare -A stage_pid stage_log
start_stage() { # NAME NICENESS COMMAND...
  local name=$1 niceness=$2
  shift 2
  stage_log[$name]=$(mktemp)
  nice -n "$niceness" setsid "$@" >"${stage_log[$name]}" 2>&1 &
  stage_pid[$name]=$!
}
# Waits for the stage NAME, shows its output and gives its status.
finish_stage() {
  local name=$1 status=0
  wait "${stage_pid[$name]}" || status=$?
  unset "stage_pid[$name]"
  cat "${stage_log[$name]}"
  return "$status"
}
stop_stages() {
  local pid
  for pid in "${stage_pid[@]}"; do kill -- "-$pid" 2>/dev/null || true; done
  rm -f "${stage_log[@]}"
}
trap stop_stages EXIT

echo "== fuzz targets, in the background at the lowest priority"
start_stage fuzz 19 bash scripts/fuzz.sh "${VANTREL_FUZZ_SECONDS:-30}"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
# The picture fixtures, made by ImageMagick and the other tools rather than
# by the program, are the normal build's.
cmake --preset sanitize >/dev/null
cmake --build build/sanitize -j"$jobs"


ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/sanitize --output-on-failure -j"$jobs"

took "sanitizer build"

echo "== ThreadSanitizer build, of the tests that run threads"
# The fitting's workers, the copy beside the toolkit's event loop and the
# busy window's wait, the survey's reads ahead (io_uring): only the tests of
# those are built, and only GoogleTest's cases run (the names with a dot),
# with the picture fixtures they need, the normal build's. Debian's Qt is not
# built with ThreadSanitizer: what Qt's own code does between its threads is
# left out (scripts/thread_sanitizer.supp).
cmake --preset thread >/dev/null
cmake --build build/thread -j"$jobs" --target installer_test platform_test fitting_test \
  fitting_qt_test qt_port_test
TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/scripts/thread_sanitizer.supp" \
  ctest --test-dir build/thread --output-on-failure -j"$jobs" -R '\.' --no-tests=error

took "ThreadSanitizer build"

# The Debian package beside the Windows build, below its priority: the Wine
# tests mostly wait on Wine, not on the cores. (Not beside the Linux tests:
# installing and removing the package changes the system's icons and menus
# under the programs they run.)
echo "== the Debian package (built, checked, installed, run, removed), beside the Windows build"
start_stage package 10 bash scripts/test_package.sh

# clang-tidy beside them too, below their priority, over the normal build's
# files (the Windows-only ones after the Windows build).
echo "== clang-tidy, beside the Windows build"
start_stage clang-tidy 10 bash scripts/clang_tidy.sh build/release "$jobs"

echo "== Windows build (mingw-w64), its tests under Wine"
bash scripts/test_windows.sh
took "Windows build"

# Every stage beside is waited for, whichever failed, so that none is ended
# half way (the package's, say, between installing and removing).
failed=()
echo "== clang-tidy: its output"
finish_stage clang-tidy || failed+=("clang-tidy")
# ... and the Windows-only files, with the Windows build's compile commands.
bash scripts/clang_tidy.sh build/windows "$jobs" || failed+=("clang-tidy (Windows)")
took "clang-tidy"

echo "== the Debian package: its output"
finish_stage package || failed+=("the Debian package")
took "waiting for the Debian package"

echo "== fuzz targets: their output"
finish_stage fuzz || failed+=("the fuzz targets")
took "waiting for the fuzz targets"
if [ "${#failed[@]}" -gt 0 ]; then
  printf 'FAILED: %s\n' "${failed[@]}" >&2
  exit 1
fi

echo "== nothing left running"
check_nothing_left
