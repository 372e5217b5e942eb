#!/usr/bin/env bash
# Writes one real file per variant of the five formats into OUTDIR, using
# ImageMagick 6, netpbm and exiftool, and OUTDIR/manifest.txt with the size
# ImageMagick reads back from each ("name width height"). The layer's test
# compares its own reading with that manifest. Each variant is checked to be
# what its name says (header length, chunk order, coding process), so a tool
# that changed its defaults fails here instead of quietly testing less.
#
# Needs: imagemagick, netpbm, libimage-exiftool-perl.
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: $0 OUTDIR" >&2
  exit 2
fi
out=$1
for tool in convert identify exiftool pbmmake pgmmake ppmmake ppmtobmp; do
  if ! command -v "$tool" >/dev/null; then
    echo "$0: $tool is missing (apt-get install imagemagick netpbm libimage-exiftool-perl)" >&2
    exit 1
  fi
done

mkdir -p "$out"
work=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-magick.XXXXXX")
trap 'rm -rf "$work"' EXIT
rm -f "$out/manifest.txt"
names=()

fail() {
  echo "$0: $*" >&2
  exit 1
}

# A fixed seed keeps the plasma pictures, and so the file layouts, the same
# from run to run.
picture() { convert -seed 4 -size "$1" plasma: "${@:2}"; }
made() { names+=("$1"); }

le32_at() { od -An -tu4 -j "$2" -N4 --endian=little "$1" | tr -d ' '; }

# --- BMP ---------------------------------------------------------------------
bmp_header_is() {
  local size
  size=$(le32_at "$out/$1" 14)
  [[ $size == "$2" ]] || fail "$1 has a $size-byte info header, not $2"
}
picture 640x480 BMP2:"$out/bmp2_core.bmp"
made bmp2_core.bmp
bmp_header_is bmp2_core.bmp 12
picture 640x480 BMP3:"$out/bmp3_info.bmp"
made bmp3_info.bmp
bmp_header_is bmp3_info.bmp 40
picture 641x479 BMP:"$out/bmp4_v5.bmp"
made bmp4_v5.bmp
bmp_header_is bmp4_v5.bmp 124
picture 320x200 -colors 16 -type Palette BMP3:"$out/bmp3_palette.bmp"
made bmp3_palette.bmp
bmp_header_is bmp3_palette.bmp 40
# Neither ImageMagick 6 nor netpbm writes rows top-down, so this one is the
# 40-byte file above with its height negated; ImageMagick reads it back as the
# same size (the rows merely come out upside down).
cp "$out/bmp3_info.bmp" "$out/bmp3_topdown.bmp"
printf '\x20\xfe\xff\xff' | dd of="$out/bmp3_topdown.bmp" bs=1 seek=22 conv=notrunc status=none # -480
[[ $(od -An -td4 -j 22 -N4 --endian=little "$out/bmp3_topdown.bmp" | tr -d ' ') == -480 ]] ||
  fail "bmp3_topdown.bmp: height not negated"
made bmp3_topdown.bmp
picture 123x45 ppm:- | ppmtobmp -os2 2>/dev/null >"$out/netpbm_os2.bmp"
made netpbm_os2.bmp
bmp_header_is netpbm_os2.bmp 12
picture 123x45 ppm:- | ppmtobmp -windows 2>/dev/null >"$out/netpbm_windows.bmp"
made netpbm_windows.bmp
bmp_header_is netpbm_windows.bmp 40

# --- GIF ---------------------------------------------------------------------
gif_version_is() {
  [[ $(head -c 6 "$out/$1") == "$2" ]] || fail "$1 does not start with $2"
}
picture 320x200 GIF87:"$out/gif87a.gif"
made gif87a.gif
gif_version_is gif87a.gif GIF87a
picture 320x200 -transparent black GIF:"$out/gif89a.gif"
made gif89a.gif
gif_version_is gif89a.gif GIF89a
convert -delay 20 -size 97x61 xc:red xc:blue "$out/gif89a_animated.gif"
made gif89a_animated.gif
gif_version_is gif89a_animated.gif GIF89a

# --- JPEG --------------------------------------------------------------------
process_is() {
  local got
  got=$(exiftool -s3 -EncodingProcess "$out/$1")
  [[ $got == "$2"* ]] || fail "$1 is coded as '$got', not '$2'"
}
picture 640x480 -quality 85 "$out/jpeg_baseline.jpg"
made jpeg_baseline.jpg
process_is jpeg_baseline.jpg "Baseline DCT"
picture 640x480 -interlace Plane "$out/jpeg_progressive.jpg"
made jpeg_progressive.jpg
process_is jpeg_progressive.jpg "Progressive DCT"
picture 320x240 -colorspace CMYK "$out/jpeg_cmyk.jpg"
made jpeg_cmyk.jpg
[[ $(exiftool -s3 -ColorComponents "$out/jpeg_cmyk.jpg") == 4 ]] || fail "jpeg_cmyk.jpg is not CMYK"
picture 320x240 -colorspace Gray "$out/jpeg_gray.jpg"
made jpeg_gray.jpg
[[ $(exiftool -s3 -ColorComponents "$out/jpeg_gray.jpg") == 1 ]] || fail "jpeg_gray.jpg is not grey"
# Exif with a thumbnail and a long comment: an APP1 segment of about 30 KB
# between APP0 and the frame header, as a camera writes it.
picture 160x120 -quality 95 "$work/thumb.jpg"
picture 1024x768 "$out/jpeg_exif_thumbnail.jpg"
head -c 12000 /dev/zero | tr '\0' 'x' >"$work/comment.txt"
exiftool -q -q -overwrite_original "-ThumbnailImage<=$work/thumb.jpg" "-UserComment<=$work/comment.txt" \
  -Make=Vantrel -Model=Fixture "$out/jpeg_exif_thumbnail.jpg"
app1=$(exiftool -v1 "$out/jpeg_exif_thumbnail.jpg" | sed -n 's/^JPEG APP1 (\([0-9]*\) bytes):$/\1/p' | head -1)
[[ -n $app1 && $app1 -ge 28000 && $app1 -le 40000 ]] ||
  fail "jpeg_exif_thumbnail.jpg: APP1 is '${app1}' bytes, not about 30 KB"
exiftool -v1 "$out/jpeg_exif_thumbnail.jpg" | grep -E '^JPEG (APP1|SOF[0-9]+) ' | head -2 |
  tail -1 | grep -q '^JPEG SOF' || fail "jpeg_exif_thumbnail.jpg: APP1 does not precede the frame"
made jpeg_exif_thumbnail.jpg

# --- PNG ---------------------------------------------------------------------
png_field_is() {
  local got
  got=$(exiftool -s3 "-$2" "$out/$1")
  [[ $got == "$3" ]] || fail "$1: $2 is '$got', not '$3'"
}
picture 640x480 -depth 8 PNG24:"$out/png_rgb8.png"
made png_rgb8.png
png_field_is png_rgb8.png BitDepth 8
picture 640x480 -depth 8 -interlace PNG PNG24:"$out/png_interlaced.png"
made png_interlaced.png
png_field_is png_interlaced.png Interlace "Adam7 Interlace"
picture 640x480 -depth 16 PNG48:"$out/png_rgb16.png"
made png_rgb16.png
png_field_is png_rgb16.png BitDepth 16
picture 640x480 -colors 200 PNG8:"$out/png_palette.png"
made png_palette.png
png_field_is png_palette.png ColorType Palette
picture 320x200 -colorspace Gray -depth 8 PNG:"$out/png_gray.png"
made png_gray.png
png_field_is png_gray.png ColorType Grayscale
picture 320x200 -alpha set -channel A -evaluate set 60% +channel PNG32:"$out/png_rgba.png"
made png_rgba.png
png_field_is png_rgba.png ColorType "RGB with Alpha"
# ImageMagick puts a comment after IDAT, and compressed; exiftool adds it as
# plain tEXt before IDAT, which is where the reader has to skip it.
picture 200x150 -depth 8 PNG24:"$out/png_large_text.png"
head -c 100000 /dev/zero | tr '\0' 't' >"$work/text.txt"
exiftool -q -q -overwrite_original "-PNG:Comment<=$work/text.txt" "$out/png_large_text.png"
exiftool -v1 "$out/png_large_text.png" | sed -n 's/^PNG \([A-Za-z]*\) .*(\([0-9]*\) bytes.*$/\1 \2/p' |
  awk '$1 == "IDAT" { exit } $1 == "tEXt" && $2 >= 100000 { found = 1 } END { exit !found }' ||
  fail "png_large_text.png: no 100 KB tEXt chunk before IDAT"
made png_large_text.png

# --- Netpbm ------------------------------------------------------------------
magic_is() {
  [[ $(head -c 2 "$out/$1") == "$2" ]] || fail "$1 does not start with $2"
}
pbmmake -gray 33 17 >"$out/pbm_netpbm.pbm"
made pbm_netpbm.pbm
magic_is pbm_netpbm.pbm P4
picture 65x48 PBM:"$out/pbm_magick.pbm"
made pbm_magick.pbm
magic_is pbm_magick.pbm P4
pgmmake 0.5 320 200 >"$out/pgm_netpbm.pgm"
made pgm_netpbm.pgm
magic_is pgm_netpbm.pgm P5
picture 320x200 -colorspace Gray PGM:"$out/pgm_magick_16bit.pgm"
made pgm_magick_16bit.pgm
magic_is pgm_magick_16bit.pgm P5
ppmmake red 320 200 >"$out/ppm_netpbm.ppm"
made ppm_netpbm.ppm
magic_is ppm_netpbm.ppm P6
# ImageMagick writes an image comment as "#" lines right after the magic.
picture 320x200 -depth 8 -set comment $'made for the tests\nsecond line' PPM:"$out/ppm_comments.ppm"
made ppm_comments.ppm
magic_is ppm_comments.ppm P6
[[ $(head -c 4 "$out/ppm_comments.ppm" | tail -c 1) == "#" ]] || fail "ppm_comments.ppm: no comment"

# --- sizes at the edges --------------------------------------------------------
for ext in bmp gif jpg png ppm pbm pgm; do
  convert -size 1x1 xc:red "$out/size_1x1.$ext"
  made "size_1x1.$ext"
done
convert -size 1600x1200 xc:red "$out/size_1600x1200.jpg"
made size_1600x1200.jpg
convert -size 1600x1200 xc:red "$out/size_1600x1200.png"
made size_1600x1200.png
convert -size 1600x1200 xc:red BMP3:"$out/size_1600x1200.bmp"
made size_1600x1200.bmp
convert -size 1601x1200 xc:red "$out/size_1601x1200.png"
made size_1601x1200.png
convert -size 1600x1201 xc:red "$out/size_1600x1201.gif"
made size_1600x1201.gif
convert -size 4000x3000 xc:red "$out/size_4000x3000.jpg"
made size_4000x3000.jpg
convert -size 4000x3000 xc:red "$out/size_4000x3000.png"
made size_4000x3000.png
pbmmake -black 4000 3000 >"$out/size_4000x3000.pbm"
made size_4000x3000.pbm

# --- the manifest ------------------------------------------------------------
{
  for name in "${names[@]}"; do
    size=$(identify -ping -format '%w %h' "$out/${name}[0]")
    echo "$name $size"
  done
} >"$work/manifest.txt"
mv "$work/manifest.txt" "$out/manifest.txt"
echo "$0: ${#names[@]} files in $out"
