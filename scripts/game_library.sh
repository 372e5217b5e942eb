#!/usr/bin/env bash
# Builds a small Windows DLL with mingw-w64 that stands in for the game
# library: with a version resource of the given file version, or without any
# when no version is given. The product version is another on purpose, since
# only the file version counts.
#
#   game_library.sh OUT.dll [MAJOR MINOR BUILD REVISION]
set -euo pipefail
out=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/lib.c" <<'C'
__declspec(dllexport) int lumetra_answer(void) { return 42; }
C
resource=()
if [ $# -eq 4 ]; then
  cat >"$work/lib.rc" <<RC
1 VERSIONINFO
FILEVERSION $1,$2,$3,$4
PRODUCTVERSION 9,9,9,9
FILEOS 0x40004
FILETYPE 0x2
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040904b0"
    BEGIN
      VALUE "FileDescription", "Lumetra game library"
      VALUE "FileVersion", "$1.$2.$3.$4"
      VALUE "ProductName", "Lumetra"
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x409, 1200
  END
END
RC
  x86_64-w64-mingw32-windres "$work/lib.rc" -O coff -o "$work/lib.res"
  resource=("$work/lib.res")
fi
x86_64-w64-mingw32-gcc -shared -o "$out" "$work/lib.c" "${resource[@]}"
