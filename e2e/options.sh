#!/usr/bin/env bash
# The command-line options of both programs, as command-line programs on
# Linux answer them: --help and --version on standard output with status 0,
# an unknown option or no file the usage on standard error with status 2,
# "--" ending the options. No display is needed for any of them.
#
#   options.sh VANTREL VERCHECKER
set -euo pipefail
vantrel=$1
verchecker=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'MZ' >"$work/--odd.dll"
failed=0

# check NAME STATUS STDOUT-PATTERN STDERR-PATTERN COMMAND...; an empty
# pattern means the stream stays empty.
check() {
  local name=$1 status=$2 out=$3 err=$4 got=0
  shift 4
  (cd "$work" && env -u DISPLAY timeout 10 "$@") >"$work/out" 2>"$work/err" || got=$?
  local ok=1
  [ "$got" -eq "$status" ] || ok=0
  if [ -n "$out" ]; then grep -qE "$out" "$work/out" || ok=0; else [ ! -s "$work/out" ] || ok=0; fi
  if [ -n "$err" ]; then grep -qE "$err" "$work/err" || ok=0; else [ ! -s "$work/err" ] || ok=0; fi
  if [ "$ok" -eq 0 ]; then
    echo "FAILED: $name: status $got; out: $(cat "$work/out"); err: $(cat "$work/err")" >&2
    failed=1
  fi
}

check "vantrel --help" 0 '^Usage: vantrel \[OPTION\]\.\.\. \[FOLDER\]$' '' "$vantrel" --help
check "vantrel --version" 0 '^Vantrel for Lumetra 0\.4$' '' "$vantrel" --version
check "vantrel --help --version" 0 '^Usage: vantrel' '' "$vantrel" --version --help
check "vantrel after a folder" 0 '^Usage: vantrel' '' "$vantrel" 'C:\Pics' --help
check "vantrel unknown" 2 '' '^vantrel: unknown option --bogus$' "$vantrel" --bogus
check "vantrel unknown beside help" 2 '' '^Usage: vantrel' "$vantrel" --help --bogus
check "vantrel --prefix without its folder" 2 '' '^vantrel: option --prefix needs a value$' \
  "$vantrel" --prefix
check "vantrel --prefix of no folder" 2 '' '^vantrel: --prefix /nowhere/at/all: there is no such folder$' \
  "$vantrel" --prefix /nowhere/at/all
check "vantrel --prefix= empty" 2 '' '^vantrel: --prefix : no folder is named$' "$vantrel" --prefix=
check "vantrel --help names where it looks" 0 'Steam.s Proton prefixes' '' "$vantrel" --help
check "verchecker --help" 0 '^Usage: verchecker \[OPTION\]\.\.\. FILE\.\.\.$' '' "$verchecker" --help
check "verchecker --version" 0 '^verchecker \(Vantrel for Lumetra\) 0\.4$' '' "$verchecker" --version
check "verchecker unknown" 2 '' '^verchecker: unknown option -' "$verchecker" --odd.dll
check "verchecker without file" 2 '' '^Usage: verchecker' "$verchecker"
check "verchecker -- file" 0 '^No Version Information Available$' '' "$verchecker" -- --odd.dll
check "verchecker -- --help" 1 '' 'cannot read --help: there is no such file$' "$verchecker" -- --help
check "verchecker dash file" 1 '' 'cannot read -x: there is no such file$' "$verchecker" -x
[ "$failed" -eq 0 ] || exit 1
echo "options: both programs answer --help, --version, unknown options and -- as they should"
