#!/usr/bin/env bash
# Installs what is needed, builds, and starts the program. Arguments go to the
# program (its first is the folder the picture chooser opens in).
#
# On a machine without the game (no Lumetra.gamedef in $WINEPREFIX, or in
# ~/.wine when WINEPREFIX is unset), it first lays out a demo Wine prefix with a
# sample game and a folder of sample pictures, and starts the program on it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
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

if [ -z "${DISPLAY:-}" ]; then
  echo "No display is set: starting a virtual one (Xvfb :99). Take a screenshot with"
  echo "  DISPLAY=:99 import -window root shot.png"
  Xvfb :99 -screen 0 1280x1024x24 >/dev/null 2>&1 &
  trap 'kill $! 2>/dev/null || true' EXIT
  export DISPLAY=:99
  sleep 1
fi
build/release/installer/vantrel "${arguments[@]}"
