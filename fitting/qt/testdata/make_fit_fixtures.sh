#!/usr/bin/env bash
# Writes the pictures the Qt fitter's test fits into OUTDIR, with ImageMagick 6
# and exiftool, and beside each one ImageMagick's own fitted copy of it
# (upright, Lanczos, within 1600 x 1200) as NAME.ref.png, which the test
# compares the fitter's copy with. The content is ImageMagick's plasma, which
# has detail at every scale as a photo has; a fixed seed keeps it the same from
# run to run. Each picture is checked to be what its name says, so a tool that
# changed its defaults fails here instead of quietly testing less.
#
# Needs: imagemagick, libimage-exiftool-perl, and the colour profiles of
# libgs-common; for the pictures in forms the game cannot show, heif-enc
# (libheif-examples), cwebp and img2webp (webp) and python3.
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: $0 OUTDIR" >&2
  exit 2
fi
out=$1
profile=/usr/share/color/icc/ghostscript/a98.icc
colord=/usr/share/color/icc/colord
for tool in convert identify exiftool heif-enc cwebp img2webp python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "$0: $tool is missing (apt-get install imagemagick libimage-exiftool-perl" \
      "libheif-examples webp python3)" >&2
    exit 1
  fi
done
if [[ ! -f $profile ]]; then
  echo "$0: $profile is missing (apt-get install libgs-common)" >&2
  exit 1
fi
if [[ ! -f $colord/sRGB.icc ]]; then
  echo "$0: $colord/sRGB.icc is missing (apt-get install colord-data)" >&2
  exit 1
fi

mkdir -p "$out"
work=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-fit.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
  echo "$0: $*" >&2
  exit 1
}
is() {  # is FILE FORMAT EXPECTED
  local got
  got=$(identify -format "$2" "$out/$1")
  [[ $got == "$3" ]] || fail "$1: '$2' is '$got', not '$3'"
}
reference() {  # reference NAME [OPTION]...: ImageMagick's fitted copy of NAME
  convert "$out/$1" -auto-orient "${@:2}" -filter Lanczos -resize '1600x1200>' "$out/$1.ref.png"
}

convert -seed 4 -size 4032x3024 plasma: "$work/photo.ppm"
# A copy's pixels are sRGB: the references of pictures that say what their
# values mean are ImageMagick's conversions of them into sRGB through Little
# CMS, with the perceptual intent and black-point compensation.
to_srgb=(-intent Perceptual -black-point-compensation -profile "$colord/sRGB.icc")

# A camera's photo, stored as the sensor saw it, in the three orientations:
# upright (1), to be turned clockwise (6) and anticlockwise (8). The upright
# one carries a colour profile other than sRGB.
convert "$work/photo.ppm" -profile "$profile" -quality 95 "$out/photo_o1.jpg"
convert "$work/photo.ppm" -quality 95 "$out/photo_o6.jpg"
cp "$out/photo_o6.jpg" "$out/photo_o8.jpg"
for o in 1 6 8; do
  exiftool -q -overwrite_original -n -Orientation=$o "$out/photo_o$o.jpg"
  [[ $(exiftool -s -s -s -n -Orientation "$out/photo_o$o.jpg") == "$o" ]] ||
    fail "photo_o$o.jpg has no orientation $o"
  reference "photo_o$o.jpg" "${to_srgb[@]}"
done
is photo_o1.jpg '%w %h %[interlace] %[profile:icc]' '4032 3024 None Artifex Software A98 ICC Profile '

# The same photo written progressively.
convert "$work/photo.ppm" -interlace JPEG -quality 95 "$out/progressive.jpg"
is progressive.jpg '%[interlace]' JPEG
reference progressive.jpg

# A print shop's CMYK JPEG (ImageMagick writes Adobe's inverted CMYK) without
# a profile, whose inks are read through the press profile.
convert "$work/photo.ppm" -resize 2400x1800 -colorspace CMYK -quality 95 "$out/cmyk.jpg"
is cmyk.jpg '%[colorspace] %w %h' 'CMYK 2400 1800'
reference cmyk.jpg -profile /usr/share/color/icc/ghostscript/default_cmyk.icc "${to_srgb[@]}"

# A 16-bit PNG whose alpha falls from opaque at the top to clear at the
# bottom, with the colour profile.
convert "$work/photo.ppm" -crop 2400x1800+0+0 +repage \
  \( -size 1800x2400 gradient:white-black -rotate 90 -flop -rotate 90 \) \
  -alpha off -compose copy_opacity -composite -depth 16 -profile "$profile" \
  PNG64:"$out/alpha16.png"
is alpha16.png '%w %h %z %A' '2400 1800 16 True'
reference alpha16.png "${to_srgb[@]}"

# A 24-bit BMP of 2000 x 1600.
convert "$work/photo.ppm" -crop 2000x1600+500+300 +repage -type TrueColor BMP3:"$out/picture.bmp"
is picture.bmp '%w %h' '2000 1600'
bits=$(od -An -tu2 -j 28 -N 2 --endian=little "$out/picture.bmp" | tr -d ' ')
[[ $bits == 24 ]] || fail "picture.bmp has $bits bits a pixel, not 24"
reference picture.bmp


# A 32-bit BMP with alpha, falling as the PNG's does.
convert "$work/photo.ppm" -crop 2000x1600+0+0 +repage \
  \( -size 1600x2000 gradient:white-black -rotate 90 -flop -rotate 90 \) \
  -alpha off -compose copy_opacity -composite BMP:"$out/alpha.bmp"
bits=$(od -An -tu2 -j 28 -N 2 --endian=little "$out/alpha.bmp" | tr -d ' ')
[[ $bits == 32 ]] || fail "alpha.bmp has $bits bits a pixel, not 32"
is alpha.bmp '%w %h %A' '2000 1600 True'
reference alpha.bmp

# Pictures in forms the game cannot show; none is larger than it needs to be,
# since x265 alone takes seconds for every few megapixels. A phone's HEIC of a
# photo taken sideways: its pixels as the sensor saw them, and a rotation of a
# quarter turn anticlockwise in the file, which libheif applies.
here=$(cd "$(dirname "$0")" && pwd)
convert "$work/photo.ppm" -crop 2400x1800+0+0 +repage -depth 8 PNG24:"$work/photo.png"
heif-enc -q 90 -o "$work/plain.heic" "$work/photo.png" >/dev/null
python3 "$here/heif_rotate.py" "$work/plain.heic" "$out/photo_irot.heic" 1
is photo_irot.heic '%m %w %h' 'HEIC 1800 2400'
reference photo_irot.heic

# An AVIF, as newer Android phones save.
heif-enc -A -q 90 -o "$out/photo.avif" "$work/photo.png" >/dev/null
is photo.avif '%w %h' '2400 1800'
[[ $(head -c 12 "$out/photo.avif" | tail -c 4) == avif ]] || fail "photo.avif is no AVIF"
reference photo.avif

# Pictures saved from web pages: a lossy WebP with alpha, too large, and a
# lossless one with alpha that fits, each falling from opaque to clear; and an
# animation, whose first frame is the copy.
convert "$work/photo.ppm" -crop 2000x1500+0+0 +repage \
  \( -size 1500x2000 gradient:white-black -rotate 90 -flop -rotate 90 \) \
  -alpha off -compose copy_opacity -composite PNG32:"$work/alpha.png"
cwebp -quiet -q 95 -alpha_q 100 "$work/alpha.png" -o "$out/alpha_lossy.webp"
is alpha_lossy.webp '%m %w %h %A' 'WEBP 2000 1500 True'
reference alpha_lossy.webp
reference alpha_lossy.webp -background white -alpha remove -alpha off
mv "$out/alpha_lossy.webp.ref.png" "$out/alpha_lossy.webp.white.ref.png"
reference alpha_lossy.webp
convert "$work/alpha.png" -resize 800x600 PNG32:"$work/alpha_small.png"
cwebp -quiet -lossless "$work/alpha_small.png" -o "$out/alpha_lossless.webp"
is alpha_lossless.webp '%m %w %h %A' 'WEBP 800 600 True'
reference alpha_lossless.webp
convert "$work/photo.ppm" -crop 640x480+0+0 +repage PNG24:"$work/frame1.png"
convert "$work/frame1.png" -negate PNG24:"$work/frame2.png"
img2webp -q 95 "$work/frame1.png" "$work/frame2.png" -o "$out/animated.webp" >/dev/null 2>&1
[[ $(identify "$out/animated.webp" | wc -l) == 2 ]] || fail "animated.webp has not two frames"
convert "$out/animated.webp[0]" -filter Lanczos -resize '1600x1200>' "$out/animated.webp.ref.png"
# A TIFF of two pages, whose first is the copy.
convert "$work/frame1.png" "$work/frame2.png" "$out/pages.tif"
[[ $(identify "$out/pages.tif" | wc -l) == 2 ]] || fail "pages.tif has not two pages"
convert "$out/pages.tif[0]" -filter Lanczos -resize '1600x1200>' "$out/pages.tif.ref.png"

# A scanner's 16-bit TIFF, and a TIFF with alpha.
convert "$work/photo.ppm" -crop 2400x1800+0+0 +repage -depth 16 "$out/deep.tif"
is deep.tif '%m %w %h %z' 'TIFF 2400 1800 16'
reference deep.tif
convert "$work/alpha.png" "$out/alpha.tif"
is alpha.tif '%m %w %h %A' 'TIFF 2000 1500 True'
reference alpha.tif -background white -alpha remove -alpha off
mv "$out/alpha.tif.ref.png" "$out/alpha.tif.white.ref.png"
reference alpha.tif
