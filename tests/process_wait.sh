# Shared by the tests and tools that watch a running program (sourced): what
# /proc says of a process, and waits on it instead of on the clock, so that a
# slow or loaded machine only makes a test take longer. Each wait gives up
# after kProcessWaitSeconds (30 s; the tests' timeouts are longer) and
# returns 1.
# shellcheck shell=bash

readonly kProcessWaitSeconds=30

# The one-letter state of PID: R running, S asleep in a wait, ...
state_of() {  # pid
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  echo "${stat%% *}"
}

# User + system time in clock ticks of the whole process, or with `main` of
# its main thread alone.
cpu_ticks() {  # pid [main]
  local stat rest file="/proc/$1/stat"
  [[ "${2:-}" == main ]] && file="/proc/$1/task/$1/stat"
  stat=$(cat "$file" 2>/dev/null) || return 1
  rest=${stat##*) }
  # shellcheck disable=SC2086
  set -- $rest
  echo $((${12} + ${13}))
}

# The children of PID, from the kernel's list where it keeps one, else from
# each process's parent.
children_of() {  # pid
  if [[ -r "/proc/$1/task/$1/children" ]]; then
    cat "/proc/$1/task/$1/children" 2>/dev/null
    return 0
  fi
  local stat rest ppid
  for stat in /proc/[0-9]*/stat; do
    rest=$(cat "$stat" 2>/dev/null) || continue
    rest=${rest##*) }
    read -r _ ppid _ <<<"$rest"
    [[ "$ppid" == "$1" ]] && { stat=${stat#/proc/}; printf '%s ' "${stat%/stat}"; }
  done
  return 0
}

# The one child of PID (exit_report's command), once it has run PROGRAM:
# printed; returns 1 when there is none in time.
program_child() {  # pid program
  local want child deadline=$((SECONDS + kProcessWaitSeconds))
  want=$(readlink -f "$2")
  while ((SECONDS < deadline)); do
    [[ -d "/proc/$1" ]] || return 1
    child=$(children_of "$1")
    child=${child%% *}
    if [[ -n "$child" && "$(readlink "/proc/$child/exe" 2>/dev/null)" == "$want" ]]; then
      echo "$child"
      return 0
    fi
    sleep 0.02
  done
  return 1
}

# Returns once PID has a handler of its own for SIGNAL (a name such as TERM);
# a signal sent before then would end it by the default action.
await_handler() {  # pid signal
  local bit mask deadline=$((SECONDS + kProcessWaitSeconds))
  bit=$((1 << ($(kill -l "$2") - 1)))
  while ((SECONDS < deadline)); do
    mask=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$1/status" 2>/dev/null) || return 1
    [[ -n "$mask" ]] || return 1
    (((16#$mask & bit) != 0)) && return 0
    sleep 0.02
  done
  return 1
}

# Returns once PID is asleep (state S): blocked in a wait.
await_asleep() {  # pid
  local state deadline=$((SECONDS + kProcessWaitSeconds))
  while ((SECONDS < deadline)); do
    state=$(state_of "$1") || return 1
    [[ "$state" == S ]] && return 0
    sleep 0.02
  done
  return 1
}

# Returns once PID has a file under DIR open that holds more than BYTES.
await_open_file_over() {  # pid dir bytes
  local fd target size deadline=$((SECONDS + kProcessWaitSeconds))
  while ((SECONDS < deadline)); do
    [[ -d "/proc/$1/fd" ]] || return 1
    for fd in "/proc/$1/fd"/*; do
      target=$(readlink "$fd" 2>/dev/null) || continue
      [[ "$target" == "$2"/* ]] || continue
      size=$(stat -L -c %s "$fd" 2>/dev/null) || continue
      ((size > $3)) && return 0
    done
    sleep 0.02
  done
  return 1
}
