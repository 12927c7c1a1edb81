#!/usr/bin/env bash
# The mouse script is read as the program asks for the mouse, so its length
# costs no memory: a run through a script of 400,000 lines peaks where a run
# through 2,000 lines does, within SCRIPT_MAX_GROWTH_KIB (default 1024; the
# whole script held in memory would take some 16 MB).
# Usage: script_memory.sh ZENTORIX_CAPTURE EXIT_REPORT
set -u

capture=${1:?usage: script_memory.sh ZENTORIX_CAPTURE EXIT_REPORT}
report=${2:?}
max_growth=${SCRIPT_MAX_GROWTH_KIB:-1024}
work=$(mktemp -d "${TMPDIR:-/tmp}/zentorix-script-memory.XXXXXX")
trap 'rm -rf "$work"' EXIT

# peak LINES: the runner's peak memory in KiB through a script of LINES events,
# one for every read, the end line last.
peak() {
  seq 0 $(($1 - 1)) | awk '{ print $1, $1 % 2, $1 % 640, $1 % 350 }' >"$work/s.mouse"
  echo "end key $1" >>"$work/s.mouse"
  "$report" "$work/how" "$capture" --frames "$1" --input "$work/s.mouse" >/dev/null 2>"$work/err" ||
    { echo "FAIL: exit_report"; exit 1; }
  [[ "$(head -n 1 "$work/how")" == "exit 0" ]] ||
    { echo "FAIL: $1 lines: $(head -n 1 "$work/how"): $(cat "$work/err")"; exit 1; }
  sed -n 's/^peak //p' "$work/how"
}

short=$(peak 2000)
long=$(peak 400000)
echo "peak memory: $short KiB through 2,000 script lines, $long KiB through 400,000"
((long - short <= max_growth)) || { echo "FAIL: grew by $((long - short)) KiB"; exit 1; }
echo "PASS"
