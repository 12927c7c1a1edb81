#!/usr/bin/env bash
# SIGINT and SIGTERM while zentorix-demo runs its frame loop (the left button
# held, so every frame turns the scene) end it after the frame as a key press
# would: the window is gone within moments and the process exits by itself
# with 128 + the signal number; a screenshot that cannot be written still
# gives 3, and so do files that a second signal left unwritten. With the X
# server frozen: demo_frozen_x.sh.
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

# Two signals in the frame loop: the second ends the process before the
# files are written, and each says so; exit 3, the old files kept. The demo
# is stopped while both are sent (two of one signal would be one).
printf 'old' >"$work/twice.mouse"
printf 'old' >"$work/twice.png"
launch_window twice "$report" "$work/twice.how" "$demo" --record twice.mouse \
  --screenshot twice.png
sleep 0.5
program=$(cat "/proc/$demo_pid/task/$demo_pid/children" 2>/dev/null)
program=${program%% *}
[[ -n "$program" ]] || fail "two signals: no demo under exit_report"
kill -STOP "$program"
kill -INT "$program"
kill -TERM "$program"
kill -CONT "$program"
await_exit "two signals" 3
how=$(head -n 1 "$work/twice.how")
[[ "$how" == "exit 3" ]] || fail "two signals: ended by [$how], expected [exit 3]"
lost="not written: the process was ended by a stop signal before it was complete"
[[ "$(cat "$work/twice.err")" == "zentorix-demo: --record: twice.mouse $lost
zentorix-demo: --screenshot: twice.png $lost" ]] ||
  fail "two signals: error output [$(cat "$work/twice.err")]"
[[ "$(cat "$work/twice.mouse")$(cat "$work/twice.png")" == "oldold" ]] ||
  fail "two signals: the old files were changed"
echo "two signals: exit 3, one line for each file, old files kept"

passed=1
echo "PASS"
