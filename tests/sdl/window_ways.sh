#!/usr/bin/env bash
# How zentorix-demo shows its picture where the X server or the user make it
# hard: on 16- and 30-bit visuals the picture is drawn on the CPU (never by a
# software OpenGL) in the visual's own colours; an SDL_RENDER_DRIVER that SDL
# does not know gets one line and the default way; and with ZENTORIX_STATS=1
# a window that cannot open (an 8-bit visual) says so, with no frame counts.
# Usage: window_ways.sh ZENTORIX_DEMO
# Exits 77 (skip) when Xvfb, xdotool, xwd or ImageMagick's convert are missing.
set -u

demo=${1:?usage: window_ways.sh ZENTORIX_DEMO}
tools=(xwd convert)
work=$(mktemp -d "${TMPDIR:-/tmp}/zentorix-window-ways.XXXXXX")
# shellcheck source=tests/x_session.sh
source "$(dirname "$0")/../x_session.sh"

# A server of another depth in place of the session's.
restart_x() {  # depth
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  start_x "$1"
}

# The window shows red and green: some pixel mostly red, some mostly green.
# The first frames may be slow to come on a busy machine: shots for up to
# 15 s.
expect_red_and_green() {  # name
  local deadline=$((SECONDS + 15))
  window_geometry
  while ((SECONDS < deadline)); do
    xwd -root -silent | convert xwd:- -crop "${win_w}x${win_h}+${win_x}+${win_y}" +repage \
      -depth 8 -format %c histogram:info:- >"$work/$1.colours" || fail "$1: no screenshot"
    awk -F'[(,)]' '
      { r = $2 + 0; g = $3 + 0; b = $4 + 0 }
      r > 120 && g < 60 && b < 60 { red = 1 }
      g > 120 && r < 60 && b < 60 { green = 1 }
      END { exit !(red && green) }' "$work/$1.colours" && return 0
    sleep 0.3
  done
  fail "$1: no red and green in the window"
}

stop_demo() {  # name
  kill -TERM "$demo_pid"
  await_exit "$1" 3
}

for depth in 16 30; do
  restart_x "$depth"
  start_demo "depth$depth" env ZENTORIX_STATS=1
  xdotool mousemove "$((kScreenW / 2))" "$((kScreenH / 2))"
  sleep 0.5
  expect_red_and_green "depth$depth"
  stop_demo "depth$depth"
  way=$(sed -n 's/.* through \(.*\)$/\1/p' "$work/depth$depth.err")
  [[ -n "$way" && "$way" != "the renderer"* ]] ||
    fail "depth $depth: presented through [${way:-nothing}], not drawn on the CPU"
  echo "depth $depth: through $way"
done

restart_x 24
start_demo typo env ZENTORIX_STATS=1 SDL_RENDER_DRIVER=opengI
stop_demo typo
[[ $(grep -c 'SDL_RENDER_DRIVER=opengI' "$work/typo.err") == 1 ]] ||
  fail "SDL_RENDER_DRIVER=opengI: not told in one line"
grep -q ' through the renderer' "$work/typo.err" &&
  fail "SDL_RENDER_DRIVER=opengI: a renderer was kept, not the default way"
echo "SDL_RENDER_DRIVER=opengI: $(grep 'SDL_RENDER_DRIVER' "$work/typo.err")"

restart_x 8
(ZENTORIX_STATS=1 "$demo" >"$work/nowindow.out" 2>"$work/nowindow.err" </dev/null)
status=$?
((status == 1)) || fail "8-bit visual: exit $status, expected 1 (the window cannot open)"
grep -q 'retraces in' "$work/nowindow.err" && fail "8-bit visual: frame counts for no window"
grep -q 'no window opened' "$work/nowindow.err" || fail "8-bit visual: the statistics say nothing"
echo "8-bit visual: $(tail -n 1 "$work/nowindow.err")"

passed=1
echo "PASS"
