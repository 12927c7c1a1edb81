#!/usr/bin/env bash
# SIGINT and SIGTERM end zentorix-demo within a second, with 128 + the signal
# number, even while the X server is frozen (stopped with SIGSTOP) and the
# demo cannot finish its frame or close its window.
# Usage: demo_frozen_x.sh ZENTORIX_DEMO EXIT_REPORT
# Exits 77 (skip) when Xvfb or xdotool are not installed.
set -u

demo=${1:?usage: demo_frozen_x.sh ZENTORIX_DEMO EXIT_REPORT}
report=${2:?usage: demo_frozen_x.sh ZENTORIX_DEMO EXIT_REPORT}
[[ "$report" == /* ]] || report="$PWD/$report"
tools=()
work=$(mktemp -d "${TMPDIR:-/tmp}/zentorix-frozen-x.XXXXXX")
# shellcheck source=tests/x_session.sh
source "$(dirname "$0")/../x_session.sh"

thaw() { kill -CONT "$xvfb_pid" 2>/dev/null; }
trap 'thaw; cleanup' EXIT

for sig in INT TERM; do
  number=$(kill -l "$sig")
  start_demo "$sig" "$report" "$work/$sig.how"
  window_geometry
  xdotool mousemove "$((win_x + win_w / 2))" "$((win_y + win_h / 2))"
  sleep 0.3
  kill -STOP "$xvfb_pid"
  sleep 0.3
  kill -s "$sig" "$demo_pid"
  # A second for the demo, a little more for the shell to see it.
  await_exit "SIG$sig with the X server frozen" 2
  thaw
  ((status == 0)) || fail "SIG$sig: exit_report failed ($status)"
  how=$(head -n 1 "$work/$sig.how")  # the exit; a line of peak memory follows
  [[ "$how" == "exit $((128 + number))" ]] ||
    fail "SIG$sig: ended by [$how], expected [exit $((128 + number))]"
  echo "SIG$sig with the X server frozen: exit $((128 + number))"
done

passed=1
echo "PASS"
