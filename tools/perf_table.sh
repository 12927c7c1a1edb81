#!/usr/bin/env bash
# The window's figures in one table: pointer-to-pixels latency, exec to the
# first frame, CPU (demo + its share of the X server) at 640x480 and
# 1920x1440, peak RSS, and BM_Frame against the plain clear and convert. Markdown on stdout,
# with the date, the machine and this command; the raw output of each tool
# goes to stderr.
# Usage: tools/perf_table.sh [BUILD_DIR]   (default: build; build it first)
# Needs Xvfb and xdotool; the tools are built with the rest where libx11-dev,
# libxext-dev and libxtst-dev are installed. MOVES, RUNS and SECONDS_TO_RUN
# set the latency moves (40), the start-up runs (11) and the CPU seconds (20).
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:-build}
demo="$build_dir/src/hosts/frontends/sdl/zentorix-demo"
latency="$build_dir/tools/zentorix-latency"
startup="$build_dir/tools/zentorix-startup"
bench="$build_dir/bench/zentorix-bench"
for program in "$demo" "$latency" "$startup" "$bench"; do
  [[ -x "$program" ]] || { echo "perf_table: no $program (build first)" >&2; exit 1; }
done
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "perf_table: $tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zentorix-table.XXXXXX")
xvfb_pid="" demo_pid=""
cleanup() {
  for pid in $demo_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" \
  2>"$work/xvfb.err" &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || { echo "perf_table: Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(cat "$work/display")"
export DISPLAY
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

"$demo" >/dev/null 2>"$work/demo.err" </dev/null &
demo_pid=$!
sleep 1.5
"$latency" -n "${MOVES:-40}" | tee "$work/latency.txt" >&2
kill -TERM "$demo_pid"
wait "$demo_pid" 2>/dev/null || true
demo_pid=""
"$startup" -n "${RUNS:-11}" "$demo" | tee "$work/startup.txt" >&2
kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true
xvfb_pid=""

tools/perf_demo.sh "$build_dir" | tee "$work/cpu640.txt" >&2
SCREEN=2048x1536 tools/perf_demo.sh "$build_dir" | tee "$work/cpu1920.txt" >&2
"$bench" --benchmark_filter='^BM_Frame$' --benchmark_repetitions=5 2>/dev/null |
  tee "$work/bench.txt" >&2

field() {  # file pattern: the first number after the pattern
  sed -n "s/.*$2 *\([0-9.]*\).*/\1/p" "$1" | head -n 1
}
lat_ms=$(sed -n 's/.*median \([0-9.]*\) ms (\([0-9.]*\) frames), p95 \([0-9.]*\) ms (\([0-9.]*\) frames).*/\1 \2 \3 \4/p' "$work/latency.txt")
read -r lat_med_ms lat_med_fr lat_p95_ms lat_p95_fr <<<"$lat_ms"
read -r map_ms lit_ms < <(sed -n 's/.*MapNotify median \([0-9.]*\) ms, to the first lit pixel median \([0-9.]*\) ms.*/\1 \2/p' "$work/startup.txt")
ratios=$(sed -n 's/^BM_Frame .*frame_per_yardstick=\([0-9.]*\).*/\1/p' "$work/bench.txt" | sort -n)
ratio_lo=$(head -n 1 <<<"$ratios" | xargs printf '%.2f')
ratio_hi=$(tail -n 1 <<<"$ratios" | xargs printf '%.2f')

echo "Measured $(date -u '+%Y-%m-%d %H:%M UTC') on $(nproc) cores, $(uname -m)," \
  "$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo), Xvfb;" \
  "command: tools/perf_table.sh $build_dir"
echo
echo "| what | now | goal |"
echo "|---|---|---|"
echo "| pointer move to changed pixels, median | ${lat_med_fr} frames (${lat_med_ms} ms) | ≤ 1.8 frames |"
echo "| … p95 | ${lat_p95_fr} frames (${lat_p95_ms} ms) | ≤ 2.2 frames |"
echo "| peak RSS of the window demo (no GPU) | $(field "$work/cpu640.txt" 'peak RSS') MB | ≤ 14 MB |"
echo "| exec to MapNotify / to the first lit pixel (medians) | ${map_ms} ms / ${lit_ms} ms | first frame ≤ 50 ms |"
echo "| CPU of demo + its X server, 640x480, turning | $(field "$work/cpu640.txt" 'demo + its X') % (demo $(field "$work/cpu640.txt" 'demo CPU') %) | ≤ 1.5 % |"
echo "| same, 1920x1440 window | $(field "$work/cpu1920.txt" 'demo + its X') % (demo $(field "$work/cpu1920.txt" 'demo CPU') %) | ≤ 4 % |"
echo "| BM_Frame / plain clear and convert (\`frame_per_yardstick\`, 5 runs) | ${ratio_lo}–${ratio_hi} | (no goal) |"
