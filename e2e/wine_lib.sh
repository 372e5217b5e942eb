# What the end-to-end tests of the Windows program share, on top of lib.sh:
# the program run by Wine, and a Wine prefix of its own with the game and the
# pictures on its C:. Sourced with exe (the absolute path of vantrel.exe) and
# out set.

# lib.sh starts the program as $program; under Wine that is a wrapper that
# becomes the Wine process itself, so the windows carry its pid.
program=$(mktemp)
printf '#!/bin/sh\nexec wine "%s" "$@"\n' "$exe" >"$program"
chmod +x "$program"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
trap 'WINEPREFIX=$prefix wineserver -k 2>/dev/null || true; rm -f "$program"; cleanup' EXIT
export WINEDEBUG=-all

# A prefix of Wine's own first, then the game and the pictures on its C:.
WINEPREFIX=$prefix wineboot -i >/dev/null 2>&1 || fail "wineboot could not make the prefix"
# No window manager runs on the display: Wine places and frames the windows
# itself instead of waiting, two seconds each time a window goes, for one.
WINEPREFIX=$prefix wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
  >/dev/null 2>&1 || fail "the prefix's display setting could not be made"
bash "$(dirname "${BASH_SOURCE[0]}")/../scripts/demo_prefix.sh" "$prefix" >/dev/null

# The question dialogs carry no title: the only untitled visible windows of
# the program.
question='^$'
