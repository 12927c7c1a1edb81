#!/usr/bin/env bash
# Makes the desktop icons, packaging/icons/zentorix-demo-SIZE.png, from the
# demo's own picture (docs/demo.png): the pedestal, arm and box cut out,
# stretched to the 4:3 screen's proportions (a pixel 480/350 as tall as wide),
# set on a black square, the lines thickened so that they survive the
# scaling down. Needs ImageMagick. Run it again after docs/demo.png changes:
#   packaging/make-icons.sh
set -euo pipefail
cd "$(dirname "$0")/.."
for size in 256 128 64 48 32; do
  # 1-pixel lines on the 304-pixel square are about 304/size pixels apart in
  # the icon; a disk of half that keeps each line about a pixel wide.
  radius=$(((304 + size - 1) / size / 2))
  convert docs/demo.png -crop 300x220+176+116 +repage -resize '100%x137.143%!' \
    -gravity center -background black -extent 304x304 \
    -morphology Dilate "Disk:$radius" -filter Box -resize "${size}x${size}" \
    -strip "PNG24:packaging/icons/zentorix-demo-$size.png"
done
