#!/usr/bin/env bash
# Output whose reader has gone is no reason to die by SIGPIPE: the console's
# text is dropped and the run goes on to its own end; an output file on such a
# pipe fails with exit 3 and a line that says so, and the other output is
# written as a run without it would write it; with no other output the run
# ends within a frame or so.
# Usage: broken_pipes.sh ZENTORIX_CAPTURE PNG_PROBE [ZENTORIX_DEMO]
set -u

capture=${1:?usage: broken_pipes.sh ZENTORIX_CAPTURE PNG_PROBE [ZENTORIX_DEMO]}
probe=${2:?} demo=${3:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/zentorix-pipes.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

fail() {
  echo "FAIL: $*"
  exit 1
}

# closed_pipe: a descriptor in $closed that writes to a pipe whose every
# reader is gone, as after `| true` has ended, but without waiting for that.
closed_pipe() {
  local both reader
  rm -f gone.fifo
  mkfifo gone.fifo
  exec {both}<>gone.fifo         # neither open below waits for the other side
  exec {reader}<gone.fifo
  exec {closed}>gone.fifo
  exec {both}>&- {reader}>&-
  rm -f gone.fifo
}

# The reader is gone before the program writes its banner.
closed_pipe
"$capture" --frames 2 2>err.txt 1>&"$closed"
status=$?
exec {closed}>&-
((status == 0)) || fail "console to a closed pipe: exit $status, expected 0"
[[ ! -s err.txt ]] || fail "console to a closed pipe: $(cat err.txt)"
echo "zentorix-capture, console to a closed pipe: exit 0"

# The trace on a pipe that head closes: the trace is lost, and the PNG is
# what a run without it writes, the last frame's page (it was the page of the
# frame at which the trace failed).
"$capture" --frames 3000 --png alone.png </dev/null >/dev/null 2>&1 ||
  fail "the PNG alone: the run failed"
"$capture" --frames 3000 --trace /dev/stdout --png p.png 2>err.txt </dev/null |
  head -c 10000 >/dev/null
status=${PIPESTATUS[0]}
((status == 3)) || fail "trace to a closed pipe: exit $status, expected 3"
grep -qx "zentorix-capture: --trace: cannot write /dev/stdout: Broken pipe" err.txt ||
  fail "trace to a closed pipe: $(cat err.txt)"
(($(grep -c '^zentorix-capture:' err.txt) == 1)) ||
  fail "trace to a closed pipe: more than the trace's line: $(cat err.txt)"
"$probe" p.png | grep -qx "size 640 350" || fail "trace to a closed pipe: no picture"
cmp -s p.png alone.png || fail "trace to a closed pipe: the PNG is not the one a run without it writes"
[[ -z "$(find . -name '.zentorix-new.*')" ]] || fail "trace to a closed pipe: temporary files left"
echo "zentorix-capture, trace to a closed pipe: exit 3, the picture of the run's last frame"

# Every output on a closed pipe: nothing is left to write, and an endless
# run ends.
"$capture" --frames 1000000000000 --trace /dev/stdout 2>err.txt </dev/null | head -c 10000 >/dev/null
status=${PIPESTATUS[0]}
((status == 3)) || fail "the only output to a closed pipe: exit $status, expected 3"
echo "zentorix-capture, the only output to a closed pipe: exit 3"

if [[ -n "$demo" ]]; then
  # No window system: the message, the end of input at the wait, exit 1.
  closed_pipe
  env -u DISPLAY -u WAYLAND_DISPLAY "$demo" </dev/null 2>/dev/null 1>&"$closed"
  status=$?
  exec {closed}>&-
  ((status == 1)) || fail "zentorix-demo, console to a closed pipe: exit $status, expected 1"
  echo "zentorix-demo, console to a closed pipe: exit 1"
fi
echo "PASS"
