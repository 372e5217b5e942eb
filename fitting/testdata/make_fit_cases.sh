#!/usr/bin/env bash
# Writes the pictures every fitter's tests fit (testing/fit_cases.hpp, and the
# WIC fitter's own) into OUTDIR, with ImageMagick, exiftool, libwebp's and
# libheif's tools, and ImageMagick's own fitted copies of two of them
# (Lanczos) to measure the fitters' against. Made beforehand: the WIC fitter's
# tests run as a Windows program, which cannot start these tools itself.
#
# Needs: imagemagick, libimage-exiftool-perl, webp, libheif-examples, python3.
set -euo pipefail
if [[ $# -ne 1 ]]; then
  echo "usage: $0 OUTDIR" >&2
  exit 2
fi
out=$1
for tool in convert identify exiftool cwebp heif-enc python3; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing" >&2; exit 1; }
done
fail() {
  echo "$0: $*" >&2
  exit 1
}
mkdir -p "$out"
rm -f "$out"/*

# Four colours, one a quarter: red top left, lime top right, blue bottom left,
# yellow bottom right, so that a copy turned or mirrored the wrong way shows.
quarters() {
  local w=$(($1 / 2)) h=$(($2 / 2))
  convert \( -size ${w}x$h xc:red xc:lime +append \) \( -size ${w}x$h xc:blue xc:yellow +append \) \
    -append "${@:3}"
}
quarters 4032 3024 -quality 92 "$out/upright.jpg"
exiftool -q -overwrite_original -Orientation#=1 "$out/upright.jpg"
# Stored turned, tagged with the turn that makes them upright again.
quarters 3024 4032 -rotate -90 -quality 92 "$out/turned_6.jpg"
exiftool -q -overwrite_original -Orientation#=6 "$out/turned_6.jpg"
quarters 3024 4032 -rotate 90 -quality 92 "$out/turned_8.jpg"
exiftool -q -overwrite_original -Orientation#=8 "$out/turned_8.jpg"
# The other orientations, small: stored as the inverse of the tag's turn.
for f in 2:-flop 3:"-rotate 180" 4:-flip 5:-transpose 7:-transverse; do
  # shellcheck disable=SC2086 # the operation's words
  quarters 400 300 ${f#*:} -quality 92 "$out/small_${f%%:*}.jpg"
  exiftool -q -overwrite_original -Orientation#="${f%%:*}" "$out/small_${f%%:*}.jpg"
  [[ $(exiftool -s3 -n -Orientation "$out/small_${f%%:*}.jpg") == "${f%%:*}" ]] ||
    fail "small_${f%%:*}.jpg is not tagged ${f%%:*}"
done
for f in upright:1 turned_6:6 turned_8:8; do
  [[ $(exiftool -s3 -n -Orientation "$out/${f%:*}.jpg") == "${f#*:}" ]] || fail "${f%:*}.jpg is not tagged ${f#*:}"
  [[ $(identify -format %wx%h "$out/${f%:*}.jpg") == 4032x3024 ]] || fail "${f%:*}.jpg is not stored 4032x3024"
done

# Detail to measure the resampling on; a fixed seed keeps it the same. Made at
# half the size, since a plasma of 12 million pixels takes ImageMagick long.
convert -seed 7 -size 2016x1512 plasma:fractal -resize 200% -quality 95 "$out/plasma.jpg"
convert "$out/plasma.jpg" -filter Lanczos -resize 1600x1200 "$out/plasma_lanczos.png"
convert "$out/plasma.jpg" -interlace JPEG -quality 90 "$out/progressive.jpg"
[[ $(identify -format %[interlace] "$out/progressive.jpg") == JPEG ]] || fail "progressive.jpg is not progressive"
head -c $(($(stat -c %s "$out/plasma.jpg") / 2)) "$out/plasma.jpg" >"$out/cut.jpg"

# Transparent at the left, opaque at the right.
convert -seed 7 -size 2400x1800 plasma:fractal \( -size 1800x2400 gradient:black-white -rotate 90 \) \
  -alpha off -compose copy_opacity -composite "PNG32:$out/alpha.png"
convert "$out/alpha.png" -filter Lanczos -resize 1600x1200 "PNG32:$out/alpha_lanczos.png"
[[ $(identify -format %[channels] "$out/alpha.png") == srgba ]] || fail "alpha.png has no alpha"
# ImageMagick says sRGB the old way (gAMA 1/2.2 and sRGB's cHRM); the same
# picture without any word of its colour.
convert "$out/alpha.png" -define png:exclude-chunks=gAMA,cHRM,sRGB,bKGD,date,tIME "PNG32:$out/alpha_plain.png"
identify -verbose "$out/alpha_plain.png" | grep -q 'png:gAMA\|png:cHRM\|png:iCCP' &&
  fail "alpha_plain.png still says its colour"
convert "$out/alpha.png" BMP:"$out/alpha.bmp"
[[ $(od -An -tu2 -j 28 -N 2 --endian=little "$out/alpha.bmp" | tr -d ' ') == 32 ]] ||
  fail "alpha.bmp is no 32-bit BMP"

convert -seed 7 -size 2000x1600 plasma:fractal "BMP3:$out/picture.bmp"

# A 1-bit BMP of 17000 x 16000, more pixels than the program holds: only its
# headers and its zero rows, which ImageMagick would take gigabytes to write
# (and refuses to read: the test reads its size with the program's own
# header reading).
{
  le32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))\\x$(printf %02x $(($1 >> 16 & 255)))\\x$(printf %02x $(($1 >> 24 & 255)))"; }
  rows=$(((17000 + 31) / 32 * 4 * 16000))
  printf 'BM'; le32 $((62 + rows)); le32 0; le32 62
  le32 40; le32 17000; le32 16000; printf '\x01\x00\x01\x00'; le32 0; le32 "$rows"; le32 2835; le32 2835
  le32 2; le32 0
  printf '\x00\x00\x00\x00\xff\xff\xff\x00'
  head -c "$rows" /dev/zero
} >"$out/huge.bmp"

# Forms the game cannot show: a GIF and TIFFs (8-bit, 16-bit turned by their
# orientation tag, and one with transparent quarters), which every WIC
# decodes, and WebP, HEIC and AVIF, which need codecs Windows installs only
# with some releases or from its store.
quarters 2400 1800 "$out/quarters.gif"
quarters 2400 1800 -depth 8 "$out/quarters.tif"
quarters 1800 2400 -rotate -90 -depth 16 -orient RightTop "$out/turned_6.tif"
[[ $(identify -format '%[orientation] %z' "$out/turned_6.tif") == "RightTop 16" ]] ||
  fail "turned_6.tif is not a 16-bit TIFF tagged 6"
quarters 2400 1800 -alpha set -channel A -fx 'i < w/2 ? 1 : 0' +channel "$out/transparent.tif"
[[ $(identify -format %[channels] "$out/transparent.tif") == srgba ]] || fail "transparent.tif has no alpha"
quarters 2400 1800 -depth 8 PNG24:"$out/quarters.png"
cwebp -quiet -q 90 "$out/quarters.png" -o "$out/quarters.webp"
heif-enc -q 90 -o "$out/quarters.heic" "$out/quarters.png" >/dev/null
heif-enc -A -q 90 -o "$out/quarters.avif" "$out/quarters.png" >/dev/null
rm "$out/quarters.png"

# A camera's photo in Adobe RGB (its values tagged with the profile), and
# ImageMagick's conversion of it into sRGB through Little CMS (perceptual,
# black-point compensation), fitted with Lanczos, to measure its copy against.
a98=/usr/share/color/icc/ghostscript/a98.icc
press=/usr/share/color/icc/ghostscript/ps_cmyk.icc
srgb=/usr/share/color/icc/colord/sRGB.icc
for profile in "$a98" "$press" "$srgb"; do
  [[ -f $profile ]] || fail "$profile is missing (libgs-common, colord-data)"
done
convert "$out/plasma.jpg" -profile "$a98" -quality 95 \
  "$out/adobe_rgb.jpg"
convert "$out/adobe_rgb.jpg" -intent Perceptual -black-point-compensation \
  -profile "$srgb" -filter Lanczos -resize 1600x1200 \
  "$out/adobe_rgb_in_srgb.png"
# A print shop's CMYK JPEG with its own profile, and its conversion the same
# way.
convert "$out/plasma.jpg" -resize 2400x1800 -profile "$srgb" \
  -intent Perceptual -black-point-compensation -profile "$press" \
  -quality 95 "$out/cmyk.jpg"
[[ $(identify -format %[colorspace] "$out/cmyk.jpg") == CMYK ]] || fail "cmyk.jpg is not CMYK"
convert "$out/cmyk.jpg" -intent Perceptual -black-point-compensation \
  -profile "$srgb" -filter Lanczos -resize 1600x1200 \
  "$out/cmyk_in_srgb.png"

# An HDR picture: a 16-bit PNG of PQ values over BT.2020's primaries, told by
# its cICP chunk (written from an SDR picture by pq_png.py), and that SDR
# picture fitted with Lanczos, which its copy is to look like.
convert -seed 9 -size 900x675 plasma:fractal -resize 200% -depth 8 "$out/hdr_sdr.ppm"
python3 "$(dirname "$0")/pq_png.py" "$out/hdr_sdr.ppm" "$out/hdr_pq.png"
convert "$out/hdr_sdr.ppm" -filter Lanczos -resize 1600x1200 PNG24:"$out/hdr_pq_sdr_lanczos.png"
rm "$out/hdr_sdr.ppm"
[[ $(identify -format '%w %h %z' "$out/hdr_pq.png") == "1800 1350 16" ]] || fail "hdr_pq.png is not 16-bit 1800 x 1350"

# The same Adobe RGB photo as a PNG, whose copy is lossless, so that the
# Windows and the Linux program's copies of it show their colours alone; and
# a prepress CMYK TIFF with its profile.
convert "$out/plasma.jpg" -resize 2400x1800 -profile "$a98" PNG24:"$out/adobe_rgb.png"
convert "$out/adobe_rgb.png" -intent Perceptual -black-point-compensation -profile "$srgb" \
  -filter Lanczos -resize 1600x1200 "$out/adobe_rgb_png_in_srgb.png"
convert "$out/plasma.jpg" -resize 2400x1800 -profile "$srgb" -intent Perceptual \
  -black-point-compensation -profile "$press" "$out/cmyk.tif"
[[ $(identify -format %[colorspace] "$out/cmyk.tif") == CMYK ]] || fail "cmyk.tif is not CMYK"
convert "$out/cmyk.tif" -intent Perceptual -black-point-compensation -profile "$srgb" \
  -filter Lanczos -resize 1600x1200 "$out/cmyk_tif_in_srgb.png"

# CMYK quarters without a profile: through the system's press profile where
# there is one.
quarters 2400 1800 -colorspace CMYK -quality 92 "$out/quarters_cmyk.jpg"
[[ $(identify -format %[colorspace] "$out/quarters_cmyk.jpg") == CMYK ]] &&
  ! identify -verbose "$out/quarters_cmyk.jpg" | grep -q Profile-icc ||
  fail "quarters_cmyk.jpg is not CMYK without a profile"

# The profiles themselves, for the tests of the Windows program's colour
# engine, and photos that carry broken ones (their values are plasma.jpg's):
# cut short, every tag's contents zero behind a whole header and tag table,
# and a CMYK profile in an RGB photo.
cp "$a98" "$out/adobe_rgb.icc"
cp "$press" "$out/press_cmyk.icc"
head -c 300 "$a98" >"$out/cut.icc"
tags_end=$((132 + 12 * $(od -An -tu1 -j 131 -N 1 "$a98" | tr -d ' ')))
{
  head -c "$tags_end" "$a98"
  head -c $(($(stat -c %s "$a98") - tags_end)) /dev/zero
} >"$out/zeroed.icc"
# The CMYK quarters with the cut profile too.
cp "$out/quarters_cmyk.jpg" "$out/quarters_cmyk_cut.jpg"
exiftool -q -q -overwrite_original "-ICC_Profile<=$out/cut.icc" "$out/quarters_cmyk_cut.jpg"
cmp -s <(exiftool -q -q -b -ICC_Profile "$out/quarters_cmyk_cut.jpg") "$out/cut.icc" ||
  fail "quarters_cmyk_cut.jpg does not carry cut.icc"
for broken in cut:cut.icc zeroed:zeroed.icc cmyk_in_rgb:press_cmyk.icc; do
  cp "$out/plasma.jpg" "$out/profile_${broken%%:*}.jpg"
  exiftool -q -q -overwrite_original "-ICC_Profile<=$out/${broken#*:}" "$out/profile_${broken%%:*}.jpg"
  cmp -s <(exiftool -q -q -b -ICC_Profile "$out/profile_${broken%%:*}.jpg") "$out/${broken#*:}" ||
    fail "profile_${broken%%:*}.jpg does not carry ${broken#*:}"
done
