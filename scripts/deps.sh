#!/usr/bin/env bash
# Installs what building and testing need, from Debian's packages, on a fresh
# Debian 12 machine (as root). Does nothing when everything is there already.
set -euo pipefail

packages=(
  build-essential cmake googletest libgtest-dev   # the build and the unit tests
  qt6-base-dev libgl-dev                          # the Qt program
  qt6-base-private-dev libwayland-dev             # ... and GNOME's dialogs protocol under Wayland
  liburing-dev pkg-config                         # reading many files ahead at once
  imagemagick netpbm libimage-exiftool-perl       # real picture files for the tests
  libjpeg-turbo-progs                             # djpeg, the JPEG reader's peer in its tests
  libgs-common colord-data                        # colour profiles for the fitting tests
  libyaml-cpp-dev nlohmann-json3-dev              # the launchers' settings, where the game is
  liblcms2-dev zlib1g-dev                         # every copy's colours turned into sRGB
  libjpeg62-turbo-dev libtiff-dev                 # the fitter's JPEG writer, CMYK JPEGs and TIFFs
  xvfb xauth xdotool x11-utils fonts-dejavu-core  # the program in a real window
  openbox weston xwayland qt6-wayland             # ... and on the desktops people use
  dbus at-spi2-core python3-pyatspi               # ... and through a screen reader's interface
  clang-16 libclang-rt-16-dev                     # the fuzz targets (libFuzzer)
  gcc-mingw-w64-x86-64 binutils-mingw-w64-x86-64  # real Windows libraries for the tests
  g++-mingw-w64-x86-64 wine wine64 zip            # the Windows program, its tests under Wine
  librsvg2-bin                                    # the icon's PNG, made from its SVG
  libheif-dev qt6-image-formats-plugins           # HEIF, AVIF, WebP and TIFF pictures read
  libheif-examples webp                           # ... and written for the tests
  lintian desktop-file-utils appstream man-db     # the Debian package and its checks
  unzip                                           # the Windows zip, checked
  unicode-data                                    # letter case as Windows compares names
  exfatprogs exfat-fuse ntfs-3g                   # USB sticks and Windows disks as destinations
)

# Desktops whose recommended packages are a whole desktop session, which the
# tests do not need: without them.
bare=(
  gnome-shell                                     # the program on GNOME Shell
  kwin-wayland kwin-style-breeze                  # ... and on KWin, with Plasma's window frames
  orca                                            # ... and heard through Orca, the screen reader
)

not_installed() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}
mapfile -t missing < <(not_installed "${packages[@]}")
mapfile -t missing_bare < <(not_installed "${bare[@]}")
if [ ${#missing[@]} -gt 0 ] || [ ${#missing_bare[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]} ${missing_bare[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  [ ${#missing[@]} -eq 0 ] || apt-get install -y -qq "${missing[@]}" >/dev/null
  [ ${#missing_bare[@]} -eq 0 ] ||
    apt-get install -y -qq --no-install-recommends "${missing_bare[@]}" >/dev/null
fi
