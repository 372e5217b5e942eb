#!/usr/bin/env bash
# Builds the Debian package as a packager would (Release, Debian's hardening
# flags), checks it with lintian, desktop-file-validate and appstreamcli,
# installs it (as root), runs the installed programs (their versions, their
# manual pages, a whole run of vantrel under Xvfb), removes it and checks that
# nothing of it stays. The version must read the same everywhere.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=build/package
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CXXFLAGS LDFLAGS
cmake --preset package -DVANTREL_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
(cd "$build" && cpack -G DEB >/dev/null)
version=$(sed -n 's/^project(vantrel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
short=${version%.*}
deb=$build/vantrel_${version}_amd64.deb
[ -f "$deb" ] || { echo "FAILED: no $deb" >&2; exit 1; }

fail() { echo "FAILED: $*" >&2; exit 1; }

echo "== lintian"
# Errors and warnings fail; the lower levels are shown.
lintian --fail-on error,warning --display-level '>=info' "$deb"

echo "== the desktop entry and the AppStream metadata"
desktop-file-validate packaging/org.vantrel.Vantrel.desktop
appstreamcli validate --no-net --explain "$build/packaging/org.vantrel.Vantrel.metainfo.xml"

echo "== the version, the same everywhere"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package is not version $version"
grep -q "release version=\"$version\"" "$build/packaging/org.vantrel.Vantrel.metainfo.xml" ||
  fail "the AppStream release is not $version"
for page in vantrel verchecker; do
  zcat "$build/packaging/$page.1.gz" | grep -q "^\.TH .*\"Vantrel for Lumetra $short\"" ||
    fail "the manual page of $page is not for $short"
done
grep -q "\"Vantrel for Lumetra \" VANTREL_VERSION_SHORT" installer/texts.hpp ||
  fail "the window title does not take the project's version"

echo "== installed"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$deb" >/dev/null
files=$(dpkg -L vantrel | while read -r f; do [ -d "$f" ] || echo "$f"; done)
[ "$(command -v vantrel)" = /usr/bin/vantrel ] || fail "vantrel is not /usr/bin/vantrel"
[ "$(verchecker --version)" = "verchecker (Vantrel for Lumetra) $short" ] || fail "verchecker --version"
[ "$(vantrel --version)" = "Vantrel for Lumetra $short" ] || fail "vantrel --version"
for page in vantrel verchecker; do
  MANWIDTH=80 man -P cat "$page" 2>"$build/man.err" | grep -q "^NAME" || fail "man $page"
  [ ! -s "$build/man.err" ] || fail "man $page warns: $(cat "$build/man.err")"
done
QT_QPA_PLATFORM= bash e2e/whole_run.sh /usr/bin/vantrel "$root/$build/e2e-installed"

echo "== removed"
dpkg -r vantrel >/dev/null
for f in $files; do [ ! -e "$f" ] || fail "$f stayed after dpkg -r"; done
echo "package: $deb built, clean under lintian, installed, run, removed"
