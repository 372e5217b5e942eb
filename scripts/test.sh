#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: the unit, scenario and
# Qt tests in a normal build and again under AddressSanitizer and
# UndefinedBehaviorSanitizer, the Windows build's tests under Wine, then every
# fuzz target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

echo "== normal build"
# Release is -O3, where g++ warns the most; warnings are errors in every build
# of the test command.
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DVANTREL_WERROR=ON -DVANTREL_BENCH=OFF \
  >/dev/null
cmake --build build/release -j"$jobs"
ctest --test-dir build/release --output-on-failure -j"$jobs"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DVANTREL_SANITIZE=ON -DVANTREL_WERROR=ON \
  -DVANTREL_BENCH=OFF >/dev/null
cmake --build build/sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/sanitize --output-on-failure -j"$jobs"

echo "== the Debian package: built, checked, installed, run, removed"
bash scripts/test_package.sh

echo "== Windows build (mingw-w64), its tests under Wine"
bash scripts/test_windows.sh

echo "== fuzz targets"
bash scripts/fuzz.sh "${VANTREL_FUZZ_SECONDS:-30}"
