#!/usr/bin/env bash
# A stop signal ends a run that is waiting, not only one in its frame loop:
# within moments, with exit status 128 + the signal, and with its outputs
# either complete or absent. The waits: the console's wait for Enter after
# "Maustreiber nicht geladen!!!" (in both programs) on an input that stays
# open, a FIFO as --input that no one opens for writing or that never closes,
# and a FIFO as --trace that no one reads.
# Usage: stop_during_waits.sh ZENTORIX_CAPTURE EXIT_REPORT [ZENTORIX_DEMO]
set -u

capture=${1:?usage: stop_during_waits.sh ZENTORIX_CAPTURE EXIT_REPORT [ZENTORIX_DEMO]}
report=${2:?} demo=${3:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/zentorix-waits.XXXXXX")
# shellcheck source=tests/process_wait.sh
source "$(dirname "$0")/../process_wait.sh"
pids=()
passed=0

cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  if [[ $passed == 1 ]]; then rm -rf "$work"; else echo "outputs kept in $work"; fi
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}

# Keeps FIFO open for writing without writing anything, until the test ends.
hold_open() {
  sleep 600 >"$1" &
  pids+=($!)
}

# stop_and_expect NAME PROGRAM: the run started last (pid $run_pid, running
# PROGRAM) has its handler in place and is blocked in its wait, and is still
# there half a second later; SIGTERM ends it within three, with exit 143.
stop_and_expect() {
  local name=$1 program
  program=$(program_child "$run_pid" "$2") || fail "$name: the run did not start"
  await_handler "$program" TERM || fail "$name: no handler for SIGTERM"
  await_asleep "$program" || fail "$name: the run did not wait"
  sleep 0.5
  kill -0 "$run_pid" 2>/dev/null || fail "$name: the run did not wait"
  await_asleep "$program" || fail "$name: the run did not wait"
  kill -TERM "$run_pid"
  for _ in $(seq 60); do
    kill -0 "$run_pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$run_pid" 2>/dev/null && fail "$name: still waiting 3 s after SIGTERM"
  wait "$run_pid"
  local how
  how=$(head -n 1 "$work/$name.how" 2>/dev/null)
  [[ "$how" == "exit 143" ]] || fail "$name: ended by [$how], expected [exit 143]"
}

# run NAME STDIN ARGS...: zentorix-capture in the work directory, in the background.
run() {
  local name=$1 input=$2
  shift 2
  (cd "$work" && exec "$report" "$name.how" "$capture" "$@") \
    >"$work/$name.out" 2>"$work/$name.err" <"$input" &
  run_pid=$!
}

mkfifo "$work/console" "$work/nobody.mouse" "$work/open.mouse" "$work/unread.trace"

# The wait for Enter, on an input that stays open and sends nothing.
hold_open "$work/console"
run enter "$work/console" --no-mouse
stop_and_expect enter "$capture"
grep -q "Maustreiber nicht geladen!!!" "$work/enter.out" || fail "enter: no message"
echo "wait for Enter: ended by SIGTERM"

if [[ -n "$demo" ]]; then
  # The window program without a window system finds no mouse and waits too.
  (cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY "$report" demo.how "$demo") \
    >"$work/demo.out" 2>"$work/demo.err" <"$work/console" &
  run_pid=$!
  stop_and_expect demo "$demo"
  grep -q "Maustreiber nicht geladen!!!" "$work/demo.out" || fail "demo: no message"
  echo "zentorix-demo's wait for Enter: ended by SIGTERM"
fi

# A script FIFO that no one opens for writing: nothing is written.
run nobody /dev/null --input nobody.mouse --trace nobody.trace
stop_and_expect nobody "$capture"
[[ ! -e "$work/nobody.trace" ]] || fail "nobody: a trace was written"
echo "--input FIFO without a writer: ended by SIGTERM"

# A script FIFO whose writer sent two lines and stays: the run goes on with
# that mouse to read 5, waits there for the next line, and ends after the
# frame in progress.
exec 7<>"$work/open.mouse"  # read-write: the open does not wait for a reader
printf '0 1 320 175\n5 4 320 175\n' >&7
run open /dev/null --frames 1000000 --input open.mouse --trace open.trace
stop_and_expect open "$capture"
exec 7>&-
[[ "$(tail -n 1 "$work/open.trace")" == "CloseGraph" ]] || fail "open: the trace is not complete"
echo "--input FIFO that never closes: ended by SIGTERM, trace complete"

# A trace FIFO that no one reads: the run cannot begin, and ends all the same.
run unread /dev/null --frames 10 --trace unread.trace
stop_and_expect unread "$capture"
echo "--trace FIFO without a reader: ended by SIGTERM"

[[ -z "$(find "$work" -name '.zentorix-new.*')" ]] || fail "temporary files left behind"
passed=1
echo "PASS"
