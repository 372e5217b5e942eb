#!/usr/bin/env bash
# Builds small Windows DLLs with mingw-w64, each with a version resource of a
# known file version (and one without any), for the version probe's tests.
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"
cat > lib.c <<'C'
__declspec(dllexport) int lumetra_answer(void) { return 42; }
C
make_lib() {  # name major minor build revision
  cat > "$1.rc" <<RC
1 VERSIONINFO
FILEVERSION $2,$3,$4,$5
PRODUCTVERSION 9,9,9,9
FILEOS 0x40004
FILETYPE 0x2
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040904b0"
    BEGIN
      VALUE "FileVersion", "$2.$3.$4.$5"
      VALUE "ProductName", "Lumetra"
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x409, 1200
  END
END
RC
  x86_64-w64-mingw32-windres "$1.rc" -O coff -o "$1.res"
  x86_64-w64-mingw32-gcc -shared -o "$1.dll" lib.c "$1.res"
}
make_lib gamedll_3_2_2_12 3 2 2 12
make_lib gamedll_3_1_0_0 3 1 0 0
make_lib gamedll_3_10_4_2 3 10 4 2
x86_64-w64-mingw32-gcc -shared -o no_version.dll lib.c
