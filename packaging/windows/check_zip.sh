#!/usr/bin/env bash
# The Windows zip as users get it: the program, the version reader and the
# page, nothing else; the page in Windows' line endings throughout, naming
# the version and every form the program converts.
#
#   check_zip.sh ZIP VERSION
set -euo pipefail
zip=$1
version=$2
fail() {
  echo "FAILED: $*" >&2
  exit 1
}
names=$(unzip -Z1 "$zip" | LC_ALL=C sort | tr '\n' ' ')
[ "$names" = "README-windows.txt vantrel.exe verchecker.exe " ] || fail "the zip holds: $names"
page=$(mktemp)
trap 'rm -f "$page"' EXIT
unzip -p "$zip" README-windows.txt >"$page"
lines=$(wc -l <"$page")
crlf=$(grep -c $'\r$' "$page" || true)
[ "$lines" -gt 10 ] && [ "$crlf" = "$lines" ] || fail "$crlf of $lines lines end in CR LF"
[ "$(tail -c 2 "$page" | od -An -tx1 | tr -d ' ')" = 0d0a ] || fail "the last line has no CR LF"
head -1 "$page" | grep -q "Vantrel for Lumetra ${version%.*} (Windows)" || fail "the page names no version"
for word in HEIC AVIF WebP TIFF GIF verchecker.exe "HEIF Image Extensions" "AV1 Video Extension"; do
  grep -q "$word" "$page" || fail "the page does not tell of $word"
done
echo "the zip holds vantrel.exe, verchecker.exe and its page in CR LF ($lines lines)"
