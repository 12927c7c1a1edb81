#!/usr/bin/env bash
# Soak: zentorix-capture with the left button held (the scene turns every
# frame) for a short and a long run, and the peak memory (VmHWM) of each,
# taken from /proc when its frame loop has ended. Fails when the long run's
# peak is more than a few pages above the short run's in each of up to three
# pairs of runs: memory that grows with the frames.
#
#   tools/soak.sh [-c ZENTORIX_CAPTURE] [SHORT_FRAMES LONG_FRAMES]
#
# Defaults: build/src/hosts/frontends/headless/zentorix-capture, 10000 and 1000000
# frames (about half a minute). SOAK_MAX_GROWTH_KIB (default 64) is the growth
# allowed. Linux only (/proc, named pipes). The runs are made without address
# space randomisation (setarch -R), which otherwise moves the peak of equal
# runs by up to about 100 KiB; where that cannot be turned off, 256 KiB of
# growth is allowed.
#
# How a run is held at its end: --png goes to a named pipe that is already
# full, so the runner blocks writing the picture, after its last frame and
# after graphics are closed, until the pipe is drained. Its peak memory is read
# while it waits.
set -euo pipefail

capture=build/src/hosts/frontends/headless/zentorix-capture
if [[ "${1:-}" == -c ]]; then
  capture=${2:?-c needs the path of zentorix-capture}
  shift 2
fi
short=${1:-10000}
long=${2:-1000000}
max_growth=${SOAK_MAX_GROWTH_KIB:-64}
fixed_layout=(setarch -R)
if ! setarch -R true 2>/dev/null; then
  fixed_layout=()
  max_growth=${SOAK_MAX_GROWTH_KIB:-256}
  echo "soak: setarch -R does not work here; runs keep randomised layouts"
fi

[[ -x "$capture" ]] || { echo "soak: $capture is no program (build first, or pass -c)" >&2; exit 2; }
[[ -r /proc/self/status ]] || { echo "soak: needs /proc" >&2; exit 2; }
# shellcheck source=tests/process_wait.sh
source "$(dirname "$0")/../tests/process_wait.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/zentorix-soak.XXXXXX")
run_pid=""
cleanup() {
  if [[ -n "$run_pid" ]] && kill -0 "$run_pid" 2>/dev/null; then kill -KILL "$run_pid"; fi
  rm -rf "$work"
}
trap cleanup EXIT

printf '# the left button held from the first read on\n0 1 320 175\n' >"$work/left.mouse"

status_kib() {  # pid field
  sed -n "s/^$2:[[:space:]]*\([0-9]*\) kB$/\1/p" "/proc/$1/status"
}

# Whether PID, seen asleep, is blocked writing the full pipe. The kernel names
# the wait channel (…pipe_write); it shows "0" for a task that is running
# again by the time it is read, and where it hides wait channels altogether.
# Then the run counts as blocked only when it sleeps on, its CPU time still,
# for a tenth of a second.
blocked_on_pipe() {  # pid
  local wchan ticks
  wchan=$(cat "/proc/$1/wchan" 2>/dev/null || true)
  [[ "$wchan" == *pipe_write* ]] && return 0
  [[ "$wchan" == 0 || -z "$wchan" ]] || return 1
  ticks=$(cpu_ticks "$1") || return 1
  sleep 0.1
  [[ "$(state_of "$1")" == S && "$(cpu_ticks "$1")" == "$ticks" ]]
}

# Runs FRAMES frames and leaves in KiB the peak resident size in $peak and the
# anonymous memory resident at the end in $anon.
measure() {  # frames
  local fifo="$work/picture.fifo" hold drain start
  rm -f "$fifo"
  mkfifo "$fifo"
  exec {hold}<>"$fifo"  # a reader, so that the runner's open does not wait
  # Fill the pipe: written without waiting until it takes no more.
  dd if=/dev/zero of="$fifo" bs=4096 count=1024 oflag=nonblock 2>/dev/null || true

  start=$(date +%s.%N)
  "${fixed_layout[@]}" "$capture" --frames "$1" --input "$work/left.mouse" --png "$fifo" \
    >"$work/out.txt" 2>"$work/err.txt" </dev/null &
  run_pid=$!

  # Running frames it is R; blocked on the full pipe it sleeps (S).
  local state=""
  while state=$(state_of "$run_pid"); do
    [[ "$state" == S ]] && blocked_on_pipe "$run_pid" && break
    sleep 0.02
  done
  [[ "$state" == S ]] || {
    echo "soak: the runner ended before it wrote the picture:" >&2
    cat "$work/err.txt" >&2
    exit 1
  }
  peak=$(status_kib "$run_pid" VmHWM)
  anon=$(status_kib "$run_pid" RssAnon)
  file=$(status_kib "$run_pid" RssFile)
  elapsed=$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f", e - s }')

  exec {drain}<"$fifo"
  exec {hold}>&-
  cat <&"$drain" >/dev/null
  exec {drain}<&-
  local rc=0
  wait "$run_pid" || rc=$?
  run_pid=""
  if ((rc != 0)); then
    echo "soak: the runner of $1 frames exited with $rc:" >&2
    cat "$work/err.txt" >&2
    exit 1
  fi
}

measure 1  # brings the program and its libraries into the page cache: their
           # pages count to the peak, and fewer of them are mapped while cold

# One short and one long run; fails when the long one's memory is above the
# short one's by more than allowed.
compare_runs() {
  measure "$short"
  local short_peak=$peak short_anon=$anon short_file=$file
  printf 'frames %9d: peak %6d KiB (VmHWM), anonymous %6d KiB (RssAnon), %s s\n' \
    "$short" "$peak" "$anon" "$elapsed"
  measure "$long"
  printf 'frames %9d: peak %6d KiB (VmHWM), anonymous %6d KiB (RssAnon), %s s\n' \
    "$long" "$peak" "$anon" "$elapsed"

  # Pages of the program's files that a longer run happens to have mapped (the
  # kernel maps neighbours of a faulted page when they are in the page cache,
  # which other work on the machine decides) are no growth of the program's own.
  local file_growth=$((file - short_file))
  ((file_growth > 0)) || file_growth=0
  growth=$((peak - short_peak - file_growth))
  anon_growth=$((anon - short_anon))
  ((growth <= max_growth && anon_growth <= max_growth))
}

# The runs are the same from one time to the next, and so is memory that grows
# with the frames; the peak's reading is not quite: once on a busy machine a
# short run's peak read 272 KiB below that of every other run, with the same
# anonymous and file memory. So a pair that grows is run again, and only growth
# in every one of three pairs fails.
for attempt in 1 2 3; do
  if compare_runs; then
    echo "PASS: from $short to $long frames the peak changed by $growth KiB and the anonymous" \
      "memory by $anon_growth KiB (allowed: $max_growth KiB)"
    exit 0
  fi
  echo "from $short to $long frames the peak grew by $growth KiB and the anonymous memory by" \
    "$anon_growth KiB (allowed: $max_growth KiB); pair $attempt of 3"
done
echo "FAIL: in each of three pairs of runs the memory grew with the frames beyond $max_growth KiB"
exit 1
