#!/usr/bin/env bash
# Installs what is needed, builds, and starts the program. Arguments go to the
# program (its first is the folder the picture chooser opens in).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_BENCH=OFF >/dev/null
cmake --build build/release -j"$(nproc)" --target vantrel
if [ -z "${DISPLAY:-}" ]; then
  echo "No display is set: starting a virtual one (Xvfb :99). Watch it with a VNC viewer or"
  echo "take a screenshot with: DISPLAY=:99 import -window root shot.png"
  Xvfb :99 -screen 0 1280x1024x24 >/dev/null 2>&1 &
  trap 'kill $! 2>/dev/null || true' EXIT
  export DISPLAY=:99
  sleep 1
fi
build/release/installer/vantrel "$@"
