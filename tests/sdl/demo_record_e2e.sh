#!/usr/bin/env bash
# A session recorded in the window replays in the runner to the same end: run
# zentorix-demo --record R --screenshot S on a virtual X display, steer it
# with xdotool, end it (a key, all three buttons, SIGTERM), replay R with
# zentorix-capture --input R --png P alone, and S and P must be the same file.
# Usage: demo_record_e2e.sh ZENTORIX_DEMO ZENTORIX_CAPTURE
# Exits 77 (skip) when Xvfb or xdotool are not installed.
set -u

demo=${1:?usage: demo_record_e2e.sh ZENTORIX_DEMO ZENTORIX_CAPTURE}
capture=${2:?usage: demo_record_e2e.sh ZENTORIX_DEMO ZENTORIX_CAPTURE}
[[ "$capture" == /* ]] || capture="$PWD/$capture"
tools=(cmp)
work=$(mktemp -d "${TMPDIR:-/tmp}/zentorix-record.XXXXXX")
# shellcheck source=tests/x_session.sh
source "$(dirname "$0")/../x_session.sh"

# run_demo NAME ARGS...: the demo with these options, counting its frames;
# waits for its window.
run_demo() {
  ZENTORIX_STATS=1 open_demo "$@"
  window_geometry
}

pointer() {  # x y, in window coordinates
  xdotool mousemove "$((win_x + $1))" "$((win_y + $2))"
  sleep 0.2
}

# Moves, the left button held (the scene turns), a right-button copy at
# another x, and a chord of left and right (which changes no angle).
steer() {
  pointer 100 100
  pointer 500 300
  xdotool mousedown 1
  sleep 0.4
  xdotool mouseup 1
  pointer 200 400
  xdotool mousedown 3
  sleep 0.2
  xdotool mouseup 3
  pointer 300 150
  xdotool mousedown 1 mousedown 3
  sleep 0.2
  xdotool mouseup 1 mouseup 3
  pointer 420 260
}

# check_replay NAME STATUS END: the demo ended with STATUS, its record ends
# with the line END (a pattern; its last field the frame count, which the
# window's own count must match), and the replay alone ends the same way on
# the same picture.
check_replay() {
  local name=$1 want_status=$2 want_end=$3 record="$work/$1.mouse"
  ((status == want_status)) || fail "$name: exit status $status, expected $want_status"
  [[ -s "$record" ]] || fail "$name: no record written"
  [[ -s "$work/$name.shot.png" ]] || fail "$name: no screenshot written"
  local last frames retraces
  last=$(tail -n1 "$record")
  [[ "$last" =~ ^$want_end$ ]] || fail "$name: the record ends [$last], expected [$want_end]"
  frames=${last##* }
  retraces=$(sed -n 's/.* frames presented, \([0-9]*\) retraces.*/\1/p' "$work/$name.err")
  [[ "$retraces" == "$frames" ]] ||
    fail "$name: the window ran $retraces frames, the record says $frames"
  for buttons in 1 2 3; do
    grep -Eq "^[0-9]+ $buttons [0-9]+ [0-9]+$" "$record" ||
      fail "$name: no read with buttons $buttons in the record"
  done
  (cd "$work" && "$capture" --input "$record" --png "$work/$name.replay.png" \
    >"$work/$name.replay.out" 2>"$work/$name.replay.err" </dev/null)
  local replayed=$?
  ((replayed == want_status)) || fail "$name: the replay exits $replayed, expected $want_status"
  cmp -s "$work/$name.shot.png" "$work/$name.replay.png" ||
    fail "$name: the screenshot and the replay's picture differ"
  echo "$name: $frames frames, ended by [$last], exit $status; the replay's PNG is the same file"
}

# --- ended by a key ------------------------------------------------------------
run_demo key --record key.mouse --screenshot key.shot.png
steer
xdotool key space
await_exit "a key" 5
check_replay key 0 'end key [0-9]+'

# --- ended by all three buttons -----------------------------------------------
run_demo buttons --record "$work/buttons.mouse" --screenshot "$work/buttons.shot.png"
steer
xdotool mousedown 1 mousedown 2 mousedown 3
await_exit "three buttons" 5
xdotool mouseup 1 mouseup 2 mouseup 3
check_replay buttons 0 'end buttons [0-9]+'

# --- ended by SIGTERM, the left button held -----------------------------------
run_demo signal --record signal.mouse --screenshot signal.shot.png
steer
xdotool mousedown 1
sleep 0.3
kill -TERM "$demo_pid"
await_exit "SIGTERM" 5
xdotool mouseup 1
check_replay signal 143 'end signal 15 [0-9]+'

passed=1
echo "PASS"
