#!/usr/bin/env bash
# zentorix-demo's window system start-up on a display that fails it: every
# end says why on standard error and names each output not written, which
# keeps its old contents.
#   silent      a display that takes the connection and never answers: the
#               start-up's time limit (10 s) ends the run, exit 1, with a
#               line that says so and one for each output
#   silent+INT  SIGINT during that wait ends the run after the grace time,
#               exit 3, with the same kind of lines
#   cut B       the display's connections dropped once B bytes came from
#               the X server, for B across SDL's start, the window's opening
#               and its first frames: exit 1 (the start or the window
#               failed: the outputs old, each named), 4 (the window went
#               away: the outputs written, or where no page was shown yet
#               old and named) or, where the window outlives the wait, 130
#               on SIGINT (3 where the start is that slow)
# The displays are display_stub's, on loopback ports, in front of a private
# Xvfb.
# Usage: demo_startup_faults.sh ZENTORIX_DEMO DISPLAY_STUB
# Exits 77 (skip) when Xvfb or xdotool are not installed.
set -u

demo=${1:?usage: demo_startup_faults.sh ZENTORIX_DEMO DISPLAY_STUB}
stub=${2:?usage: demo_startup_faults.sh ZENTORIX_DEMO DISPLAY_STUB}
[[ "$stub" == /* ]] || stub="$PWD/$stub"
tools=()
work=$(mktemp -d "${TMPDIR:-/tmp}/zentorix-startup-faults.XXXXXX")
# shellcheck source=tests/x_session.sh
source "$(dirname "$0")/../x_session.sh"

stub_pid=""
stop_stub() {
  if [[ -n "$stub_pid" ]]; then
    kill "$stub_pid" 2>/dev/null
    wait "$stub_pid" 2>/dev/null
  fi
  stub_pid=""
}
trap 'stop_stub; cleanup' EXIT

# start_stub ARGS...: display_stub with these arguments; its display in
# stub_display.
start_stub() {
  rm -f "$work/stub.number"
  "$stub" "$@" "$work/stub.number" &
  stub_pid=$!
  for _ in $(seq 100); do
    [[ -s "$work/stub.number" ]] && break
    sleep 0.1
  done
  [[ -s "$work/stub.number" ]] || fail "display_stub $1 did not start"
  stub_display="127.0.0.1:$(cat "$work/stub.number")"
}

# run NAME: the demo on the stub's display with both outputs on old files,
# in the background (demo_pid).
run() {
  printf 'old\n' >"$work/$1.mouse"
  printf 'old\n' >"$work/$1.png"
  (cd "$work" && DISPLAY=$stub_display exec "$demo" --record "$1.mouse" --screenshot "$1.png" \
    </dev/null >"$work/$1.out" 2>"$work/$1.err") &
  demo_pid=$!
}

# finish NAME SECONDS [SIGNAL]: waits that long for the run (then sends
# SIGNAL, when given, and waits ten seconds more); its status in $status.
finish() {
  if [[ $# -ge 3 ]] && ! demo_ends_within "$2"; then
    kill -s "$3" "$demo_pid"
    await_exit "$1" 10
  else
    await_exit "$1" "$2"
  fi
}

said() { grep -qF -- "$2" "$work/$1.err"; }
is_old() { printf 'old\n' | cmp -s - "$work/$1"; }

# Each output of run NAME old and named by a line (WANT old), written whole
# (new), or either (any).
check_outputs() {
  local name=$1 file option wanted
  for option in --record --screenshot; do
    file=$name.mouse
    [[ $option == --screenshot ]] && file=$name.png
    wanted=$2
    if [[ $wanted == any ]]; then
      wanted=new
      is_old "$file" && wanted=old
    fi
    check_one "$name" "$option" "$file" "$wanted"
  done
}

# check_one NAME OPTION FILE WANT: the file old and named by a line, or new.
check_one() {
  local name=$1 option=$2 file=$3 want=$4
  if [[ $want == old ]]; then
    is_old "$file" || fail "$name: $file is not its old contents (exit $status)"
    grep -qE -- "^zentorix-demo: $option: (.* )?$file not written" "$work/$name.err" ||
      fail "$name: no line says that $file was not written (exit $status)"
  elif is_old "$file"; then
    fail "$name: $file was not written (exit $status)"
  elif [[ $option == --record ]]; then
    grep -q '^end ' "$work/$file" || fail "$name: $file has no end line"
  else
    [[ "$(head -c 4 "$work/$file" | od -An -tx1 | tr -d ' ')" == 89504e47 ]] ||
      fail "$name: $file is no PNG"
  fi
}

start_stub silent
run silent
finish silent 40
((status == 1)) || fail "silent: exit $status, expected 1 at the start-up's time limit"
said silent "zentorix-demo: no window system: the display \"$stub_display\" did not answer within 10 s" ||
  fail "silent: no line says that the display did not answer"
said silent "silent.mouse not written: the window system did not start" ||
  fail "silent: no line names the record"
check_outputs silent old
echo "silent display: exit 1 at the time limit, each output named"

run silent_int
# In the start-up's wait: the handler in place, then asleep on the display.
await_handler "$demo_pid" INT || fail "silent+INT: no handler of SIGINT"
await_asleep "$demo_pid" || fail "silent+INT: never waits"
sleep 0.3
kill -INT "$demo_pid"
finish silent_int 10
((status == 3)) || fail "silent+INT: exit $status, expected 3"
said silent_int "stopped while the window system started, waiting for the display \"$stub_display\"" ||
  fail "silent+INT: no line says what the start-up waited for"
said silent_int "silent_int.png not written: the process was ended by a stop signal" ||
  fail "silent+INT: no line names the screenshot"
check_outputs silent_int old
echo "silent display, SIGINT: exit 3, each output named"
stop_stub

x_socket=/tmp/.X11-unix/X$display_number
ends=""
for bytes in $(seq 0 3000 48000); do
  start_stub cut "$bytes" "$x_socket"
  run "cut$bytes"
  finish "cut$bytes" 6 INT
  stop_stub
  case $status in
    1)
      said "cut$bytes" "zentorix-demo: no window system: " ||
        said "cut$bytes" "zentorix-demo: cannot open the window: " ||
        fail "cut $bytes: exit 1 without a line that says why"
      check_outputs "cut$bytes" old
      ;;
    3) check_outputs "cut$bytes" old ;;  # SIGINT came while the window system started
    4)
      said "cut$bytes" "was lost" || fail "cut $bytes: exit 4 without a line that says why"
      check_outputs "cut$bytes" any
      ;;
    130) check_outputs "cut$bytes" any ;;
    *) fail "cut $bytes: exit $status" ;;
  esac
  ends+=" $bytes:$status"
done
echo "connections cut after so many bytes (bytes:exit):$ends"

passed=1
echo "PASS"
