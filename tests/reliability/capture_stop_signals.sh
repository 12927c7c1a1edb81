#!/usr/bin/env bash
# SIGINT, SIGTERM and SIGHUP while zentorix-capture is in its frame loop end
# the run after the frame, as a key press would: the last frame is flipped,
# graphics are closed (the trace ends in the flip and CloseGraph), the page on
# display is written as the PNG, nothing else is left in the directory, and
# the process exits by itself with 128 + the signal number. SIGKILL, which no
# program can answer, leaves nothing behind either, and old outputs as they
# were. A failed output still gives exit 3, and so do outputs that a second
# signal left unwritten.
# Usage: capture_stop_signals.sh ZENTORIX_CAPTURE PNG_PROBE EXIT_REPORT
set -u

capture=${1:?usage: capture_stop_signals.sh ZENTORIX_CAPTURE PNG_PROBE EXIT_REPORT}
probe=${2:?} report=${3:?}
work=$(mktemp -d "${TMPDIR:-/tmp}/zentorix-signals.XXXXXX")
work=$(cd "$work" && pwd -P)  # as /proc names the files open there
# shellcheck source=tests/process_wait.sh
source "$(dirname "$0")/../process_wait.sh"
run_pid=""
passed=0

cleanup() {
  if [[ -n "$run_pid" ]] && kill -0 "$run_pid" 2>/dev/null; then kill -KILL "$run_pid"; fi
  if [[ $passed == 1 ]]; then rm -rf "$work"; else echo "outputs kept in $work"; fi
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}

# The left button held all the time, so every frame turns the scene.
printf '0 1 320 175\n' >"$work/left.mouse"

# Only the script and the run's own outputs are in the directory.
expect_only() {
  local listed
  listed=$(cd "$work" && find . -mindepth 1 -maxdepth 1 -printf '%f\n' | LC_ALL=C sort | grep -v -e '\.out$' -e '\.err$' -e '\.how$' | tr '\n' ' ')
  [[ "$listed" == "$1" ]] || fail "$2: the directory holds [$listed], expected [$1]"
}

# Waits for the signalled run to end by itself, within 5 s.
await_run_end() {
  for _ in $(seq 100); do
    kill -0 "$run_pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$run_pid" 2>/dev/null && fail "$1: still running 5 s after the signal"
  wait "$run_pid"
  run_pid=""
}

for sig in INT TERM HUP; do
  number=$(kill -l "$sig")
  (cd "$work" && exec "$report" "$sig.how" "$capture" --frames 1000000000000 \
    --input left.mouse --trace "$sig.trace" --png "$sig.png") \
    >"$work/$sig.out" 2>"$work/$sig.err" </dev/null &
  run_pid=$!

  # Signalled in its loop: the handler is in place and the trace holds some
  # frames (a frame's lines take some 5 KB). On a loaded machine the start
  # may take longer than any fixed sleep.
  program=$(program_child "$run_pid" "$capture") || fail "SIG$sig: the run did not start"
  await_handler "$program" "$sig" || fail "SIG$sig: the run did not install its handler"
  await_open_file_over "$program" "$work" 65536 || fail "SIG$sig: the run wrote no frames"
  kill -0 "$run_pid" 2>/dev/null || fail "SIG$sig: the run ended before it was signalled"
  kill -s "$sig" "$run_pid"
  await_run_end "SIG$sig"

  how=$(head -n 1 "$work/$sig.how" 2>/dev/null)
  [[ "$how" == "exit $((128 + number))" ]] ||
    fail "SIG$sig: ended by [$how], expected [exit $((128 + number))]"
  [[ "$(cat "$work/$sig.out")" == "Erste Zentorix-Demo" ]] || fail "SIG$sig: console output"
  [[ ! -s "$work/$sig.err" ]] || fail "SIG$sig: error output: $(head -c 500 "$work/$sig.err")"

  [[ -f "$work/$sig.trace" ]] || fail "SIG$sig: no trace written"
  frames=$(grep -c '^OutPortW 03D4 ' "$work/$sig.trace")
  last_two=$(tail -n 2 "$work/$sig.trace" | cut -d' ' -f1-2 | tr '\n' ' ')
  [[ "$last_two" == "OutPortW 03D4 CloseGraph " ]] ||
    fail "SIG$sig: the trace does not end in a flip and CloseGraph: [$last_two]"
  ((frames >= 2)) || fail "SIG$sig: only $frames frames before the signal"

  [[ -f "$work/$sig.png" ]] || fail "SIG$sig: no PNG written"
  probed=$("$probe" "$work/$sig.png") || fail "SIG$sig: the PNG does not read back"
  # The page on display carries the number of the other page: after an odd
  # count of flips page 1 is shown, with "0" on it.
  digit=$((frames % 2 == 1 ? 0 : 1))
  grep -qx "size 640 350" <<<"$probed" || fail "SIG$sig: PNG size: $probed"
  grep -q "^corner $digit " <<<"$probed" ||
    fail "SIG$sig: the PNG is not the page of frame $frames: $probed"
  echo "SIG$sig after $frames frames: exit $((128 + number)), trace and PNG complete"
  rm -f "$work/$sig.trace" "$work/$sig.png"
  expect_only "left.mouse " "SIG$sig"
done

# SIGKILL mid-run: the files written so far have no name, so nothing is left,
# and the outputs of an earlier run keep their contents.
printf 'old' >"$work/kill.trace"
printf 'old' >"$work/kill.png"
(cd "$work" && exec "$capture" --frames 1000000000000 --input left.mouse \
  --trace kill.trace --png kill.png) >/dev/null 2>&1 </dev/null &
run_pid=$!
sleep 1
kill -KILL "$run_pid"
wait "$run_pid" 2>/dev/null
run_pid=""
expect_only "kill.png kill.trace left.mouse " "SIGKILL"
[[ "$(cat "$work/kill.trace")$(cat "$work/kill.png")" == "oldold" ]] ||
  fail "SIGKILL: the old outputs were changed"
echo "SIGKILL after 1 s: nothing left behind, old outputs kept"

# An output that cannot be written is told by its exit status, whatever
# ended the run: 3, not the signal's 130 (the line said so, the status hid it).
(cd "$work" && exec "$report" full.how "$capture" --frames 100000000 --input left.mouse \
  --png /dev/full) >"$work/full.out" 2>"$work/full.err" </dev/null &
run_pid=$!
sleep 0.5
kill -INT "$run_pid"
await_run_end "--png /dev/full, then SIGINT"
how=$(head -n 1 "$work/full.how" 2>/dev/null)
[[ "$how" == "exit 3" ]] || fail "--png /dev/full, then SIGINT: ended by [$how], expected [exit 3]"
[[ "$(cat "$work/full.err")" == "zentorix-capture: --png: cannot write /dev/full: No space left on device" ]] ||
  fail "--png /dev/full, then SIGINT: error output [$(cat "$work/full.err")]"
echo "--png /dev/full, then SIGINT: exit 3 and the line that says why"

# Two signals in the frame loop: the second ends the process before
# the outputs are written, and each says so; exit 3, the old files kept.
printf 'old' >"$work/twice.trace"
printf 'old' >"$work/twice.png"
(cd "$work" && exec "$report" twice.how "$capture" --frames 100000000 --input left.mouse \
  --trace twice.trace --png twice.png) >"$work/twice.out" 2>"$work/twice.err" </dev/null &
run_pid=$!
program=$(program_child "$run_pid" "$capture") || fail "two signals: the run did not start"
await_handler "$program" INT || fail "two signals: the run did not install its handler"
await_open_file_over "$program" "$work" 65536 || fail "two signals: the run wrote no frames"
# Both arrive before the run goes on: it is stopped meanwhile, and two of one
# signal would be one pending signal.
kill -STOP "$program"
kill -INT "$program"
kill -TERM "$program"
kill -CONT "$program"
await_run_end "two signals"
how=$(head -n 1 "$work/twice.how" 2>/dev/null)
[[ "$how" == "exit 3" ]] || fail "two signals: ended by [$how], expected [exit 3]"
lost="not written: the process was ended by a stop signal before it was complete"
[[ "$(cat "$work/twice.err")" == "zentorix-capture: --trace: twice.trace $lost
zentorix-capture: --png: twice.png $lost" ]] ||
  fail "two signals: error output [$(cat "$work/twice.err")]"
[[ "$(cat "$work/twice.trace")$(cat "$work/twice.png")" == "oldold" ]] ||
  fail "two signals: the old outputs were changed"
echo "two signals in the frame loop: exit 3, one line for each output, old outputs kept"

passed=1
echo "PASS"
