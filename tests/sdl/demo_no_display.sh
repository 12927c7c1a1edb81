#!/usr/bin/env bash
# zentorix-demo where no window can be opened: DISPLAY names a display that
# answers nothing and XDG_RUNTIME_DIR is unset, so the display libraries SDL
# tries have their own complaints. The user gets one line of ours on standard
# error naming the display, the program's message, and exit code 1 at once.
# Usage: demo_no_display.sh path/to/zentorix-demo
set -u
demo=${1:?usage: demo_no_display.sh path/to/zentorix-demo}
work=$(mktemp -d "${TMPDIR:-/tmp}/zentorix-nodisplay.XXXXXX")
trap 'rm -rf "$work"' EXIT

# No X server listens on a socket of this number, nor on its TCP port.
display="127.0.0.1:7391"
env -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER DISPLAY="$display" \
  timeout 10 "$demo" >"$work/out" 2>"$work/err" </dev/null
status=$?

failed=0
fail() { echo "FAIL: $*"; failed=1; }
expected="zentorix-demo: no window system: cannot open the display \"$display\""
[[ "$(cat "$work/err")" == "$expected" ]] ||
  fail "stderr is not the one line '$expected' but:"$'\n'"$(cat "$work/err")"
grep -qF "Maustreiber nicht geladen!!!" "$work/out" || fail "no \"Maustreiber nicht geladen!!!\""
((status == 1)) || fail "exit code $status, expected 1"

# At a terminal (script(1)'s), a line of ours below the message says that the
# program waits for Enter; Enter then ends it with exit code 1.
if command -v script >/dev/null; then
  printf '\n' | env -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER DISPLAY="$display" \
    timeout 10 script -qec "$(printf '%q' "$demo")" /dev/null >"$work/tty" 2>&1
  status=$?
  tr -d '\r' <"$work/tty" | grep -qx "Maustreiber nicht geladen!!!" ||
    fail "at a terminal, the message is not on a line of its own:"$'\n'"$(cat "$work/tty")"
  tr -d '\r' <"$work/tty" | grep -qx "zentorix-demo: the program waits for Enter" ||
    fail "at a terminal, no line says that the program waits for Enter"
  ((status == 1)) || fail "at a terminal: exit code $status, expected 1"
  grep -q "waits for Enter" "$work/err" && fail "without a terminal, a line on waiting for Enter"
fi
((failed == 0)) && echo "PASS: one line naming the display, the message, exit 1; at a terminal a line on the wait"
exit "$failed"
