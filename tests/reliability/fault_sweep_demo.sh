# The window's part of fault_sweep.sh (sourced there, with its `check`,
# `prepare`, `fail` and counters): zentorix-demo with --record and
# --screenshot on old files, on a display of its own, ended by SIGTERM once
# its window shows (exit 143 with both files written, the script's end line
# "end signal 15 F"). Its calls on files are failed from each of the last two of a
# kind on (its outputs are written last), and its output files' own opens
# one at a time; strace follows the main thread alone, which writes them.
# shellcheck shell=bash disable=SC2154  # variables of fault_sweep.sh

readonly demo_calls=(openat write close fdatasync linkat rename fsync fchmod newfstatat)
readonly title="Erste Zentorix-Demo"
# shellcheck source=tests/process_wait.sh
source "$(dirname "${BASH_SOURCE[0]}")/../process_wait.sh"

Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3>"$base/display" \
  2>"$base/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  [[ -s "$base/display" ]] && break
  sleep 0.1
done
DISPLAY=":$(cat "$base/display")"
export DISPLAY
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

# demo_run DIR STRACE_ARGS...: the demo in DIR under strace, ended by SIGTERM
# once its window shows (or by SIGKILL 30 s later); its exit status.
demo_run() {
  local dir=$1 pid window=""
  shift
  (cd "$dir" && exec strace -qq -o calls.txt "$@" "$demo" --record r.mouse --screenshot s.png \
    >/dev/null 2>err.txt </dev/null) &
  pid=$!
  for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    window=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1)
    [[ -n "$window" ]] && break
    sleep 0.1
  done
  if [[ -n "$window" ]]; then
    sleep 0.3  # into the frame loop
    kill -TERM "$(program_child "$pid" "$demo")" 2>/dev/null
  fi
  for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    fail "demo: still running 30 s after SIGTERM ($*)"
    kill -KILL "$pid"
  fi
  wait "$pid"
}

sweep_demo() {
  local linked=$1 dir="$base/demo" name calls n opens
  local outputs=(--record=r.mouse --screenshot=s.png)
  prepare "$dir" "$linked" r.mouse s.png
  demo_run "$dir" -e trace="$(IFS=,; echo "${demo_calls[*]}")"
  local status=$?
  if ((status != 143)) || ! is_new r.mouse "$dir/r.mouse" || ! is_new s.png "$dir/s.png"; then
    fail "demo: the run without a fault: exit $status, $(cat "$dir/err.txt")"
    return
  fi
  cp "$dir/calls.txt" "$base/demo-calls.txt"
  for name in "${demo_calls[@]}"; do
    calls=$(grep -c "^$name(" "$base/demo-calls.txt")
    for ((n = calls - 1; n <= calls; n++)); do
      ((n >= 1)) || continue
      prepare "$dir" "$linked" r.mouse s.png
      demo_run "$dir" -e trace="$name,rt_sigaction" -e inject="$name:error=EIO:when=$n+"
      check "demo (linked $linked), $name from #$n on" "$dir" $? "$linked" "${outputs[@]}"
      runs=$((runs + 1))
    done
  done
  # The output files' own opens, each failed once.
  opens=$(grep '^openat(' "$base/demo-calls.txt" | grep -n 'O_TMPFILE\|zentorix-new' | cut -d: -f1)
  for n in $opens; do
    prepare "$dir" "$linked" r.mouse s.png
    demo_run "$dir" -e trace="openat,rt_sigaction" -e inject="openat:error=EIO:when=$n"
    check "demo (linked $linked), the output's open, openat #$n" "$dir" $? "$linked" "${outputs[@]}"
    runs=$((runs + 1))
  done
}

for linked in 0 1; do
  before=$runs
  sweep_demo "$linked"
  echo "zentorix-demo, linked $linked: $((runs - before)) runs"
done
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
