#!/usr/bin/env bash
# The mouse script is read as the program asks for the mouse, so its length
# costs no memory: a run through a script of SCRIPT_LINES lines (default
# 400,000) peaks where a run through 2,000 lines does, within
# SCRIPT_MAX_GROWTH_KIB (default 1024, some 2.6 bytes a line; the whole
# script held in memory would take some 40 bytes a line, 16 MB). A slow
# build runs fewer lines with the allowance cut in the same proportion, so
# that it proves as much per line. The same holds through
# a pipe and without --frames, where the script is read through once for its
# end line and then again, from a copy on disk: the run peaks where it does
# from the file, and gives the same picture. An endless pipe without --frames
# stays as small until SIGINT ends it.
# Usage: script_memory.sh ZENTORIX_CAPTURE EXIT_REPORT
set -u

capture=${1:?usage: script_memory.sh ZENTORIX_CAPTURE EXIT_REPORT}
report=${2:?}
max_growth=${SCRIPT_MAX_GROWTH_KIB:-1024}
lines=${SCRIPT_LINES:-400000}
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
long=$(peak "$lines")
echo "peak memory: $short KiB through 2,000 script lines, $long KiB through $lines"
((long - short <= max_growth)) || { echo "FAIL: grew by $((long - short)) KiB"; exit 1; }

# The same script without --frames, from the file and through a pipe: the
# peak of each, and its PNG.
TMPDIR=$work "$report" "$work/how" "$capture" --input "$work/s.mouse" --png "$work/file.png" \
  >/dev/null 2>"$work/err"
[[ "$(head -n 1 "$work/how")" == "exit 0" ]] ||
  { echo "FAIL: file without --frames: $(head -n 1 "$work/how"): $(cat "$work/err")"; exit 1; }
from_file=$(sed -n 's/^peak //p' "$work/how")
# shellcheck disable=SC2002 # the script through a pipe, not a file
cat "$work/s.mouse" | TMPDIR=$work "$report" "$work/how" "$capture" --input /dev/stdin \
  --png "$work/pipe.png" >/dev/null 2>"$work/err"
from_pipe=$(sed -n 's/^peak //p' "$work/how")
[[ "$(head -n 1 "$work/how")" == "exit 0" ]] ||
  { echo "FAIL: pipe without --frames: $(head -n 1 "$work/how"): $(cat "$work/err")"; exit 1; }
echo "without --frames: $from_file KiB from the file, $from_pipe KiB through a pipe"
((from_pipe - from_file <= max_growth)) ||
  { echo "FAIL: through a pipe it grew by $((from_pipe - from_file)) KiB"; exit 1; }
cmp -s "$work/file.png" "$work/pipe.png" || { echo "FAIL: the pictures differ"; exit 1; }
! find "$work" -mindepth 1 -maxdepth 1 -printf '%f\n' |
  grep -q -v -e '^s\.mouse$' -e '^how$' -e '^err$' -e '\.png$' ||
  { echo "FAIL: files left behind: $(ls -A "$work")"; exit 1; }

# An endless script through a pipe, without --frames: its end line never
# comes, and the run waits for it in little memory until SIGINT.
(TMPDIR=$work exec "$report" "$work/how" "$capture" --input /dev/stdin --png "$work/endless.png" \
  < <(awk 'BEGIN { for (i = 1; ; i++) print i, 0, i % 640, i % 350 }') >/dev/null 2>"$work/err") &
run=$!
# The runner (a child of exit_report, beside awk) catches SIGINT once it has
# set up its handlers; it then reads the pipe for 2 s.
catches_sigint() {
  local child mask
  # shellcheck disable=SC2013 # one line of process ids
  for child in $(cat "/proc/$run/task/$run/children" 2>/dev/null); do
    [[ "$(cat "/proc/$child/comm" 2>/dev/null)" == zentorix-captur* ]] || continue
    mask=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$child/status" 2>/dev/null)
    [[ -n "$mask" ]] && (((16#$mask >> 1) & 1)) && return 0
  done
  return 1
}
for _ in $(seq 200); do
  catches_sigint && break
  sleep 0.05
done
sleep 2
kill -INT "$run"
wait "$run"
endless=$(sed -n 's/^peak //p' "$work/how")
[[ "$(head -n 1 "$work/how")" == "exit 130" ]] ||
  { echo "FAIL: endless pipe: $(head -n 1 "$work/how"): $(cat "$work/err")"; exit 1; }
echo "an endless pipe without --frames, 2 s: $endless KiB"
((endless - from_file <= max_growth)) || { echo "FAIL: endless pipe: $endless KiB"; exit 1; }
echo "PASS"
