#!/usr/bin/env bash
# Runs clang-tidy (Debian's clang-tidy-16, with the checks of .clang-tidy) on
# every .cpp file of the program and its tests that the Linux build BUILD
# compiles (build/release unless given; its compile_commands.json), JOBS at a
# time, every warning an error. The Windows-only files are not among them.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
jobs=${2:-$(nproc)}
# Only the findings are shown, not each file's count of the warnings that
# the checks left out.
python3 - "$build/compile_commands.json" "$PWD" <<'PY' |
import json, os, sys
source = sys.argv[2]
files = set()
for entry in json.load(open(sys.argv[1])):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    inside = os.path.relpath(path, source)
    # The build's own files (Qt's generated code) are not the program's.
    if not inside.startswith(("..", "build")):
        files.add(path)
sys.stdout.write("".join(f + "\0" for f in sorted(files)))
PY
  { xargs -0 -r -P"$jobs" -n4 clang-tidy-16 -p "$build" --quiet --warnings-as-errors='*' 2>&1; } |
  { grep -v '^[0-9]* warnings\? generated\.$' || true; }
