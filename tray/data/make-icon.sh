#!/bin/sh
# Redraws the tray and desktop icon (MirevoQRNB.png, 64 x 64): a memory card with a download
# arrow on the program's blue. Needs ImageMagick; the PNG is committed, so the build does not.
set -eu
cd "$(dirname "$0")"
convert -size 64x64 xc:none \
  -fill '#1d4f91' -draw 'roundrectangle 2,2 61,61 12,12' \
  -fill '#2f74c8' -draw 'roundrectangle 4,4 59,40 10,10' \
  -fill white -draw 'polygon 20,12 38,12 46,20 46,52 20,52' \
  -fill '#1d4f91' -draw 'rectangle 24,15 26,22' -draw 'rectangle 29,15 31,22' -draw 'rectangle 34,15 36,22' \
  -fill '#27a844' -draw 'polygon 33,26 33,36 38,36 33,43 28,36 33,36' -draw 'rectangle 30,26 36,36' \
  -draw 'polygon 25,36 41,36 33,46' \
  -strip PNG32:MirevoQRNB.png
