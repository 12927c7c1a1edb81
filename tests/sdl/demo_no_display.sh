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
((failed == 0)) && echo "PASS: one line naming the display, the message, exit 1"
exit "$failed"
