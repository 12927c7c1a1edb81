#!/usr/bin/env bash
# Makes the desktop icons, packaging/icons/zentorix-demo-SIZE.png. From 48
# pixels up they are the demo's own picture (docs/demo.png): the pedestal,
# arm and box cut out, stretched to the 4:3 screen's proportions (a pixel
# 480/350 as tall as wide), the lines thickened so that they survive the
# scaling down, on a transparent background, with a faint dark edge around
# the lines so that they show on a light one too. The 32- and 16-pixel icons
# (the taskbar's, the title bar's, small lists') are drawn for their sizes
# below: the picture scaled that far is a blur. Needs ImageMagick. Run it again after
# docs/demo.png changes:
#   packaging/make-icons.sh
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for size in 256 128 64 48; do
  # 1-pixel lines on the 304-pixel square are about 304/size pixels apart in
  # the icon; a disk of half that keeps each line about a pixel wide.
  radius=$(((304 + size - 1) / size / 2))
  convert docs/demo.png -crop 300x220+176+116 +repage -resize '100%x137.143%!' \
    -gravity center -background black -extent 304x304 \
    -morphology Dilate "Disk:$radius" -filter Box -resize "${size}x${size}" -depth 8 \
    "$work/lines.png"
  # How much of a pixel the lines cover is its opacity; the edge is that
  # grown by a pixel, at half strength, in black.
  convert "$work/lines.png" \( +clone -separate -evaluate-sequence max -level 0,60% \) \
    -compose copy_opacity -composite "$work/opaque.png"
  convert "$work/opaque.png" -alpha extract -morphology Dilate Square:1 -evaluate multiply 0.55 \
    "$work/edge.png"
  convert -size "${size}x${size}" xc:black "$work/edge.png" -compose copy_opacity -composite \
    "$work/opaque.png" -compose over -composite -strip "PNG32:packaging/icons/zentorix-demo-$size.png"
done

# 32 pixels: the pedestal, its column and the box as outlines, each link as
# two lines, green, and red a pixel to the left beneath, as the stereo pair
# shows them; without antialiasing, every line on whole pixels.
shapes="polygon 12.5,22.5 25.5,22.5 27.5,30.5 10.5,30.5 polygon 14.5,15.5 23.5,15.5 24.5,22.5 13.5,22.5
  polygon 2.5,21.5 8.5,21.5 8.5,28.5 2.5,28.5 line 17.5,15.5 21.5,2.5 line 20.5,15.5 24.5,3.5
  line 22.5,2.5 30.5,9.5 line 24.5,5.5 29.5,10.5"
convert -size 32x32 xc:none +antialias -fill none -strokewidth 1 \
  -stroke '#AA0000' -draw "translate -1,0 $shapes" -stroke '#00AA00' -draw "$shapes" \
  -strip "PNG32:packaging/icons/zentorix-demo-32.png"

# 16 pixels: the green image drawn here (the box, the pedestal and its
# column, the two links), the red one a pixel to its left where the green
# leaves room, as the stereo pair shows them.
green=(
  "...........gg..."
  "..........g..gg."
  "..........g....g"
  ".........g....g."
  ".........g......"
  "........g......."
  "........g......."
  ".......ggggg...."
  ".......g...g...."
  ".......g...g...."
  ".......g...g...."
  ".gggg.ggggggg..."
  ".g..g.g......g.."
  ".g..g.g......g.."
  ".gggg.g......g.."
  "......ggggggggg."
)
{
  echo '/* XPM */'
  echo 'static char *icon[] = {'
  echo '"16 16 4 1", ". c None", "g c #00AA00", "r c #AA0000", "k c #000000",'
  for row in "${green[@]}"; do
    line=""
    for ((x = 0; x < 16; x++)); do
      here=${row:x:1} right=${row:x+1:1}
      if [ "$here" = g ]; then
        line+=g
      elif [ "$right" = g ]; then
        line+=r
      else
        line+=.
      fi
    done
    echo "\"$line\","
  done
  echo '};'
} >"$work/icon16.xpm"
convert "$work/icon16.xpm" -strip "PNG32:packaging/icons/zentorix-demo-16.png"
