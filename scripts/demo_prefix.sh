#!/usr/bin/env bash
# Lays out a Wine prefix with the game installed and a folder of sample
# pictures, for a first look at the program and for the end-to-end test:
#   PREFIX/drive_c/velcon/games/Lumetra.gamedef    the game definition file
#   PREFIX/drive_c/velcon/games/gamedll.dll        a game library, version 3.2.2.12
#   PREFIX/drive_c/Pictures/Holiday/               pictures, some of them refused
# Needs ImageMagick; mingw-w64 for a real game library (scripts/deps.sh installs
# both, scripts/deps.sh --program the first alone).
set -euo pipefail
prefix=$1
games=$prefix/drive_c/velcon/games
pictures=$prefix/drive_c/Pictures/Holiday
mkdir -p "$games" "$pictures" "$prefix/drive_c/ExtraImages/Cats"

printf 'title=Lumetra\r\nimagedirlist=['"'"'C:/ExtraImages/Cats'"'"',]\r\nsound=on\r\n' \
  > "$games/Lumetra.gamedef"

if command -v x86_64-w64-mingw32-gcc >/dev/null; then
  bash "$(dirname "$0")/game_library.sh" "$games/gamedll.dll" 3 2 2 12
else
  # Without the cross compiler (scripts/start.sh installs only what the
  # program needs): a stand-in that holds what the program reads of the
  # library, a fixed file-information record of release 3.2.2.12 for
  # Windows NT, behind a DOS header's "MZ".
  {
    printf 'MZ'
    head -c 510 /dev/zero
    printf '\xbd\x04\xef\xfe\x00\x00\x01\x00\x02\x00\x03\x00\x0c\x00\x02\x00'
    printf '\x09\x00\x09\x00\x09\x00\x09\x00\x3f\x00\x00\x00\x00\x00\x00\x00'
    printf '\x04\x00\x04\x00\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'
  } >"$games/gamedll.dll"
fi

# Accepted: within 1600 x 1200, BMP, JPEG, and PNG (the library allows it).
convert -size 800x600 plasma:fractal -quality 85 "$pictures/beach.jpg"
convert -size 1600x1200 gradient:skyblue-navy -quality 85 "$pictures/Sunset.JPG"
convert -size 640x480 plasma:fractal "BMP3:$pictures/harbour.bmp"
convert -size 1024x768 gradient:orange-purple "$pictures/evening.png"
convert -size 320x240 plasma:fractal "GIF:$pictures/animated-looking.jpeg"
# Refused: too large, portrait beyond 1200 high, not a picture, not examined.
convert -size 2048x1536 plasma:fractal -quality 80 "$pictures/panorama.jpg"
convert -size 1200x1600 gradient:white-gray "$pictures/portrait.jpg"
printf 'Packing list: towels, sun cream\n' > "$pictures/notes.jpg"
convert -size 200x200 xc:gold "$pictures/sticker.gif"
