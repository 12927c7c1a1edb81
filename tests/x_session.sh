# Shared by the window tests (sourced): a virtual X display of their own and
# zentorix-demo on it. The sourcing script sets `demo` and `work` first and
# lists in `tools` what it needs besides Xvfb and xdotool; `screen` (WxH) may
# choose the display's size instead of 1024x768.
# shellcheck shell=bash disable=SC2034,SC2154  # variables shared with the sourcing script

# shellcheck source=tests/process_wait.sh
source "$(dirname "${BASH_SOURCE[0]}")/process_wait.sh"

readonly kSkip=77
screen=${screen:-1024x768}
readonly kScreenW=${screen%x*} kScreenH=${screen#*x}
readonly kTitle="Erste Zentorix-Demo"

for tool in Xvfb xdotool "${tools[@]}"; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed"
    rm -rf "$work"
    exit "$kSkip"
  fi
done
[[ -x "$demo" ]] || { echo "FAIL: $demo is no program"; exit 1; }
[[ "$demo" == /* ]] || demo="$PWD/$demo"

xvfb_pid=""
demo_pid=""
passed=0

cleanup() {
  if [[ -n "$demo_pid" ]] && kill -0 "$demo_pid" 2>/dev/null; then kill -KILL "$demo_pid"; fi
  if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null; fi
  wait 2>/dev/null
  if [[ $passed == 1 && "${ZENTORIX_E2E_KEEP:-}" != 1 ]]; then
    rm -rf "$work"
  else
    echo "screenshots and logs kept in $work"
  fi
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  for f in "$work"/*.out "$work"/*.err; do
    [[ -s "$f" ]] && { echo "--- $f"; head -c 2000 "$f"; echo; }
  done
  exit 1
}

# start_x DEPTH: a virtual X server of the screen's size at that depth, as
# DISPLAY.
start_x() {
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 "${kScreenW}x${kScreenH}x$1" -nolisten tcp -noreset \
    3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [[ -s "$work/display" ]] && break
    sleep 0.1
  done
  [[ -s "$work/display" ]] || fail "Xvfb at depth $1 did not start"
  read -r display_number <"$work/display"
  export DISPLAY=":$display_number"
}

start_x 24
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

# start_demo NAME [WRAPPER...]: runs the demo (through WRAPPER when given),
# waits for its window and sets window_id.
start_demo() {
  local name=$1
  shift
  launch_window "$name" "$@" "$demo"
}

# open_demo NAME [ARGS...]: runs the demo with these arguments, waits for its
# window and sets window_id.
open_demo() {
  local name=$1
  shift
  launch_window "$name" "$demo" "$@"
}

# launch_window NAME COMMAND...: runs COMMAND, the demo or a wrapper of it, in
# the work directory (its output in NAME.out and NAME.err), waits for the
# demo's window and sets window_id.
launch_window() {
  local name=$1
  shift
  (cd "$work" && exec "$@" >"$work/$name.out" 2>"$work/$name.err" </dev/null) &
  demo_pid=$!
  window_id=""
  for _ in $(seq 150); do
    window_id=$(xdotool search --onlyvisible --name "^${kTitle}\$" 2>/dev/null | head -n1)
    [[ -n "$window_id" ]] && return 0
    kill -0 "$demo_pid" 2>/dev/null || fail "$name: the demo ended before its window opened"
    sleep 0.1
  done
  fail "$name: no window titled \"$kTitle\""
}

# Sets win_x, win_y, win_w and win_h from the window as it is now.
window_geometry() {
  eval "$(xdotool getwindowgeometry --shell "$window_id" |
    sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=/G_\1=/p')"
  win_x=$G_X win_y=$G_Y win_w=$G_WIDTH win_h=$G_HEIGHT
}

# demo_ends_within SECONDS: waits up to that long for the demo to end;
# true once it has.
demo_ends_within() {
  local tenths=$(($1 * 10))
  for _ in $(seq "$tenths"); do
    kill -0 "$demo_pid" 2>/dev/null || return 0
    sleep 0.1
  done
  ! kill -0 "$demo_pid" 2>/dev/null
}

# await_exit WHAT SECONDS: waits for the demo to end; its status in $status.
await_exit() {
  demo_ends_within "$2" || fail "$1: the demo still runs after $2 s"
  wait "$demo_pid"
  status=$?
  demo_pid=""
}
