#!/usr/bin/env bash
# Installs, from Debian's packages on a fresh Debian 12 machine (as root),
# what building and testing need; with --program, only what building and
# running the program need (scripts/start.sh). Does nothing when everything is
# there already, and waits for another install that holds the package
# manager's lock rather than failing.
set -euo pipefail

program=(
  build-essential cmake googletest libgtest-dev   # the build (its unit tests are configured too)
  qt6-base-dev libgl-dev                          # the Qt program
  qt6-base-private-dev libwayland-dev qt6-wayland # ... and GNOME's dialogs protocol under Wayland
  liburing-dev pkg-config                         # reading many files ahead at once
  libyaml-cpp-dev nlohmann-json3-dev              # the launchers' settings, where the game is
  liblcms2-dev zlib1g-dev libgs-common            # every copy's colours turned into sRGB
  libjpeg62-turbo-dev libtiff-dev                 # the fitter's JPEG writer, CMYK JPEGs and TIFFs
  libheif-dev qt6-image-formats-plugins           # HEIF, AVIF, WebP and TIFF pictures read
  librsvg2-bin                                    # the icon's PNG, made from its SVG
  imagemagick                                     # the demo's sample pictures
  xvfb xauth fonts-dejavu-core                    # a display where there is none, and its text
)

testing=(
  netpbm libimage-exiftool-perl                   # real picture files for the tests
  libjpeg-turbo-progs                             # djpeg, the JPEG reader's peer in its tests
  colord-data                                     # colour profiles for the fitting tests
  xdotool x11-utils                               # the program in a real window, driven
  openbox weston xwayland                         # ... and on the desktops people use
  dbus at-spi2-core python3-pyatspi               # ... and through a screen reader's interface
  clang-16 libclang-rt-16-dev                     # the fuzz targets (libFuzzer)
  clang-format clang-tidy-16                      # the format check and the static checks
  gcc-mingw-w64-x86-64 binutils-mingw-w64-x86-64  # real Windows libraries for the tests
  g++-mingw-w64-x86-64 wine wine64 zip            # the Windows program, its tests under Wine
  libheif-examples webp                           # HEIF, AVIF and WebP written for the tests
  lintian desktop-file-utils appstream man-db     # the Debian package and its checks
  unzip                                           # the Windows zip, checked
  unicode-data                                    # letter case as Windows compares names
  exfatprogs exfat-fuse ntfs-3g                   # USB sticks and Windows disks as destinations
  python3-fusepy fusefat dosfstools               # ... and sticks made slow, of no size, or FAT
)

# Desktops whose recommended packages are a whole desktop session, which the
# tests do not need: without them.
bare=(
  gnome-shell                                     # the program on GNOME Shell
  kwin-wayland kwin-style-breeze                  # ... and on KWin, with Plasma's window frames
  xfwm4                                           # ... and on Xfce's window manager
  orca                                            # ... and heard through Orca, the screen reader
)

packages=("${program[@]}")
if [ "${1:-}" = --program ]; then
  bare=()
else
  packages+=("${testing[@]}")
fi

not_installed() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

# apt-get, waiting up to ten minutes for the lock of another install (an
# update running in the background, a software centre) instead of failing.
apt_get() {
  local tries=0 log
  log=$(mktemp)
  until apt-get -o DPkg::Lock::Timeout=600 "$@" 2>"$log"; do
    if grep -q 'Could not get lock\|Unable to lock\|is held by process' "$log" && [ $tries -lt 120 ]; then
      [ $tries -gt 0 ] || echo "Waiting for another install to end..." >&2
      tries=$((tries + 1))
      sleep 5
      continue
    fi
    cat "$log" >&2
    rm -f "$log"
    return 1
  done
  grep -v '^debconf: ' "$log" >&2 || true
  rm -f "$log"
}

mapfile -t missing < <(not_installed "${packages[@]}")
mapfile -t missing_bare < <(not_installed "${bare[@]}")
if [ ${#missing[@]} -gt 0 ] || [ ${#missing_bare[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]} ${missing_bare[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt_get update -qq
  [ ${#missing[@]} -eq 0 ] || apt_get install -y -qq "${missing[@]}" >/dev/null
  [ ${#missing_bare[@]} -eq 0 ] ||
    apt_get install -y -qq --no-install-recommends "${missing_bare[@]}" >/dev/null
fi
