#!/usr/bin/env bash
# Real Windows DLLs, each with a version resource of a known file version (and
# one without any), for the version probe's tests.
set -euo pipefail
out=$1
mkdir -p "$out"
make=$(dirname "$0")/../../scripts/game_library.sh
bash "$make" "$out/gamedll_3_2_2_12.dll" 3 2 2 12
bash "$make" "$out/gamedll_3_1_0_0.dll" 3 1 0 0
bash "$make" "$out/gamedll_3_10_4_2.dll" 3 10 4 2
bash "$make" "$out/no_version.dll"
