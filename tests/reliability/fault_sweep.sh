#!/usr/bin/env bash
# Every system call of a run failed in turn (strace's fault injection): the
# runner's every call, one at a time; the window's calls on files from each
# of the last few of each kind on (its start-up is the X server's and the GL
# driver's, no output's). Each time its outputs stand on old files, replaced
# and with a second name (a hard link), and each time:
#   - every output holds its old bytes or the whole new ones (those of a run
#     without a fault), and a second name keeps the old ones;
#   - exit 0 only if every output is new;
#   - an output left old has its line on standard error ("OPTION: ..."),
#     unless the call failed was the very write of that line, or the program
#     never started (the loader could not map a library);
#   - nothing is left beside the outputs but a kept copy a line names
#     ("... kept in PATH"), which holds the whole new contents.
# Usage: fault_sweep.sh ZENTORIX_CAPTURE [ZENTORIX_DEMO]
# Exits 77 (skip) without strace, or where it cannot inject faults.
set -u

capture=$(realpath "${1:?usage: fault_sweep.sh ZENTORIX_CAPTURE [ZENTORIX_DEMO]}")
demo=${2:+$(realpath "$2")}
command -v strace >/dev/null || { echo "SKIP: no strace here"; exit 77; }
base=$(mktemp -d "${TMPDIR:-/tmp}/zentorix-sweep.XXXXXX")
trap 'rm -rf "$base"' EXIT
# Not failed: the calls that end or start the process, and two whose failure
# is no error return (brk answers the old break; futex has no EIO), for which
# glibc's own code crashes or aborts by design.
readonly calm=(execve exit_group exit rt_sigreturn brk futex)
failures=0 runs=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# is_new NAME FILE: FILE holds the whole new contents of output NAME: the
# runner's are those of a run without a fault, the window's (whose session
# differs from run to run) a whole script and a whole PNG.
is_new() {
  case $1 in
    *.mouse)
      [[ "$(head -n 1 "$2" 2>/dev/null)" == "# A zentorix-demo session"* ]] &&
        tail -n 1 "$2" | grep -Eq '^end (key|buttons|signal [0-9]+) [0-9]+$'
      ;;
    s.png) [[ "$(tail -c 8 "$2" 2>/dev/null | od -An -tx1 | tr -d ' \n')" == 49454e44ae426082 ]] ;;
    *) cmp -s "$2" "$base/ref/$1" ;;
  esac
}

error_for() {
  case $1 in
    mmap | munmap | mprotect | brk | mremap) echo ENOMEM ;;
    *) echo EIO ;;
  esac
}

# prepare DIR LINKED NAME...: DIR holds each NAME as the old file "old", with a
# second name NAME.link when LINKED is 1.
prepare() {
  local dir=$1 linked=$2 name
  shift 2
  rm -rf "$dir"
  mkdir -p "$dir"
  for name in "$@"; do
    echo old >"$dir/$name"
    ((linked)) && ln "$dir/$name" "$dir/$name.link"
  done
}

# check WHAT DIR RC LINKED OPTION=NAME...: the outputs of one run in DIR
# against the reference files in $base/ref, with its stderr in DIR/err.txt
# and strace's record in DIR/calls.txt.
check() {
  local what=$1 dir=$2 rc=$3 linked=$4 pair option name all_new=1 allowed
  shift 4
  local err="$dir/err.txt"
  # The run never reached its main: nothing can be said, nothing was touched.
  # The call failed came before the program's main ignored SIGPIPE, its
  # first step: the loader's or the C library's start, which nothing of the
  # program's can answer.
  local unstarted=0
  awk '/\(INJECTED\)/ { exit 0 } /^rt_sigaction\(SIGPIPE/ { exit 1 }' "$dir/calls.txt" &&
    unstarted=1
  local line_lost=0
  grep -q '^write(2,.*(INJECTED)' "$dir/calls.txt" && line_lost=1
  allowed=" err.txt calls.txt "
  for pair in "$@"; do
    option=${pair%%=*} name=${pair#*=}
    allowed+="$name $name.link "
    if is_new "$name" "$dir/$name"; then
      :
    elif [[ "$(cat "$dir/$name" 2>/dev/null)" == old ]]; then
      all_new=0
      if ((!unstarted && !line_lost)) && ! grep -q "^[a-z-]*: $option: " "$err"; then
        fail "$what: $name old, and no line for $option: $(head -c 600 "$err")"
      fi
    else
      fail "$what: $name is neither old nor the whole new file ($(stat -c %s "$dir/$name" 2>&1) bytes)"
    fi
    if ((linked)) && [[ "$(cat "$dir/$name.link")" != old ]]; then
      fail "$what: $name.link no longer holds the old contents"
    fi
  done
  if ((rc == 0 && !all_new)); then fail "$what: exit 0 with an output not written"; fi
  # Killed by a fault of its own (SIGILL, SIGABRT, SIGBUS, SIGFPE, SIGKILL,
  # SIGSEGV); 128 + a stop signal is an exit of the program's own.
  if ((!unstarted)) && [[ " 132 134 135 136 137 139 " == *" $rc "* ]]; then
    fail "$what: died by signal $((rc - 128)): $(head -c 300 "$err")"
  fi
  # A kept copy is named by its line and whole.
  local kept
  while read -r kept; do
    [[ -n "$kept" ]] || continue
    allowed+="$(basename "$kept") "
    local of=${kept##*/}
    of=${of/-kept/}
    of=${of/-[0-9]./.}
    is_new "$of" "$dir/$kept" || fail "$what: the kept copy $kept is not the whole new file"
  done < <(sed -n 's/.*; the new contents are kept in \(.*\)$/\1/p' "$err")
  local entry
  for entry in "$dir"/* "$dir"/.[!.]*; do
    [[ -e "$entry" ]] || continue
    [[ "$allowed" == *" $(basename "$entry") "* ]] ||
      fail "$what: $(basename "$entry") left behind"
  done
}

# sweep_capture LINKED: every call of a runner's run failed in turn.
sweep_capture() {
  local linked=$1 dir="$base/capture" name calls n
  local outputs=(--trace=t.trace --png=p.png --gif=g.gif)
  local args=(--frames 30 --trace t.trace --png p.png --gif g.gif)
  prepare "$dir" "$linked" t.trace p.png g.gif
  (cd "$dir" && strace -qq -c -o ../counts.txt "$capture" "${args[@]}" >/dev/null 2>&1) ||
    { fail "capture: the run without a fault failed"; return; }
  while read -r name calls; do
    [[ " ${calm[*]} " == *" $name "* ]] && continue
    for ((n = 1; n <= calls; n++)); do
      prepare "$dir" "$linked" t.trace p.png g.gif
      (cd "$dir" && exec strace -qq -o calls.txt -e trace="$name,rt_sigaction" \
        -e inject="$name:error=$(error_for "$name"):when=$n" \
        "$capture" "${args[@]}" >/dev/null 2>err.txt </dev/null)
      local status=$? before=$failures
      check "capture (linked $linked), $name #$n" "$dir" "$status" "$linked" "${outputs[@]}"
      ((failures == before)) || cp -r "$dir" "$base/../zentorix-sweep-failed-$name-$n" 2>/dev/null
      runs=$((runs + 1))
    done
  done < <(awk 'NR > 2 && $NF != "total" && $1 !~ /^-/ { print $NF, $4 }' "$base/counts.txt")
}

# The reference outputs, from runs without a fault.
mkdir -p "$base/ref"
(cd "$base/ref" && "$capture" --frames 30 --trace t.trace --png p.png --gif g.gif >/dev/null) ||
  { echo "FAIL: the runner's reference run"; exit 1; }
# Where strace cannot inject (no ptrace here), the sweep cannot be made.
if ! strace -qq -o /dev/null -e inject=getpid:retval=1 true 2>/dev/null; then
  echo "SKIP: strace cannot inject faults here"
  exit 77
fi

for linked in 0 1; do
  before=$runs
  sweep_capture "$linked"
  echo "zentorix-capture, linked $linked: $((runs - before)) runs, each call failed once"
done

if [[ -n "$demo" ]] && command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  # shellcheck source=tests/reliability/fault_sweep_demo.sh
  source "$(dirname "$0")/fault_sweep_demo.sh"
fi

((failures == 0)) || { echo "$failures failures in $runs runs"; exit 1; }
echo "every check held in $runs runs"
