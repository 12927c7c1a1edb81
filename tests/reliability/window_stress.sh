#!/usr/bin/env bash
# zentorix-demo's window under stress on a virtual X display: resized over and
# over (to a sliver and to beyond the screen), hidden and shown again, the
# pointer thrown to the screen's far corners, single buttons pressed and
# released rapidly. Throughout, the demo must live; afterwards its frames must
# still come (a held left button turns the picture), its CPU use is printed,
# and a key press ends it with exit 0. Only the main thread's CPU use is
# bounded (below half a core): on a virtual display the picture is scaled by
# Mesa's software renderer, whose threads cost what a GPU would do for free.
# Usage: window_stress.sh ZENTORIX_DEMO [SECONDS]
# SECONDS (or ZENTORIX_STRESS_SECONDS; default 8) is how long the stress lasts.
# Exits 77 (skip) when Xvfb, xdotool, xwd or ImageMagick are not installed.
set -u

demo=${1:?usage: window_stress.sh ZENTORIX_DEMO [SECONDS]}
seconds=${2:-${ZENTORIX_STRESS_SECONDS:-8}}
tools=(xwd convert compare)
work=$(mktemp -d "${TMPDIR:-/tmp}/zentorix-stress.XXXXXX")
# shellcheck source=tests/x_session.sh
source "$(dirname "$0")/../x_session.sh"

alive() {
  kill -0 "$demo_pid" 2>/dev/null || fail "the demo ended during the stress ($1)"
}

# The window's content without its top rows, where the page number changes.
shot() {  # name
  window_geometry
  xwd -root -silent | convert xwd:- -crop "${win_w}x$((win_h - 24))+${win_x}+$((win_y + 24))" \
    +repage "$work/$1.png" || fail "screenshot $1"
}

pixels_changed() {  # a b
  local diff
  diff=$(compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1)
  [[ "$diff" =~ ^[0-9]+$ ]] || fail "comparing $1 and $2: $diff"
  echo "$diff"
}

start_demo stress
window_geometry
home_x=$win_x home_y=$win_y home_w=$win_w home_h=$win_h
hz=$(getconf CLK_TCK)
ticks_start=$(cpu_ticks "$demo_pid")
main_start=$(cpu_ticks "$demo_pid" main)
start_ns=$(date +%s%N)

sizes=("1 1" "2000 1500" "100 700" "900 60" "641 481" "320 240" "1280 960" "33 17")
rounds=0
while (($(date +%s%N) - start_ns < seconds * 1000000000)); do
  for size in "${sizes[@]}"; do
    # shellcheck disable=SC2086
    xdotool windowsize "$window_id" $size 2>/dev/null
  done
  alive "resizing"
  xdotool windowminimize "$window_id" 2>/dev/null  # only with a window manager
  xdotool windowunmap "$window_id" 2>/dev/null
  sleep 0.05
  alive "hidden"
  xdotool windowmap "$window_id" 2>/dev/null
  alive "shown again"
  for corner in "0 0" "$((kScreenW - 1)) $((kScreenH - 1))" "0 $((kScreenH - 1))" \
    "$((kScreenW - 1)) 0"; do
    # shellcheck disable=SC2086
    xdotool mousemove $corner
    # One button at a time: all three held at once would end the demo.
    for button in 1 3 2 1 1 3; do xdotool mousedown "$button" mouseup "$button"; done
  done
  xdotool mousemove "$((home_x + home_w / 2))" "$((home_y + home_h / 2))"
  for button in 1 2 3; do xdotool mousedown "$button" sleep 0.01 mouseup "$button"; done
  alive "buttons"
  rounds=$((rounds + 1))
done
ticks_stress=$(cpu_ticks "$demo_pid") || fail "the demo ended during the stress"
main_stress=$(cpu_ticks "$demo_pid" main)
stress_ns=$(($(date +%s%N) - start_ns))
echo "stress: $rounds rounds in $((stress_ns / 1000000)) ms"

# Back to its size; the frames still come.
xdotool windowmap "$window_id" 2>/dev/null
xdotool windowsize --sync "$window_id" "$home_w" "$home_h" 2>/dev/null ||
  xdotool windowsize "$window_id" "$home_w" "$home_h"
sleep 0.5
window_geometry
xdotool mousemove "$((win_x + win_w / 2))" "$((win_y + win_h / 2))"
xdotool mousedown 1
sleep 0.3
shot turning1
# Frames may be slow to come on a busy machine: shots for up to 15 s.
deadline=$((SECONDS + 15))
while ((SECONDS < deadline)); do
  sleep 0.23
  shot turning2
  changed=$(pixels_changed turning1 turning2)
  ((changed > 200)) && break
done
xdotool mouseup 1
echo "after the stress, left button held: $changed pixels changed"
((changed > 200)) || fail "no new frames after the stress ($changed pixels changed)"

# Idle afterwards, for comparison.
ticks_idle0=$(cpu_ticks "$demo_pid") || fail "the demo ended"
main_idle0=$(cpu_ticks "$demo_pid" main)
sleep 2
ticks_idle1=$(cpu_ticks "$demo_pid") || fail "the demo ended"
main_idle1=$(cpu_ticks "$demo_pid" main)
percent() {  # ticks nanoseconds
  awk -v t="$1" -v hz="$hz" -v ns="$2" 'BEGIN { printf "%.1f", 100 * t / hz / (ns / 1e9) }'
}
stress_cpu=$(percent $((ticks_stress - ticks_start)) "$stress_ns")
stress_main=$(percent $((main_stress - main_start)) "$stress_ns")
idle_cpu=$(percent $((ticks_idle1 - ticks_idle0)) 2000000000)
idle_main=$(percent $((main_idle1 - main_idle0)) 2000000000)
echo "[ measured ] CPU use in % of one core, whole process (main thread):" \
  "$stress_cpu ($stress_main) under stress, $idle_cpu ($idle_main) idle after it"
awk -v c="$stress_main" 'BEGIN { exit !(c < 50) }' ||
  fail "the main thread used $stress_main% of a core under stress"

xdotool windowfocus --sync "$window_id" 2>/dev/null || true
xdotool key space
await_exit "a key press" 3
((status == 0)) || fail "a key press ended it with exit code $status, expected 0"
echo "a key press: exit 0"

passed=1
echo "PASS"
