#!/usr/bin/env bash
# zentorix-demo end to end on a virtual X display: the window, the picture,
# the pointer and buttons, the ways it ends, and the start with no display.
# Usage: demo_e2e.sh path/to/zentorix-demo
# Exits 77 (skip) when Xvfb, xdotool, xwd, xprop or ImageMagick are not
# installed.
# ZENTORIX_E2E_KEEP=1 keeps the screenshots even when all passes.
set -u

demo=${1:?usage: demo_e2e.sh path/to/zentorix-demo}
tools=(xwd xprop convert compare)
work=$(mktemp -d "${TMPDIR:-/tmp}/zentorix-e2e.XXXXXX")
# A display of our own on a free number, cleanup, fail, window_geometry,
# await_exit and cpu_ticks.
# shellcheck source=tests/x_session.sh
source "$(dirname "$0")/../x_session.sh"

# --- helpers ----------------------------------------------------------------
win_x=0 win_y=0 win_w=0 win_h=0

start_demo() {  # name [stdout-closed]
  if [[ "${2:-}" == stdout-closed ]]; then
    (cd "$work" && exec "$demo" >&- 2>"$work/$1.err" </dev/null) &
  else
    (cd "$work" && ZENTORIX_STATS=1 exec "$demo" >"$work/$1.out" 2>"$work/$1.err" </dev/null) &
  fi
  demo_pid=$!
  local id=""
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^${kTitle}\$" 2>/dev/null | head -n1)
    [[ -n "$id" ]] && break
    kill -0 "$demo_pid" 2>/dev/null || fail "$1: the demo ended before its window opened"
    sleep 0.1
  done
  [[ -n "$id" ]] || fail "$1: no window titled \"$kTitle\""
  window_id=$id
  window_geometry
}

# The window's content, and as NAME.scene.png without the top rows where the
# page number changes from frame to frame.
shot() {  # name
  xwd -root -silent | convert xwd:- -crop "${win_w}x${win_h}+${win_x}+${win_y}" +repage \
    "$work/$1.png" || fail "screenshot $1"
  convert "$work/$1.png" -crop "${win_w}x$((win_h - 24))+0+24" +repage "$work/$1.scene.png" ||
    fail "screenshot $1"
}

# Leaves in $diff how many pixels differ between two shots' scenes.
compare_shots() {  # a b
  diff=$(compare -metric AE "$work/$1.scene.png" "$work/$2.scene.png" null: 2>&1)
  [[ "$diff" =~ ^[0-9]+$ ]] || fail "comparing $1 and $2: $diff"
}

# Pixels by colour class, from the histogram: "red green bright".
colour_counts() {  # file [crop]
  local crop=()
  [[ -n "${2:-}" ]] && crop=(-crop "$2" +repage)
  convert "$work/$1.png" "${crop[@]}" -depth 8 -format %c histogram:info:- |
    sed -n 's/^ *\([0-9]*\): *(\([0-9.]*\), *\([0-9.]*\), *\([0-9.]*\).*/\1 \2 \3 \4/p' |
    awk '{ n = $1; r = $2; g = $3; b = $4
           if (r >= 100 && g < 80 && b < 80) red += n
           if (g >= 100 && r < 80 && b < 80) green += n
           if (g >= 160) bright += n }
         END { printf "%d %d %d\n", red, green, bright }'
}

# A busy machine may take a while to present the frame that follows an event:
# the tests wait for the picture instead of for a fixed time. Each wait gives
# up after 15 s and leaves its last shot for the check that follows.
#
# settled_shot NAME [OTHER]: shots until the scene is lit (the pedestal is
# always in view) and the same in two shots in a row, and with OTHER given,
# until it also differs from OTHER by more than 200 pixels.
settled_shot() {  # name [other]
  local red green deadline=$((SECONDS + 15))
  while ((SECONDS < deadline)); do
    shot "$1"
    read -r red green _ <<<"$(colour_counts "$1.scene")"
    if ((red + green >= 200)) && [[ -f "$work/$1.last.scene.png" ]]; then
      compare_shots "$1" "$1.last"
      if ((diff == 0)); then
        [[ -z "${2:-}" ]] && return 0
        compare_shots "$2" "$1"
        ((diff > 200)) && return 0
      fi
    fi
    cp "$work/$1.scene.png" "$work/$1.last.scene.png"
    sleep 0.3
  done
}

# changed_shot NAME OTHER: shots until the scene differs from OTHER's by more
# than 200 pixels (a picture that keeps moving).
changed_shot() {  # name other
  local deadline=$((SECONDS + 15))
  while ((SECONDS < deadline)); do
    shot "$1"
    compare_shots "$2" "$1"
    ((diff > 200)) && return 0
    sleep 0.23
  done
}

pointer() {  # x y, in window coordinates
  xdotool mousemove "$((win_x + $1))" "$((win_y + $2))"
  sleep 0.3
}

# --- run 1: window, picture, pointer, left button, modifiers, a key ---------
start_demo run1
expect_w=640 expect_h=480  # the largest multiple of 640x480 on a 1024x768 screen
[[ $win_w == "$expect_w" && $win_h == "$expect_h" ]] ||
  fail "window is ${win_w}x${win_h}, expected ${expect_w}x${expect_h}"
[[ $win_x == $(((kScreenW - win_w) / 2)) && $win_y == $(((kScreenH - win_h) / 2)) ]] ||
  fail "window at $win_x,$win_y is not centred"
echo "window ${win_w}x${win_h} at $win_x,$win_y"
# The window's own icon, for a window manager without the desktop entry.
icon=$(xprop -id "$window_id" _NET_WM_ICON | head -n1)
echo "icon: $icon"
[[ $icon == *"Icon (64 x 64)"* ]] || fail "the window has no 64x64 icon of its own"

pointer 320 240
settled_shot centre
read -r red green _ <<<"$(colour_counts centre)"
echo "centre: red $red, green $green pixels"
((red >= 100)) || fail "no red image in the picture (red $red)"
((green >= 100)) || fail "no green image in the picture (green $green)"
# The page number: one 8x8 character at the top left, 8 by 11 pixels here.
read -r _ _ glyph <<<"$(colour_counts centre 10x12+0+0)"
read -r _ _ beside <<<"$(colour_counts centre 10x12+10+0)"
echo "page number: $glyph lit pixels, $beside beside it"
((glyph >= 5)) || fail "no page number glyph at the top left ($glyph lit pixels)"
((beside < glyph)) || fail "the top left is no lone glyph ($beside lit pixels beside it)"

pointer 320 240
settled_shot centre2
compare_shots centre centre2
echo "pointer still: $diff pixels changed"
((diff == 0)) || fail "the picture changes with the pointer and buttons still ($diff pixels)"

pointer 80 400
settled_shot low_left centre
compare_shots centre low_left
moved=$diff
pointer 600 60
settled_shot high_right low_left
compare_shots low_left high_right
echo "pointer moved: $moved, then $diff pixels changed"
((moved > 200 && diff > 200)) || fail "the arm does not follow the pointer ($moved, $diff)"

# A drag that leaves the window keeps reporting, and above the window counts
# as its top edge. The right button only copies x to the third link, so the
# picture depends on the position alone.
pointer 320 240
xdotool mousedown 3
pointer 320 -40
pointer 100 -40
settled_shot dragged_out
pointer 100 0
settled_shot dragged_edge
xdotool mouseup 3
compare_shots dragged_out dragged_edge
echo "dragged above the window: $diff pixels differ from its top edge"
((diff == 0)) || fail "a drag outside the window does not keep reporting ($diff pixels)"

pointer 320 240
xdotool mousedown 1
sleep 0.3
shot turning1
changed_shot turning2 turning1
xdotool mouseup 1
compare_shots turning1 turning2
echo "left button held, pointer still: $diff pixels changed"
((diff > 200)) || fail "a held left button does not turn the pedestal ($diff pixels)"

ticks0=""
if ticks0=$(cpu_ticks "$demo_pid"); then
  sleep 10
  ticks1=$(cpu_ticks "$demo_pid")
  hz=$(getconf CLK_TCK)
  awk -v t=$((ticks1 - ticks0)) -v hz="$hz" \
    'BEGIN { printf "[ measured ] CPU use over 10 s: %.1f%% of one core (user+sys)\n", 100 * t / hz / 10 }'
fi

xdotool windowfocus --sync "$window_id" 2>/dev/null || true
xdotool key Shift_L Control_L Alt_L Super_L
sleep 0.5
kill -0 "$demo_pid" 2>/dev/null || fail "modifier keys alone ended the demo"
xdotool key space
await_exit "a key press" 3
((status == 0)) || fail "a key press ended it with exit code $status, expected 0"
grep -qx "$kTitle" "$work/run1.out" || fail "no banner \"$kTitle\" on stdout"
echo "a key press: exit 0"

# The way the picture went to the window (ZENTORIX_STATS=1 reports it).
way=$(sed -n 's/.* through \(.*\)$/\1/p' "$work/run1.err")
echo "run 1 presented through ${way:-an unknown way}"

# --- run 1b: through a renderer, as a GPU shows it ---------------------------
# Where the renderer draws in software the demo scales on the CPU instead;
# a renderer named in SDL_RENDER_DRIVER is kept, so this run takes the GPU way
# (on Mesa's software OpenGL here) and must show the same picture.
export SDL_RENDER_DRIVER=opengl
start_demo run1b
unset SDL_RENDER_DRIVER
pointer 320 240
settled_shot renderer
xdotool key space
await_exit "a key press (renderer)" 3
grep -q "through the renderer" "$work/run1b.err" || fail "SDL_RENDER_DRIVER=opengl: not presented through the renderer"
diff=$(compare -metric AE -fuzz 8% "$work/centre.scene.png" "$work/renderer.scene.png" null: 2>&1)
[[ "$diff" =~ ^[0-9]+$ ]] || fail "comparing centre and renderer: $diff"
echo "the renderer way: $diff pixels differ by more than 8% from the first run's picture"
((diff <= 20)) || fail "the renderer shows another picture ($diff pixels differ)"

# --- run 2: all three buttons held ------------------------------------------
start_demo run2
pointer 320 240
xdotool mousedown 1 mousedown 3 mousedown 2
await_exit "three buttons" 3
xdotool mouseup 1 mouseup 2 mouseup 3
((status == 0)) || fail "three buttons ended it with exit code $status, expected 0"
echo "three buttons held: exit 0"

# --- run 3: stdout closed, so the display connection could take its place ---
start_demo run3 stdout-closed
pointer 320 240
xdotool key space
await_exit "stdout closed" 3
((status == 0)) || fail "with stdout closed: exit code $status, expected 0"
echo "stdout closed: exit 0"

# --- run 4: no display reachable, stdin closed ------------------------------
(cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
  timeout 10 "$demo" >"$work/run4.out" 2>"$work/run4.err" <&-)
status=$?
grep -qF "Maustreiber nicht geladen!!!" "$work/run4.out" ||
  fail "no display: no \"Maustreiber nicht geladen!!!\" (exit code $status)"
((status == 1)) || fail "no display: exit code $status, expected 1"
echo "no display: the message and exit 1"

passed=1
echo "PASS"
