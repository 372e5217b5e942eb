#!/usr/bin/env bash
# Bilevel pictures as raw PBM files (ImageMagick), each also written as WBMP by
# ImageMagick (NAME.im.wbmp) and by netpbm's pbmtowbmp (NAME.netpbm.wbmp), for
# the WBMP driver's tests against real peers.
set -euo pipefail
out=$1
rm -rf "$out"
mkdir -p "$out"
cd "$out"
convert -size 37x5 pattern:checkerboard -monochrome PBM:checker-37x5.pbm
convert -size 300x2 gradient:white-black -monochrome PBM:gradient-300x2.pbm
convert -size 1x1 xc:white PBM:white-1x1.pbm
convert -size 8x8 xc:black PBM:black-8x8.pbm
convert -size 129x97 plasma:fractal -seed 4 -monochrome PBM:plasma-129x97.pbm
convert -size 1600x1200 pattern:hexagons -monochrome PBM:hexagons-1600x1200.pbm
for f in *.pbm; do
  name=${f%.pbm}
  convert "$f" "WBMP:$name.im.wbmp"
  pbmtowbmp "$f" >"$name.netpbm.wbmp"
done
ls *.pbm >manifest.txt
