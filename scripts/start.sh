#!/usr/bin/env bash
# Installs what is needed, builds, and starts the program. Arguments go to the
# program (its first is the folder the picture chooser opens in).
#
# On a machine without the game (no Lumetra.gamedef in $WINEPREFIX, or in
# ~/.wine when WINEPREFIX is unset), it first lays out a demo Wine prefix with a
# sample game and a folder of sample pictures, and starts the program on it.
set -euo pipefail
cd "$(dirname "$0")/.."
# What the program needs to build and run; the test command's desktops,
# screen reader, compilers and Wine are scripts/deps.sh's without --program.
bash scripts/deps.sh --program
# The same build folder and settings as the test command's first build, so
# that one after the other builds nothing twice.
cmake --preset release >/dev/null
cmake --build build/release -j"$(nproc)" --target vantrel verchecker

prefix=${WINEPREFIX:-$HOME/.wine}
arguments=("$@")
if [ ! -f "$prefix/drive_c/velcon/games/Lumetra.gamedef" ]; then
  prefix=$PWD/build/demo-prefix
  rm -rf "$prefix"
  bash scripts/demo_prefix.sh "$prefix"
  [ ${#arguments[@]} -gt 0 ] || arguments=('C:\Pictures')
  cat <<TEXT
No game found, so a demo Wine prefix was laid out in $prefix:
  drive_c/velcon/games/Lumetra.gamedef   the game's settings, listing C:/ExtraImages/Cats
  drive_c/velcon/games/gamedll.dll       a game library of release $(build/release/game/verchecker "$prefix/drive_c/velcon/games/gamedll.dll"), so PNG is allowed
  drive_c/Pictures/Holiday/              9 files: 5 usable pictures, 3 the program offers to
                                         copy as the game shows them (two too large, a GIF),
                                         and a file that is no picture
Choose Pictures/Holiday, accept the report, name a new folder under ExtraImages;
then look at the copies and at Lumetra.gamedef in the prefix.
TEXT
fi
export WINEPREFIX=$prefix

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # A virtual display on whichever number is free.
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$display_file"' EXIT
  for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
  [ -s "$display_file" ] || { echo "$0: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=:$(cat "$display_file")
  echo "No display is set: started a virtual one ($DISPLAY). Take a screenshot with"
  echo "  DISPLAY=$DISPLAY import -window root shot.png"
fi
build/release/installer/vantrel "${arguments[@]}"
