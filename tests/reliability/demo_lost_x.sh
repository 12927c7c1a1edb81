#!/usr/bin/env bash
# The window taken away from outside while zentorix-demo records a session:
# its X server killed, its connection killed (xkill), its window destroyed
# by another client (xdotool windowclose). Each time the session ends as if
# the window had been closed: exit 4 within moments, one line of the demo's
# own on stderr (none of Xlib's), the record with its end line and a comment
# that says how it ended, and the last page as a PNG, which the record
# replays to in zentorix-capture.
# Usage: demo_lost_x.sh ZENTORIX_DEMO ZENTORIX_CAPTURE
# Exits 77 (skip) when Xvfb, xdotool or xkill are not installed.
set -u

demo=${1:?usage: demo_lost_x.sh ZENTORIX_DEMO ZENTORIX_CAPTURE}
capture=${2:?usage: demo_lost_x.sh ZENTORIX_DEMO ZENTORIX_CAPTURE}
[[ "$capture" == /* ]] || capture="$PWD/$capture"
tools=(xkill cmp)
work=$(mktemp -d "${TMPDIR:-/tmp}/zentorix-lost-x.XXXXXX")
# shellcheck source=tests/x_session.sh
source "$(dirname "$0")/../x_session.sh"

# take_away HOW: what happens to the window.
take_away() {
  case "$1" in
    server) kill "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null; xvfb_pid="" ;;
    xkill) xkill -id "$window_id" >/dev/null ;;
    windowclose) xdotool windowclose "$window_id" ;;
  esac
}

# What the demo says of it.
said() {  # HOW
  if [[ "$1" == windowclose ]]; then
    echo "the window was destroyed from outside"
  else
    echo "the connection to the X server \"$DISPLAY\" was lost"
  fi
}

for how in server xkill windowclose; do
  [[ -n "$xvfb_pid" ]] || start_x 24
  what=$(said "$how")
  open_demo "$how" --record "$how.mouse" --screenshot "$how.png"
  window_geometry
  xdotool mousemove "$((win_x + win_w / 2))" "$((win_y + win_h / 3))"
  xdotool mousedown 1
  sleep 0.5
  take_away "$how"
  await_exit "$how" 3
  [[ -n "$xvfb_pid" ]] && xdotool mouseup 1
  ((status == 4)) || fail "$how: exit $status, expected 4"
  line="zentorix-demo: $what; the session ends as if the window were closed"
  [[ "$(cat "$work/$how.err")" == "$line" ]] ||
    fail "$how: stderr is [$(cat "$work/$how.err")], expected [$line]"
  tail -n 2 "$work/$how.mouse" >"$work/$how.end"
  end=$(head -n 1 "$work/$how.end")
  note=$(tail -n 1 "$work/$how.end")
  [[ "$end" =~ ^end\ key\ [0-9]+$ ]] || fail "$how: the record ends with [$end]"
  [[ "$note" == "# the window went away: $what" ]] || fail "$how: the record's note is [$note]"
  (cd "$work" && "$capture" --input "$how.mouse" --png "$how.replay.png" >/dev/null 2>&1) ||
    fail "$how: the record does not replay"
  cmp -s "$work/$how.png" "$work/$how.replay.png" ||
    fail "$how: the screenshot is not the page the record replays to"
  echo "$how: exit 4, [$end], the screenshot is the replay's picture"
done

passed=1
echo "PASS"
