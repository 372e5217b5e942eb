#!/usr/bin/env bash
# Builds the header fuzz targets with clang 16 and libFuzzer in build-fuzz/ and
# runs each for SECONDS (default 30), one on each core, from a seed corpus of the
# checked-in seeds, the malformed test files and the ImageMagick fixtures.
# Exits non-zero if any target crashed, hung, leaked, ran out of memory or got
# a sanitizer report; the failing inputs are kept in build-fuzz/artifacts/ and
# the logs in build-fuzz/logs/.
#
# Needs: clang-16, libclang-rt-16-dev, cmake; for the fixtures imagemagick,
# netpbm and libimage-exiftool-perl.
set -euo pipefail

seconds=${1:-30}
if ! [[ $seconds =~ ^[0-9]+$ ]] || [[ $seconds -eq 0 ]]; then
  echo "usage: $0 [SECONDS]" >&2
  exit 2
fi

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build-fuzz
formats=(bmp gif jpeg netpbm png other_forms wbmp gamedef version exif wholeness names colour icc
  steam launchers)

if ! command -v clang++-16 >/dev/null; then
  echo "$0: clang++-16 is missing (apt-get install clang-16 libclang-rt-16-dev)" >&2
  exit 1
fi

(cd "$root" && cmake --preset fuzz >/dev/null)
targets=()
for f in "${formats[@]}"; do targets+=("fuzz_$f"); done
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

work=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
bash "$root/imaging/testdata/make_magick_fixtures.sh" "$work/magick" >/dev/null

# Which fixture files seed which target, by extension.
patterns_for() {
  case $1 in
    bmp) echo '*.bmp' ;;
    gif) echo '*.gif' ;;
    jpeg | exif) echo '*.jpg' ;;
    wholeness) echo '*.jpg *.bmp' ;;
    colour) echo '*.jpg *.png' ;;
    netpbm) echo '*.pbm *.pgm *.ppm' ;;
    png) echo '*.png' ;;
    *) ;;  # seeded from fuzz/seeds alone
  esac
}

# Headers lie in the first few kilobytes, and short inputs keep the fuzzer
# fast, so seeds are cut; the fixtures with a large Exif block or text chunk
# before the pixel data keep their first 128 KiB, which holds the whole header.
add_seed() {
  local limit=$((16 * 1024))
  case $(basename "$1") in
    *exif* | *large_text*) limit=$((128 * 1024)) ;;
    *.icc) limit=$((1024 * 1024)) ;;
  esac
  head -c "$limit" "$1" >"$2/$(basename "$1")"
}

rm -rf "$build/artifacts" "$build/logs"
mkdir -p "$build/artifacts" "$build/logs"
for f in "${formats[@]}"; do
  corpus=$work/corpus/$f
  mkdir -p "$corpus"
  # The wholeness checks read JPEG and BMP files: the seeds of those two.
  seeds=("$root/fuzz/seeds/$f")
  [[ $f != wholeness ]] || seeds=("$root/fuzz/seeds/jpeg" "$root/fuzz/seeds/bmp")
  [[ $f != colour ]] || seeds=("$root/fuzz/seeds/jpeg" "$root/fuzz/seeds/png" "$root/fuzz/seeds/heif")
  # Colour profiles: the system's own (libgs-common, colord-data).
  [[ $f != icc ]] || seeds=(/usr/share/color/icc/ghostscript /usr/share/color/icc/colord)
  for dir in "${seeds[@]}"; do
    for seed in "$dir"/*; do add_seed "$seed" "$corpus"; done
  done
  # Every picture target also gets every damaged file: the layer runs all drivers.
  if [[ $f != gamedef && $f != version && $f != names && $f != steam && $f != launchers &&
    $f != icc ]]; then
    for seed in "$root/imaging/testdata/malformed"/*; do
      [[ $seed == *.md ]] || add_seed "$seed" "$corpus"
    done
  fi
  for pattern in $(patterns_for "$f"); do
    for seed in "$work/magick"/$pattern; do add_seed "$seed" "$corpus"; done
  done
done

# A single input that takes this long counts as a hang. Far above what any
# input takes (milliseconds), since the test command runs the targets at the
# lowest priority beside other work, where a target may wait for a core.
input_seconds=20

run_target() {
  local f=$1
  local rc=0
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1} \
    "$build/fuzz/fuzz_$f" -max_total_time="$seconds" -timeout="$input_seconds" -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$f-" "$work/corpus/$f" \
    >"$build/logs/$f.log" 2>&1 || rc=$?
  echo "$rc" >"$build/logs/$f.rc"
}

# As many at a time as there are cores.
at_once=$(nproc)
pending=("${formats[@]}")
while [[ ${#pending[@]} -gt 0 ]]; do
  pids=()
  for f in "${pending[@]:0:$at_once}"; do
    run_target "$f" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid"; done
  pending=("${pending[@]:$at_once}")
done

failed=0
printf '%-8s %12s %10s %8s  %s\n' target executions per-second corpus result
for f in "${formats[@]}"; do
  log=$build/logs/$f.log
  rc=$(cat "$build/logs/$f.rc")
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  units=$(find "$work/corpus/$f" -type f | wc -l)
  result=ok
  if [[ $rc -ne 0 ]]; then
    result="failed (exit $rc)"
  elif grep -qE 'ERROR: (Address|Leak|Undefined)Sanitizer|runtime error:|ERROR: libFuzzer' "$log"; then
    result="failed (sanitizer report)"
  fi
  [[ $result == ok ]] || failed=1
  printf '%-8s %12s %10s %8s  %s\n' "$f" "${runs:-?}" "${speed:-?}" "$units" "$result"
done

if [[ $failed -ne 0 ]]; then
  echo "$0: see $build/logs and $build/artifacts" >&2
  exit 1
fi
