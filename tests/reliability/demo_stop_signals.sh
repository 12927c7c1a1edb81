#!/usr/bin/env bash
# SIGINT and SIGTERM while zentorix-demo runs its frame loop (the left button
# held, so every frame turns the scene) end it after the frame as a key press
# would: the window is gone within moments and the process exits by itself
# with 128 + the signal number; a screenshot that cannot be written still
# gives 3. With the X server frozen: demo_frozen_x.sh.
# Usage: demo_stop_signals.sh ZENTORIX_DEMO EXIT_REPORT
# Exits 77 (skip) when Xvfb or xdotool are not installed.
set -u

demo=${1:?usage: demo_stop_signals.sh ZENTORIX_DEMO EXIT_REPORT}
report=${2:?usage: demo_stop_signals.sh ZENTORIX_DEMO EXIT_REPORT}
[[ "$report" == /* ]] || report="$PWD/$report"
tools=()
work=$(mktemp -d "${TMPDIR:-/tmp}/zentorix-demo-signals.XXXXXX")
# shellcheck source=tests/x_session.sh
source "$(dirname "$0")/../x_session.sh"

for sig in INT TERM; do
  number=$(kill -l "$sig")
  start_demo "$sig" "$report" "$work/$sig.how"
  window_geometry
  xdotool mousemove "$((win_x + win_w / 2))" "$((win_y + win_h / 2))"
  xdotool mousedown 1
  sleep 0.5
  kill -0 "$demo_pid" 2>/dev/null || fail "SIG$sig: the demo ended before the signal"
  kill -s "$sig" "$demo_pid"
  await_exit "SIG$sig" 3
  xdotool mouseup 1
  ((status == 0)) || fail "SIG$sig: exit_report failed ($status)"
  how=$(head -n 1 "$work/$sig.how")
  [[ "$how" == "exit $((128 + number))" ]] ||
    fail "SIG$sig: ended by [$how], expected [exit $((128 + number))]"
  [[ -z "$(xdotool search --name "^${kTitle}\$" 2>/dev/null)" ]] ||
    fail "SIG$sig: the window is still there"
  grep -qx "$kTitle" "$work/$sig.out" || fail "SIG$sig: no banner on stdout"
  [[ ! -s "$work/$sig.err" ]] || fail "SIG$sig: error output"
  echo "SIG$sig: window closed, exit $((128 + number))"
done

# A screenshot that cannot be written is told by exit 3 whatever ended the
# run, as zentorix-capture tells it.
launch_window full "$report" "$work/full.how" "$demo" --screenshot /dev/full
sleep 0.5
kill -INT "$demo_pid"
await_exit "--screenshot /dev/full, then SIGINT" 3
how=$(head -n 1 "$work/full.how")
[[ "$how" == "exit 3" ]] || fail "--screenshot /dev/full, then SIGINT: ended by [$how], expected [exit 3]"
[[ "$(cat "$work/full.err")" == "zentorix-demo: --screenshot: cannot write /dev/full: No space left on device" ]] ||
  fail "--screenshot /dev/full, then SIGINT: error output [$(cat "$work/full.err")]"
echo "--screenshot /dev/full, then SIGINT: exit 3 and the line that says why"

passed=1
echo "PASS"
