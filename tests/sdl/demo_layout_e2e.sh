#!/usr/bin/env bash
# Where zentorix-demo's picture lands on a virtual X display, and at what size,
# with the window options. Each run ends with a key and a --screenshot, the
# page as the runner writes it, which the screen must show (scaled) in place.
#   wide   a 1280x720 desktop: --fullscreen letterboxes the 4:3 picture;
#          --square-pixels shows the page's pixels at 2x, nearest neighbour,
#          windowed and fullscreen
#   small  a 600x400 desktop: the window opens smaller, still 4:3, all on it
# With ZENTORIX_CAPTURE, wide also shows --view side-by-side with square
# pixels, fullscreen: the two eyes' images at 1x side by side, which must be
# the runner's --view side-by-side picture of the session recorded.
# Usage: demo_layout_e2e.sh ZENTORIX_DEMO wide|small [ZENTORIX_CAPTURE]
# Exits 77 (skip) when Xvfb, xdotool, xwd or ImageMagick are not installed.
set -u

demo=${1:?usage: demo_layout_e2e.sh ZENTORIX_DEMO wide|small}
mode=${2:?usage: demo_layout_e2e.sh ZENTORIX_DEMO wide|small}
capture=${3:-}
case "$mode" in
  wide) screen=1280x720 ;;
  small) screen=600x400 ;;
  *) echo "unknown mode $mode"; exit 2 ;;
esac
tools=(xwd convert compare)
work=$(mktemp -d "${TMPDIR:-/tmp}/zentorix-layout.XXXXXX")
# shellcheck source=tests/x_session.sh
source "$(dirname "$0")/../x_session.sh"

# run_demo NAME W H ARGS...: the demo with these options, its window W x H
# once it has settled (fullscreen comes after the window maps).
run_demo() {
  local name=$1 want_w=$2 want_h=$3
  shift 3
  open_demo "$name" "$@"
  for _ in $(seq 30); do
    window_geometry 2>/dev/null
    [[ $win_w == "$want_w" && $win_h == "$want_h" ]] && break
    sleep 0.1
  done
  [[ $win_w == "$want_w" && $win_h == "$want_h" ]] ||
    fail "$name: the window is ${win_w}x${win_h}, expected ${want_w}x${want_h}"
}

# end_demo NAME: the pointer still, the screen as NAME.screen.png, then a key;
# the demo must end with 0 and leave NAME.shot.png.
end_demo() {
  xdotool mousemove "$((win_x + win_w / 2))" "$((win_y + win_h / 2))"
  sleep 0.5
  # The window the same twice in a row below its top rows (where the page
  # number alternates): the frame after the move is shown, which a busy
  # machine may take a while to do; after 15 s the last one is kept.
  local diff below="${win_w}x$((win_h - 48))+${win_x}+$((win_y + 48))"
  local deadline=$((SECONDS + 15))
  while ((SECONDS < deadline)); do
    xwd -root -silent | convert xwd:- "$work/$1.screen.png" || fail "$1: no screenshot of the screen"
    convert "$work/$1.screen.png" -crop "$below" +repage "$work/$1.below.png"
    if [[ -f "$work/$1.last.png" ]]; then
      diff=$(compare -metric AE "$work/$1.below.png" "$work/$1.last.png" null: 2>&1)
      [[ "$diff" == 0 ]] && break
    fi
    mv "$work/$1.below.png" "$work/$1.last.png"
    sleep 0.3
  done
  xdotool key space
  await_exit "$1: a key" 5
  ((status == 0)) || fail "$1: exit status $status"
  [[ -s "$work/$1.shot.png" ]] || fail "$1: no --screenshot written"
}

# black NAME GEOMETRY: that part of the screen is all black.
black() {
  local max
  max=$(convert "$work/$1.screen.png" -crop "$2" +repage -format '%[max]' info:)
  [[ "$max" == 0 ]] || fail "$1: not black at $2 (brightest $max)"
}

# shows NAME GEOMETRY: that part of the screen, sampled down to 640x350
# (each page pixel's middle), is the screenshot's page below its top rows
# (the page number there alternates between the pages). Leaves the count of
# differing pixels in $diff; `exact` allows none.
shows() {
  convert "$work/$1.screen.png" -crop "$2" +repage -sample '640x350!' -crop 640x340+0+10 +repage \
    "$work/$1.sampled.png" || fail "$1: cannot sample $2"
  convert "$work/$1.shot.png" -crop 640x340+0+10 +repage "$work/$1.page.png"
  diff=$(compare -metric AE -fuzz 10% "$work/$1.sampled.png" "$work/$1.page.png" null: 2>&1)
  [[ "$diff" =~ ^[0-9]+$ ]] || fail "$1: comparing: $diff"
  if [[ "${3:-}" == exact ]]; then
    ((diff == 0)) || fail "$1: $diff page pixels differ from the screenshot at $2"
  else
    ((diff <= 50)) || fail "$1: $diff page pixels differ from the screenshot at $2"
  fi
}

# nearest NAME GEOMETRY FACTOR: every FACTOR x FACTOR block there is one colour.
nearest() {
  local blocks="$work/$1.blocks.png" scale=$((100 / $3))
  convert "$work/$1.screen.png" -crop "$2" +repage "$work/$1.crop.png"
  convert "$work/$1.crop.png" -sample "${scale}%" -sample "$(($3 * 100))%" "$blocks"
  diff=$(compare -metric AE "$work/$1.crop.png" "$blocks" null: 2>&1)
  ((diff == 0)) || fail "$1: $diff pixels break the ${3}x${3} blocks at $2"
}

if [[ $mode == wide ]]; then
  run_demo fullscreen 1280 720 --fullscreen --screenshot fullscreen.shot.png
  [[ $win_x == 0 && $win_y == 0 ]] || fail "fullscreen: the window is at $win_x,$win_y"
  end_demo fullscreen
  black fullscreen 160x720+0+0
  black fullscreen 160x720+1120+0
  shows fullscreen 960x720+160+0
  echo "fullscreen: 1280x720, the 4:3 picture 960x720 at 160,0 between black bars ($diff pixels off)"

  run_demo square 1280 700 --square-pixels --screenshot square.shot.png
  end_demo square
  nearest square "1280x700+$win_x+$win_y" 2
  shows square "1280x700+$win_x+$win_y" exact
  echo "square pixels: a 1280x700 window at $win_x,$win_y, the page at 2x, nearest"

  run_demo square_full 1280 720 --square-pixels --fullscreen --screenshot square_full.shot.png
  end_demo square_full
  black square_full 1280x10+0+0
  black square_full 1280x10+0+710
  nearest square_full 1280x700+0+10 2
  shows square_full 1280x700+0+10 exact
  echo "square pixels fullscreen: the page at 2x at 0,10, black above and below"

  if [[ -n $capture ]]; then
    run_demo views 1280 720 --view side-by-side --square-pixels --fullscreen \
      --record views.mouse --screenshot views.shot.png
    end_demo views
    "$capture" --input "$work/views.mouse" --view side-by-side --png "$work/views.png" \
      >/dev/null || fail "views: the runner could not replay the session"
    # Below the page number's rows, which alternate.
    convert "$work/views.screen.png" -crop 1280x340+0+195 +repage "$work/views.panes.png"
    convert "$work/views.png" -crop 1280x340+0+10 +repage "$work/views.replayed.png"
    diff=$(compare -metric AE "$work/views.panes.png" "$work/views.replayed.png" null: 2>&1)
    [[ "$diff" == 0 ]] || fail "views: $diff pixels differ from the runner's side-by-side picture"
    echo "side by side, square pixels, fullscreen: both eyes at 1x, the runner's picture"

    # Ctrl pressed and released alone: the next view (wiggle, in white), and
    # no key for the program, which goes on until a key ends it.
    run_demo tap 1280 720 --square-pixels --fullscreen --record tap.mouse
    # Once the window shows the anaglyph (and so has its keys), the tap.
    for _ in $(seq 50); do
      xwd -root -silent | convert xwd:- -format %c histogram:info:- | grep -qi '#AA0000' && break
      sleep 0.3
    done
    sleep 0.5
    xdotool key ctrl
    white=""
    for _ in $(seq 50); do
      xwd -root -silent | convert xwd:- -format %c histogram:info:- >"$work/tap.colours" ||
        fail "tap: no screenshot of the screen"
      grep -qi '#FFFFFF' "$work/tap.colours" && ! grep -qi '#AA0000' "$work/tap.colours" &&
        white=1 && break
      sleep 0.3
    done
    [[ -n $white ]] || fail "tap: Ctrl alone did not show the next view"
    xdotool key space
    await_exit "tap: a key" 5
    ((status == 0)) || fail "tap: exit status $status"
    grep -q '^end key [0-9]*$' "$work/tap.mouse" || fail "tap: the session did not end on the key"
    echo "Ctrl alone: the next view, wiggle, and the run goes on to the key"
  fi
else
  for size in "" 2000x1500; do
    name=small${size:+_size}
    run_demo "$name" 533 400 ${size:+--size "$size"} --screenshot "$name.shot.png"
    ((win_x >= 0 && win_y >= 0 && win_x + win_w <= kScreenW && win_y + win_h <= kScreenH)) ||
      fail "$name: the window at $win_x,$win_y is not all on the ${screen} screen"
    end_demo "$name"
    # Shrunk below one pixel a pixel, the lines blend: the picture is there, lit.
    lit=$(convert "$work/$name.screen.png" -crop "533x400+$win_x+$win_y" +repage -threshold 20% \
      -format '%[fx:int(mean*w*h)]' info:)
    ((lit >= 500)) || fail "$name: the window shows no picture ($lit lit pixels)"
    echo "${size:+--size $size on }a 600x400 desktop: a 533x400 window at $win_x,$win_y, $lit lit pixels"
  done
fi

passed=1
echo "PASS"
