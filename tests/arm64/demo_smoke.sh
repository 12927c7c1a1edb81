#!/usr/bin/env bash
# The ARM zentorix-demo under qemu-user on a virtual X display of its own: its
# window opens, the picture shows the red and the green eye, and a key ends
# it with exit 0. Emulated, it is slow; how slow is no measure of anything.
# Usage: demo_smoke.sh path/to/zentorix-demo (an aarch64 program)
# Exits 77 (skip) when Xvfb, xdotool, qemu-aarch64 or ImageMagick are missing.
set -u

demo=${1:?usage: demo_smoke.sh path/to/zentorix-demo}
tools=(qemu-aarch64 import convert)
work=$(mktemp -d "${TMPDIR:-/tmp}/zentorix-arm64-window.XXXXXX")
# shellcheck source=tests/x_session.sh
source "$(dirname "$0")/../x_session.sh"

start_demo smoke qemu-aarch64

# The palette's red and green of the two eyes, polled for a loaded machine.
red_and_green() {
  local histogram
  histogram=$(import -window "$window_id" "$work/shot.png" 2>/dev/null &&
    convert "$work/shot.png" -format %c histogram:info:-) &&
    grep -qi '#AA0000' <<<"$histogram" && grep -qi '#00AA00' <<<"$histogram"
}
deadline=$((SECONDS + 30))
until red_and_green; do
  ((SECONDS < deadline)) || fail "no red (#AA0000) and green (#00AA00) in the window after 30 s"
  sleep 0.3
done
echo "the window shows red and green"

xdotool key --window "$window_id" a 2>/dev/null
await_exit "after a key" 30
[[ $status == 0 ]] || fail "a key ended it with $status, not 0"
grep -q '^Erste Zentorix-Demo' "$work/smoke.out" || fail "no banner on standard output"
echo "a key ends it with exit 0"
passed=1
