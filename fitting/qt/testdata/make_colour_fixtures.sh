#!/usr/bin/env bash
# Writes the pictures in colour spaces other than sRGB that the Qt fitter's
# test fits into OUTDIR, beside the other fixtures and at the same time as
# they are made, each with ImageMagick's conversion of it into sRGB (through
# Little CMS, perceptual with black-point compensation, then Lanczos within
# 1600 x 1200) as NAME.ref.png: photos as cameras, scanners, phones and print
# shops tag them, at a camera's size, the HEIF ones at the largest size the
# game shows (x265 takes seconds for every few megapixels). Display P3 and a
# grey of gamma 1.8 are made with Little CMS (MAKE_PROFILES); ProPhoto RGB and
# sRGB are colord's, the CMYK ones Ghostscript's. The HDR pictures' values
# are written by MAKE_HDR_VALUES.
#
# Needs: imagemagick, colord-data, libgs-common, heif-enc (libheif-examples),
# cwebp (webp), python3.
set -euo pipefail

if [[ $# -ne 3 ]]; then
  echo "usage: $0 OUTDIR MAKE_PROFILES MAKE_HDR_VALUES" >&2
  exit 2
fi
out=$1
make_profiles=$2
make_hdr_values=$3
colord=/usr/share/color/icc/colord
gs_icc=/usr/share/color/icc/ghostscript
for f in "$colord/sRGB.icc" "$colord/ProPhotoRGB.icc" "$gs_icc/ps_cmyk.icc"; do
  [[ -f $f ]] || { echo "$0: $f is missing (apt-get install colord-data libgs-common)" >&2; exit 1; }
done
for tool in convert identify heif-enc python3; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing" >&2; exit 1; }
done
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
work=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-colour.XXXXXX")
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
to_srgb=(-intent Perceptual -black-point-compensation -profile "$colord/sRGB.icc")
reference() {  # reference NAME [OPTION]...: ImageMagick's fitted copy of NAME
  convert "$out/$1" -auto-orient "${@:2}" -filter Lanczos -resize '1600x1200>' "$out/$1.ref.png"
}

convert -seed 4 -size 4032x3024 plasma: "$work/photo.ppm"
"$make_profiles" "$work"

# A print shop's CMYK JPEG with its own profile (PostScript's CMYK, not the
# press profile the fitter takes for one without).
convert "$work/photo.ppm" -profile "$colord/sRGB.icc" -intent Perceptual \
  -black-point-compensation -profile "$gs_icc/ps_cmyk.icc" -quality 95 "$out/cmyk_profile.jpg"
is cmyk_profile.jpg '%[colorspace] %w %h' 'CMYK 4032 3024'
reference cmyk_profile.jpg "${to_srgb[@]}"

# Prepress CMYK TIFFs: 16 bits an ink in tiles, with their own profile and
# standing on their side (orientation 6), smaller (its file is large); and 8
# bits in strips without one, read through the press profile.
convert "$work/photo.ppm" -resize 2400x1800 -profile "$colord/sRGB.icc" -intent Perceptual \
  -black-point-compensation -profile "$gs_icc/ps_cmyk.icc" -depth 16 -compress lzw \
  -define tiff:tile-geometry=256x256 -orient RightTop "$out/cmyk16_tiles.tif"
is cmyk16_tiles.tif '%[colorspace] %w %h %z %[orientation]' 'CMYK 2400 1800 16 RightTop'
reference cmyk16_tiles.tif "${to_srgb[@]}"
convert "$work/photo.ppm" -colorspace CMYK -depth 8 -compress zip "$out/cmyk.tif"
is cmyk.tif '%[colorspace] %w %h %z' 'CMYK 4032 3024 8'
reference cmyk.tif -profile "$gs_icc/default_cmyk.icc" "${to_srgb[@]}"

# A scanner's 16-bit TIFF in ProPhoto RGB.
convert "$work/photo.ppm" -depth 16 -profile "$colord/ProPhotoRGB.icc" -compress zip \
  "$out/prophoto16.tif"
is prophoto16.tif '%m %w %h %z %[profile:icc]' 'TIFF 4032 3024 16 ProPhoto RGB'
reference prophoto16.tif "${to_srgb[@]}"
# A grey JPEG with its own grey profile; a grey copy on sRGB's curve. (Given
# a grey profile, ImageMagick 6 leaves grey values as they are: the
# reference is the curve's own arithmetic, to linear light and into sRGB.)
convert "$work/photo.ppm" -colorspace Gray -profile "$work/grey-18.icc" -quality 95 \
  "$out/grey.jpg"
is grey.jpg '%[colorspace] %w %h' 'Gray 4032 3024'
reference grey.jpg +profile '*' -evaluate pow 1.8 -set colorspace LinearGray -colorspace Gray
# A grey PNG with transparency (clear at the top, opaque at the bottom) and
# the same grey profile: its copy keeps the transparency.
convert "$work/photo.ppm" -resize 2000x1500 -colorspace Gray \( -size 2000x1500 gradient:black-white \) \
  -alpha off -compose copy_opacity -composite -profile "$work/grey-18.icc" PNG:"$out/grey_alpha.png"
is grey_alpha.png '%[channels] %w %h' 'graya 2000 1500'
reference grey_alpha.png +profile '*' -channel RGB -evaluate pow 1.8 +channel \
  -set colorspace LinearGray -colorspace Gray
# A phone's HEIC in Display P3, told by its ICC profile, and one told by its
# coded colour (nclx: P3 primaries, sRGB's curve); both of the same values.
convert "$work/photo.ppm" -resize 1600x1200 -depth 8 PNG24:"$work/photo.png"
convert "$work/photo.png" -profile "$work/display-p3.icc" PNG24:"$work/p3.png"
heif-enc -q 90 -o "$out/display_p3.heic" "$work/p3.png" >/dev/null
heif-enc -q 90 -o "$work/plain.heic" "$work/photo.png" >/dev/null
# (heif-enc 1.15 writes no nclx box of its own: it is put in as a phone's is.)
python3 "$here/heif_rotate.py" "$work/plain.heic" "$out/display_p3_nclx.heic" nclx 12 13 6 1
convert "$work/p3.png" "${to_srgb[@]}" -filter Lanczos -resize '1600x1200>' \
  "$out/display_p3.heic.ref.png"
cp "$out/display_p3.heic.ref.png" "$out/display_p3_nclx.heic.ref.png"
# A PNG whose colour only its gAMA and cHRM chunks tell: ProPhoto's
# primaries and white and a gamma of 1.8, as the ProPhoto profile has them.
convert "$work/photo.ppm" -depth 8 PNG24:"$work/plain_values.png"
python3 "$here/png_colour_chunks.py" "$work/plain_values.png" "$out/gamma_chrm.png" 0.55556 \
  0.3457 0.3585 0.7347 0.2653 0.1596 0.8404 0.0366 0.0001
convert "$work/plain_values.png" -profile "$colord/ProPhotoRGB.icc" "${to_srgb[@]}" \
  -filter Lanczos -resize '1600x1200>' "$out/gamma_chrm.png.ref.png"
# A web picture in Adobe RGB, its profile in the WebP's ICCP chunk.
command -v cwebp >/dev/null || fail "cwebp is missing (apt-get install webp)"
convert "$work/photo.ppm" -resize 2000x1500 -depth 8 -profile /usr/share/color/icc/ghostscript/a98.icc \
  PNG24:"$work/a98.png"
cwebp -quiet -q 95 -metadata icc "$work/a98.png" -o "$out/adobe_rgb.webp"
is adobe_rgb.webp '%m %w %h %[profile:icc]' 'WEBP 2000 1500 Artifex Software A98 ICC Profile '
convert "$work/a98.png" "${to_srgb[@]}" -filter Lanczos -resize '1600x1200>' \
  "$out/adobe_rgb.webp.ref.png"

# HDR photos as phones and cameras write them: 10-bit HEICs over BT.2020's
# primaries whose values are PQ or HLG (written from an SDR picture by
# MAKE_HDR_VALUES, its white at 203 cd/m²), their colour told by coded colour
# (nclx) or by an ICC profile's cicp tag; and a 16-bit PNG told by its cICP
# chunk. Each one's reference is the SDR picture they were made from. PQ
# values whose coded colour tells no transfer are shown as the values they
# are (the reference: those values as sRGB's). And an SDR picture beside a
# second, HDR one (as an HDR rendition or a gain map lies beside the base
# picture): its copy is the SDR picture's.
convert "$work/photo.ppm" -resize 2000x1500 -depth 8 "$work/sdr.ppm"
convert "$work/sdr.ppm" PNG24:"$work/sdr.png"
convert "$work/sdr.ppm" -filter Lanczos -resize 1600x1200 PNG24:"$work/sdr.ref.png"
for transfer in pq:16 hlg:18; do
  name=${transfer%:*}
  "$make_hdr_values" "$name" "$work/sdr.ppm" "$work/$name.ppm"
  convert "$work/$name.ppm" -depth 16 PNG48:"$work/$name.png"
  heif-enc -b 10 -q 90 -o "$work/$name.heic" "$work/$name.png" >/dev/null
  python3 "$here/heif_rotate.py" "$work/$name.heic" "$out/hdr_$name.heic" nclx 9 "${transfer#*:}" 6 1
  cp "$work/sdr.ref.png" "$out/hdr_$name.heic.ref.png"
done
convert "$work/pq.ppm" -depth 16 -profile "$work/bt2100-pq.icc" PNG48:"$work/pq_icc.png"
heif-enc -b 10 -q 90 -o "$out/hdr_pq_icc.heic" "$work/pq_icc.png" >/dev/null
cp "$work/sdr.ref.png" "$out/hdr_pq_icc.heic.ref.png"
python3 "$here/png_colour_chunks.py" "$work/pq.png" "$out/hdr_pq.png" cicp 9 16 0 1
cp "$work/sdr.ref.png" "$out/hdr_pq.png.ref.png"
python3 "$here/heif_rotate.py" "$work/pq.heic" "$out/hdr_unsaid.heic" nclx 9 2 6 1
convert "$work/pq.png" -depth 8 -filter Lanczos -resize 1600x1200 PNG24:"$out/hdr_unsaid.heic.ref.png"
convert "$work/pq.png" -resize 50% -depth 16 PNG48:"$work/pq_half.png"
heif-enc -b 10 -q 90 -o "$work/beside.heic" "$work/sdr.png" "$work/pq_half.png" >/dev/null
ids=$(heif-info "$work/beside.heic" | sed -n 's/^image: .*(id=\([0-9]*\)).*/\1/p')
primary=$(heif-info "$work/beside.heic" | sed -n 's/^image: .*(id=\([0-9]*\)), primary.*/\1/p')
other=$(echo "$ids" | grep -vx "$primary" | head -n 1)
[[ -n $primary && -n $other ]] || fail "beside.heic does not hold two pictures"
python3 "$here/heif_rotate.py" "$work/beside.heic" "$work/beside_sdr.heic" nclx 1 13 6 1
python3 "$here/heif_rotate.py" "$work/beside_sdr.heic" "$out/sdr_beside_hdr.heic" nclx 9 16 6 1 "$other"
cp "$work/sdr.ref.png" "$out/sdr_beside_hdr.heic.ref.png"
