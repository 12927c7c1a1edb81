#!/usr/bin/env bash
# SIGINT and SIGTERM while zentorix-capture is in its frame loop end the run
# after the frame, as a key press would: the last frame is flipped, graphics
# are closed (the trace ends in the flip and CloseGraph), the page on display
# is written as the PNG, no temporary file is left, and the process exits by
# itself with 128 + the signal number.
# Usage: capture_stop_signals.sh ZENTORIX_CAPTURE PNG_PROBE EXIT_REPORT
set -u

capture=${1:?usage: capture_stop_signals.sh ZENTORIX_CAPTURE PNG_PROBE EXIT_REPORT}
probe=${2:?} report=${3:?}
work=$(mktemp -d "${TMPDIR:-/tmp}/zentorix-signals.XXXXXX")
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

for sig in INT TERM; do
  number=$(kill -l "$sig")
  (cd "$work" && exec "$report" "$sig.how" "$capture" --frames 1000000000000 \
    --input left.mouse --trace "$sig.trace" --png "$sig.png") \
    >"$work/$sig.out" 2>"$work/$sig.err" </dev/null &
  run_pid=$!

  # In the loop: the trace's temporary file has had its first buffer written.
  for _ in $(seq 200); do
    tmp=$(find "$work" -name "$sig.trace.tmp-*" -size +0 2>/dev/null | head -n1)
    [[ -n "$tmp" ]] && break
    kill -0 "$run_pid" 2>/dev/null || fail "SIG$sig: the run ended before it was signalled"
    sleep 0.05
  done
  [[ -n "$tmp" ]] || fail "SIG$sig: no trace after 10 s"
  sleep 0.2
  kill -s "$sig" "$run_pid"

  for _ in $(seq 100); do
    kill -0 "$run_pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$run_pid" 2>/dev/null && fail "SIG$sig: still running 5 s after the signal"
  wait "$run_pid"
  run_pid=""

  how=$(cat "$work/$sig.how" 2>/dev/null)
  [[ "$how" == "exit $((128 + number))" ]] ||
    fail "SIG$sig: ended by [$how], expected [exit $((128 + number))]"
  [[ "$(cat "$work/$sig.out")" == "Erste Zentorix-Demo" ]] || fail "SIG$sig: console output"
  [[ ! -s "$work/$sig.err" ]] || fail "SIG$sig: error output: $(head -c 500 "$work/$sig.err")"
  [[ -z "$(find "$work" -name '*.tmp-*')" ]] || fail "SIG$sig: temporary files left behind"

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
done

passed=1
echo "PASS"
