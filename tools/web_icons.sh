#!/usr/bin/env bash
# The page's app icons, made from the demo's picture (docs/demo.png, the page
# on display after docs/demo.mouse's 40 frames): the middle 350x350 of it,
# where the scene stands, on black, at 192 and 512 pixels a side. The icons
# are kept in the tree (src/hosts/frontends/web), so that the page builds without
# ImageMagick; run this again when the picture changes.
# Usage: tools/web_icons.sh   (needs ImageMagick's convert)
set -euo pipefail
cd "$(dirname "$0")/.."
for size in 192 512; do
  convert docs/demo.png -gravity center -crop 350x350+0+0 +repage \
    -filter Lanczos -resize "${size}x${size}" -level 0%,70% -strip \
    "PNG24:src/hosts/frontends/web/icon-$size.png"
done
