#!/usr/bin/env bash
# What the programs cost on this machine, measured from outside.
#   zentorix-demo on a virtual X display for 20 s, the pointer circling and the
#   left button held (the scene turns every frame): its CPU use, the X server's
#   (and, measured first for half as long, the X server's with the pointer
#   moving and no demo, which is not the demo's doing), the frames it presented
#   a second and its peak RSS.
#   zentorix-capture: the time from start to the first frame (a whole run of
#   one frame, start-up and exit included) and the peak RSS of 10,000 frames.
# Usage: tools/perf_demo.sh [BUILD_DIR]   (default: build)
# Needs Xvfb and xdotool for the demo part; GNU time (/usr/bin/time) for RSS.
# SECONDS_TO_RUN=N changes the 20 s; SCREEN=WxH the virtual screen (1024x768;
# the window is the largest multiple of 640x480 that fits); POINTER=still
# keeps the pointer still and no button held (the scene stands; only the page
# number changes from frame to frame); DEPTH=16 or 30 the X server's depth (24);
# DEMO_ARGS="--view side-by-side" (say) gives the demo those options.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:-build}
demo="$build_dir/src/hosts/frontends/sdl/zentorix-demo"
capture="$build_dir/src/hosts/frontends/headless/zentorix-capture"
seconds=${SECONDS_TO_RUN:-20}
still=0
[[ "${POINTER:-}" == still ]] && still=1
screen=${SCREEN:-1024x768}
hz=$(getconf CLK_TCK)

for tool in Xvfb xdotool /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "perf_demo: $tool is not installed" >&2; exit 1; }
done
for program in "$demo" "$capture"; do
  [[ -x "$program" ]] || { echo "perf_demo: no $program (build first)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zentorix-perf.XXXXXX")
xvfb_pid="" demo_pid="" mover_pid=""
cleanup() {
  for pid in $mover_pid $demo_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

ticks() {  # pid: user and system time in clock ticks
  local rest
  rest=$(cat "/proc/$1/stat") || return 1
  rest=${rest##*) }
  # shellcheck disable=SC2086
  set -- $rest
  echo "${12} ${13}"
}
now() { date +%s.%N; }
hwm_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }

echo "machine: $(nproc) cores, $(uname -m), $(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)"

# --- zentorix-demo on Xvfb ---------------------------------------------------
Xvfb -displayfd 3 -screen 0 "${screen}x${DEPTH:-24}" -nolisten tcp -noreset 3>"$work/display" \
  2>"$work/xvfb.err" &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || { echo "perf_demo: Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(cat "$work/display")"
export DISPLAY
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

# The pointer circles the given centre, 50 moves a second, for the given
# seconds; one xdotool process does it all.
circle() {  # cx cy r seconds
  awk -v n=$(($4 * 50)) -v cx="$1" -v cy="$2" -v r="$3" 'BEGIN {
    for (i = 0; i < n; ++i) {
      a = i * 0.02 * 3.14159265 / 2
      printf "mousemove %d %d sleep 0.02 ", cx + r * cos(a), cy + r * sin(a)
    }
  }'
}

# What the X server spends on the moving pointer alone, with no window: the
# part of its CPU that is not the demo's.
baseline_s=$(( (seconds + 1) / 2 ))
if ((still)); then
  sleep 1000 &
else
  xdotool mousedown 1
  # shellcheck disable=SC2046
  xdotool $(circle $((${screen%x*} / 2)) $((${screen#*x} / 2)) $((${screen#*x} / 5)) $((baseline_s + 2))) &
fi
mover_pid=$!
sleep 1
read -r bu0 bs0 <<<"$(ticks "$xvfb_pid")"
b0=$(now)
sleep "$baseline_s"
read -r bu1 bs1 <<<"$(ticks "$xvfb_pid")"
b1=$(now)
kill "$mover_pid" 2>/dev/null || true
wait "$mover_pid" 2>/dev/null || true
mover_pid=""
((still)) || xdotool mouseup 1

read -ra demo_args <<<"${DEMO_ARGS:-}"
ZENTORIX_STATS=1 "$demo" "${demo_args[@]}" >"$work/demo.out" 2>"$work/demo.err" </dev/null &
demo_pid=$!
window=""
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name '^Erste Zentorix-Demo$' 2>/dev/null | head -n1) || true
  [[ -n "$window" ]] && break
  sleep 0.1
done
[[ -n "$window" ]] || { echo "perf_demo: the demo's window did not appear" >&2; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"
cx=$((X + WIDTH / 2)) cy=$((Y + HEIGHT / 2)) r=$((HEIGHT / 3))

xdotool mousemove "$cx" "$cy"
if ((still)); then
  sleep 1000 &
else
  xdotool mousedown 1
  # shellcheck disable=SC2046
  xdotool $(circle "$cx" "$cy" "$r" $((seconds + 5))) &
fi
mover_pid=$!
sleep 1  # past the start-up

read -r du0 ds0 <<<"$(ticks "$demo_pid")"
read -r xu0 xs0 <<<"$(ticks "$xvfb_pid")"
t0=$(now)
sleep "$seconds"
read -r du1 ds1 <<<"$(ticks "$demo_pid")"
read -r xu1 xs1 <<<"$(ticks "$xvfb_pid")"
t1=$(now)
demo_hwm=$(hwm_kb "$demo_pid")

kill "$mover_pid" 2>/dev/null || true
wait "$mover_pid" 2>/dev/null || true
mover_pid=""
((still)) || xdotool mouseup 1
kill -TERM "$demo_pid"
wait "$demo_pid" 2>/dev/null || true
demo_pid=""

stats=$(grep -m1 'frames presented' "$work/demo.err" || true)
# "N frames presented, M retraces in S s"
read -r presented retraces run_s < <(echo "$stats" |
  sed -n 's/.* \([0-9]*\) frames presented, \([0-9]*\) retraces in \([0-9.]*\) s.*/\1 \2 \3/p') || true
awk -v du=$((du1 - du0)) -v ds=$((ds1 - ds0)) -v xu=$((xu1 - xu0)) -v xs=$((xs1 - xs0)) \
  -v bx=$((bu1 - bu0 + bs1 - bs0)) -v b0="$b0" -v b1="$b1" \
  -v hz="$hz" -v t0="$t0" -v t1="$t1" -v hwm="$demo_hwm" -v stats="$stats" -v still="$still" \
  -v presented="${presented:-}" -v retraces="${retraces:-}" -v run_s="${run_s:-}" 'BEGIN {
  wall = t1 - t0
  d = (du + ds) / hz; x = (xu + xs) / hz
  printf "zentorix-demo, %.1f s on Xvfb, %s:\n", wall, \
    still ? "pointer still, no button held" : "pointer moving, left button held"
  printf "  demo CPU      %6.2f %% of one core (user %.2f s + sys %.2f s over %.2f s)\n", \
    100 * d / wall, du / hz, ds / hz, wall
  printf "  Xvfb CPU      %6.2f %% of one core (user %.2f s + sys %.2f s)\n", \
    100 * x / wall, xu / hz, xs / hz
  printf "  together      %6.2f %% of one core\n", 100 * (d + x) / wall
  base = 100 * bx / hz / (b1 - b0)
  printf "  Xvfb, no demo %6.2f %% (the pointer alone, over %.1f s before)\n", base, b1 - b0
  printf "  Xvfb for demo %6.2f %% (Xvfb CPU less the pointer alone)\n", 100 * x / wall - base
  printf "  demo + its X  %6.2f %% of one core (the budget: 3 %%)\n", 100 * (d + x) / wall - base
  if (run_s > 0)
    printf "  presented     %6.1f frames a second (%d of %d retraces in %.2f s, whole run)\n", \
      presented / run_s, presented, retraces, run_s
  else
    printf "  presented     (not reported)\n"
  printf "  peak RSS      %6.1f MB (VmHWM)\n", hwm / 1024
}'
sed -n 's/^zentorix-demo: /  /p' "$work/demo.err"
kill "$xvfb_pid" 2>/dev/null || true
wait "$xvfb_pid" 2>/dev/null || true
xvfb_pid=""

# --- zentorix-capture -------------------------------------------------------
runs=51
times=()
for _ in $(seq "$runs"); do
  a=$(date +%s%N)
  "$capture" --frames 1 >/dev/null
  b=$(date +%s%N)
  times+=($((b - a)))
done
first=$(printf '%s\n' "${times[@]}" | sort -n | awk -v n="$runs" '
  NR == 1 { lo = $1 } NR == int((n + 1) / 2) { mid = $1 } END { printf "%.2f ms (median of %d runs, fastest %.2f ms)", mid / 1e6, n, lo / 1e6 }')
/usr/bin/time -f '%M %e' -o "$work/capture.time" \
  "$capture" --frames 10000 --input docs/demo.mouse >/dev/null
read -r capture_rss capture_wall <"$work/capture.time"
echo "zentorix-capture:"
echo "  start to first frame  $first"
awk -v kb="$capture_rss" -v s="$capture_wall" \
  'BEGIN { printf "  10,000 frames         peak RSS %.1f MB, %.2f s\n", kb / 1024, s }'
