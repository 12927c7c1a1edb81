#!/usr/bin/env bash
# A storm of single clicks on a busy machine: one button at a time is pressed
# in the window, dragged out to the screen's corner and released there, 10 ms
# apart, left, right and middle in turn, while the demo is held off the CPU
# for 30 ms of every 80 (SIGSTOP and SIGCONT: what a loaded machine does to
# it, every time). The driver must never report two buttons at once, since
# no two were ever down, and afterwards none at all; the demo must not end
# itself by "all three buttons", and a key then ends it with exit 0.
# Usage: button_storm.sh ZENTORIX_DEMO [SECONDS]
# Exits 77 (skip) when Xvfb or xdotool are not installed.
set -u

demo=${1:?usage: button_storm.sh ZENTORIX_DEMO [SECONDS]}
seconds=${2:-4}
tools=()
work=$(mktemp -d "${TMPDIR:-/tmp}/zentorix-storm.XXXXXX")
# shellcheck source=tests/x_session.sh
source "$(dirname "$0")/../x_session.sh"

pauser_pid=""
stop_pauses() {
  if [[ -n "$pauser_pid" ]]; then kill "$pauser_pid" 2>/dev/null; wait "$pauser_pid" 2>/dev/null; fi
  pauser_pid=""
  [[ -n "$demo_pid" ]] && kill -CONT "$demo_pid" 2>/dev/null
}
trap 'stop_pauses; cleanup' EXIT

open_demo storm --record storm.mouse
window_geometry
cx=$((win_x + win_w / 2)) cy=$((win_y + win_h / 2))
xdotool mousemove "$cx" "$cy"
sleep 0.3

clicks=""
for _ in $(seq $((seconds * 4))); do
  for button in 1 3 2; do
    clicks+="mousemove $cx $cy mousedown $button sleep 0.01 mousemove 0 0 mouseup $button sleep 0.01 "
  done
done
(
  while kill -STOP "$demo_pid" 2>/dev/null; do
    sleep 0.03
    kill -CONT "$demo_pid" 2>/dev/null
    sleep 0.05
  done
) &
pauser_pid=$!
# shellcheck disable=SC2086
xdotool $clicks
stop_pauses
xdotool mousemove "$cx" "$cy"
sleep 0.5
kill -0 "$demo_pid" 2>/dev/null ||
  fail "the demo ended during the storm: $(grep '^end' "$work/storm.mouse")"

xdotool key space
await_exit "a key after the storm" 3
((status == 0)) || fail "a key ended it with exit code $status, expected 0"

# The driver's answers: "read buttons x y", then the end line.
held=$(awk '!/^#/ && NF == 4 { print $2 }' "$work/storm.mouse" | sort -un | tr '\n' ' ')
echo "buttons the driver reported in the storm: $held"
awk '!/^#/ && NF == 4 && $2 != 0 && $2 != 1 && $2 != 2 && $2 != 4 { bad = 1 } END { exit bad }' \
  "$work/storm.mouse" || fail "the driver reported two or more buttons held at once"
last=$(awk '!/^#/ && NF == 4 { b = $2 } END { print b }' "$work/storm.mouse")
[[ "$last" == 0 ]] || fail "buttons $last still held after the storm"
grep -q '^end key ' "$work/storm.mouse" || fail "the record ends with $(grep '^end' "$work/storm.mouse")"
echo "after the storm no button is held; a key ended it with exit 0"

passed=1
echo "PASS"
