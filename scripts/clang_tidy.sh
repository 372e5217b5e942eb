#!/usr/bin/env bash
# Runs clang-tidy (Debian's clang-tidy-16, with the checks of .clang-tidy),
# JOBS at a time and every finding an error, on the .cpp files of the program
# and its tests that the build BUILD compiles (build/release unless given; its
# compile_commands.json). For the Windows build (build/windows), only the
# Windows-only files (*_win32.cpp, win32/), the others being the Linux
# build's, read as mingw-w64's g++ reads them: for Windows, with its C++
# library.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
jobs=${2:-$(nproc)}
compiler=$(python3 -c '
import json, sys
entry = json.load(open(sys.argv[1]))[0]
print((entry.get("command") or " ".join(entry["arguments"])).split()[0])' "$build/compile_commands.json")
windows=
extra=()
if [[ $compiler == *mingw32* ]]; then
  windows=1
  # clang finds mingw-w64's C headers itself, not its g++'s C++ library.
  extra+=(--extra-arg=--target=x86_64-w64-mingw32)
  while read -r dir; do
    extra+=("--extra-arg=-isystem$dir")
  done < <(echo | "$compiler" -xc++ -E -Wp,-v - 2>&1 | sed -n 's|^ \(/.*/include/c++.*\)$|\1|p')
fi
# Only the findings are shown, not each file's count of the warnings that
# the checks left out.
python3 - "$build/compile_commands.json" "$PWD" "$windows" <<'PY' |
import json, os, re, sys
source, windows = sys.argv[2], sys.argv[3]
files = set()
for entry in json.load(open(sys.argv[1])):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    inside = os.path.relpath(path, source)
    # The build's own files (Qt's generated code) are not the program's.
    if inside.startswith(("..", "build")):
        continue
    if windows and not re.search(r"(_win32\.cpp$|(^|/)win32/)", inside):
        continue
    files.add(path)
sys.stdout.write("".join(f + "\0" for f in sorted(files)))
PY
  { xargs -0 -r -P"$jobs" -n4 clang-tidy-16 -p "$build" --quiet --warnings-as-errors='*' \
      ${extra[@]+"${extra[@]}"} 2>&1; } |
  { grep -v '^[0-9]* warnings\? generated\.$' || true; }
