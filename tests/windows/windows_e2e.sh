#!/usr/bin/env bash
# The Windows programs from the zip, under wine on a fresh prefix and a
# private Xvfb display: they start there; every golden script's trace is the
# Linux runner's, byte for byte; the window shows, takes the pointer, the left
# button and a key, and what it records replays on Linux to its screenshot.
# Each check prints "PASS: name" or "FAIL: name"; a missing tool is
# "SKIP: reason". The exit status is 1 when any check failed.
#   windows_e2e.sh ZIP LINUX_CAPTURE SOURCE_DIR
set -uo pipefail
ZIP=$(realpath "$1")
CAPTURE=$(realpath "$2")
SRC=$(realpath "$3")
# shellcheck source=tests/check_lines.sh
source "$SRC/tests/check_lines.sh"

for tool in wine Xvfb xdotool import convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 0
  fi
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/zentorix-windows.XXXXXX")
export WINEPREFIX=$WORK/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
XVFB_PID=""
cleanup() {
  [ -d "$WINEPREFIX" ] && timeout 20 wineserver -k >/dev/null 2>&1
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  [ -n "${KEEP_WORK:-}" ] || rm -rf "$WORK"
}
trap cleanup EXIT

# The display first, so that the prefix is made for it; -displayfd picks a
# free display number and says which once the server listens.
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
read -r -t 20 -u "$display_fd" display_number || { fail "Xvfb starts"; exit 1; }
export DISPLAY=:$display_number
if ! timeout 120 wineboot -i >"$WORK/wineboot.log" 2>&1; then
  cat "$WORK/wineboot.log"
  fail "wineboot makes a fresh prefix"
  exit 1
fi
timeout 60 wineserver -w

# The zip as a Windows user gets it.
mkdir -p "$WORK/unpacked"
(cd "$WORK/unpacked" && cmake -E tar xf "$ZIP") || { fail "the zip unpacks"; exit 1; }
APP=$WORK/unpacked/zentorix-windows-x86_64
check "the zip holds zentorix-demo.exe, zentorix-capture.exe and README.txt" \
  test -s "$APP/zentorix-demo.exe" -a -s "$APP/zentorix-capture.exe" -a -s "$APP/README.txt"
cd "$APP" || exit 1

# wine with a time limit; standard input empty, as in CI.
win() { timeout "${WIN_TIMEOUT:-60}" wine "$@" </dev/null; }

starts_on_clean_prefix() {
  win zentorix-capture.exe --help >help-capture.txt 2>&1 &&
    grep -q '^Usage: zentorix-capture' help-capture.txt &&
    win zentorix-demo.exe --help >help-demo.txt 2>&1 &&
    grep -q '^Usage: zentorix-demo' help-demo.txt
}
check "both programs start on a clean prefix (--help)" starts_on_clean_prefix

# The traces and the picture every platform's build gives as Linux's does.
# shellcheck source=tests/platform_traces.sh
source "$SRC/tests/platform_traces.sh"
same_numbers "$SRC" "$CAPTURE" Windows windows win zentorix-capture.exe

gif_refused() {
  local status=0
  win zentorix-capture.exe --gif x.gif >/dev/null 2>gif.err || status=$?
  [ "$status" -eq 2 ] && grep -q 'not available in the Windows build' gif.err && [ ! -e x.gif ]
}
check "--gif is refused with exit 2 and says why" gif_refused

# Output files on Windows: put in place whole over an old file, which is
# replaced; a read-only one is refused and left as it was; a new file left
# behind by a killed run is removed by the next run writing beside it.
replaces_old_file() {
  echo old >replaced.trace &&
    win zentorix-capture.exe --frames 2 --input arm.mouse --trace replaced.trace >/dev/null &&
    cmp replaced.trace "$SRC/tests/golden/arm.trace"
}
check "an old trace is replaced by the new one, whole" replaces_old_file
read_only_refused() {
  local status=0
  echo kept >readonly.trace && chmod a-w readonly.trace
  win zentorix-capture.exe --frames 2 --trace readonly.trace >/dev/null 2>readonly.err || status=$?
  cat readonly.err
  [ "$status" -eq 3 ] && grep -q 'read-only' readonly.err && [ "$(cat readonly.trace)" = kept ]
}
check "a read-only trace is refused with exit 3 and kept" read_only_refused
# A new file of an ended run (process fffff0) for the same target goes; the
# user's own files, and another target's new file, stay.
leftover_removed() {
  local killed=.zentorix-new.fffff0.0123abcd.left.trace
  local other=.zentorix-new.fffff0.0123abcd.other.trace
  echo partial >"$killed" && echo partial >"$other" && echo keep >.ztab.cfg &&
    echo keep >.ztc0ffee.txt &&
    win zentorix-capture.exe --frames 2 --input arm.mouse --trace left.trace >/dev/null &&
    [ ! -e "$killed" ] && [ -e "$other" ] && [ "$(cat .ztab.cfg .ztc0ffee.txt)" = "keep
keep" ] && cmp left.trace "$SRC/tests/golden/arm.trace"
  local status=$?
  rm -f "$other" .ztab.cfg .ztc0ffee.txt
  return "$status"
}
check "a killed run's new file for the target is removed by the next run, nothing else" \
  leftover_removed

# Ctrl+C: wine passes SIGINT on to the program as the console's Ctrl+C.
# Once the run is writing its trace, it ends after the frame with 130 and
# the trace is put in place whole.
ctrl_c_ends_after_the_frame() {
  rm -f stopped.trace .zentorix-new.*
  wine zentorix-capture.exe --frames 50000000 --trace stopped.trace </dev/null >/dev/null &
  local pid=$! tries=0 status=0
  while ! compgen -G '.zentorix-new.*' >/dev/null && [ "$tries" -lt 100 ]; do
    sleep 0.2
    tries=$((tries + 1))
  done
  sleep 0.5
  kill -INT "$pid"
  wait "$pid" || status=$?
  echo "exit status $status"
  [ "$status" -eq 130 ] && ! compgen -G '.zentorix-new.*' >/dev/null && [ -s stopped.trace ] &&
    [ "$(tail -n 1 stopped.trace)" = CloseGraph ]
}
check "Ctrl+C ends zentorix-capture.exe after the frame with 130, its trace whole to CloseGraph" \
  ctrl_c_ends_after_the_frame
rm -f stopped.trace

# The window. xdotool finds it by its title; it is the X window of the
# client area, 640x480 with --size.
TITLE="Erste Zentorix-Demo"
WIN_TIMEOUT=90 win zentorix-demo.exe --size 640x480 --record session.mouse --screenshot shot.png \
  >demo.out 2>demo.err &
DEMO_PID=$!
window=$(timeout 30 xdotool search --sync --name "^$TITLE\$" 2>/dev/null | head -n1)
check "the window opens with the title \"$TITLE\"" test -n "$window"
if [ -z "$window" ]; then
  kill "$DEMO_PID" 2>/dev/null
  exit 1
fi
geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p')
check "--size 640x480 gives a 640x480 picture area (got $geometry)" test "$geometry" = 640x480

grab() { import -window "$window" "$1" 2>/dev/null; }
has_colour() {
  local histogram
  histogram=$(convert "$1" -format %c histogram:info:-) && grep -qi "$2" <<<"$histogram"
}
# Below the page number at the top left, which changes every frame.
scene() { convert "$1" -crop 640x420+0+60 +repage rgb:- | md5sum; }
differs() { [ "$(scene "$1")" != "$(scene "$2")" ]; }
# Polls, for a loaded machine: grabs the window into FILE until CHECK holds
# (its last argument is the file), for at most 20 seconds.
grab_until() {
  local file=$1 tries=0
  shift
  while [ "$tries" -lt 60 ]; do
    grab "$file" && "$@" "$file" && return 0
    sleep 0.3
    tries=$((tries + 1))
  done
  return 1
}
red_and_green() { has_colour "$1" '#AA0000' && has_colour "$1" '#00AA00'; }
check "red (#AA0000) and green (#00AA00) in the window's picture" grab_until first.png red_and_green

xdotool mousemove --window "$window" 320 240
grab_until moved.png differs first.png
xdotool mousemove --window "$window" 480 120
check "the pointer moves the arm" grab_until moved2.png differs moved.png
xdotool mousedown 1
check "the left button held turns the scene" grab_until turning.png differs moved2.png
xdotool mouseup 1
# Shift alone is no key press; the demo goes on.
xdotool key --window "$window" shift 2>/dev/null
sleep 1
check "Shift alone does not end it" kill -0 "$DEMO_PID"
xdotool key --window "$window" a 2>/dev/null
status=0
wait "$DEMO_PID" || status=$?
check "a key ends it with exit 0 (got $status)" test "$status" -eq 0
check "the banner on standard output" grep -q '^Erste Zentorix-Demo' demo.out
check "the recording has the pointer at 480 87" grep -q '^[0-9]* 0 480 87$' session.mouse
check "the recording has the left button held" grep -q '^[0-9]* 1 480 87$' session.mouse
check "the recording ends on the key" grep -q '^end key [0-9]*$' session.mouse

replays_to_screenshot() {
  "$CAPTURE" --input session.mouse --png replay.png </dev/null >/dev/null &&
    [ "$(convert replay.png rgb:- | md5sum)" = "$(convert shot.png rgb:- | md5sum)" ]
}
check "--record replayed by the Linux zentorix-capture gives --screenshot's picture" \
  replays_to_screenshot
# --fullscreen: the whole screen, borderless; a key still ends it.
fullscreen_fills_the_screen() {
  WIN_TIMEOUT=60 win zentorix-demo.exe --fullscreen >/dev/null 2>fullscreen.err &
  local pid=$! status=0 full
  full=$(timeout 30 xdotool search --sync --name "^$TITLE\$" 2>/dev/null | head -n1)
  [ -n "$full" ] || { kill "$pid"; return 1; }
  local size
  size=$(xdotool getwindowgeometry "$full" | sed -n 's/^ *Geometry: //p')
  echo "fullscreen: $size"
  sleep 0.5
  xdotool key --window "$full" space 2>/dev/null
  wait "$pid" || status=$?
  [ "$size" = 1280x1024 ] && [ "$status" -eq 0 ]
}
check "--fullscreen fills the 1280x1024 screen; a key ends it with 0" fullscreen_fills_the_screen

[ "$FAILED" -eq 0 ] || { echo "--- the demo's standard error:"; cat demo.err; }
exit "$FAILED"
