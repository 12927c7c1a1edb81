#!/usr/bin/env bash
# An output's contents reach the disk before it takes the old file's name,
# and the folder's entry after: the system calls of a run, in strace's
# record, show for each output fdatasync on its new file before the rename
# onto the target, and fsync of the folder after it.
# Usage: outputs_reach_the_disk.sh ZENTORIX_CAPTURE
set -u

capture=$(realpath "${1:?usage: outputs_reach_the_disk.sh ZENTORIX_CAPTURE}")
command -v strace >/dev/null || { echo "no strace here"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/zentorix-sync.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

fail() {
  echo "FAIL: $*"
  exit 1
}

# LeakSanitizer cannot run under ptrace: a sanitizer build's leak check is off
# for the traced run.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
strace -o calls.txt -qq -e trace=fdatasync,fsync,rename,renameat,renameat2,linkat,openat \
  "$capture" --frames 3 --trace t.trace --png p.png --gif g.gif >/dev/null 2>err.txt ||
  fail "the run failed: $(cat err.txt)"
for target in t.trace p.png g.gif; do
  # The new file's descriptor is the one linked into place from /proc.
  awk -v target="$target" '
    /^fdatasync\(/ { sub(/^fdatasync\(/, ""); sub(/\).*/, ""); synced[$0] = 1 }
    /^linkat\(.*\/proc\/self\/fd\// {
      match($0, /fd\/[0-9]+/); fd = substr($0, RSTART + 3, RLENGTH - 3)
      if (!(fd in synced)) { print "linked before its data was synced: " $0; bad = 1 }
      linked = 1
    }
    /^rename/ && index($0, "\"" target "\")") {
      if (!linked) { print "renamed without a synced new file: " $0; bad = 1 }
      renamed = 1; next
    }
    renamed && /^openat\(.*O_DIRECTORY/ { opened = 1; next }
    renamed && opened && /^fsync\(/ { folder = 1; exit }
    END {
      if (!renamed) { print "no rename onto " target; bad = 1 }
      else if (!folder) { print "the folder was not synced after " target " took its name"; bad = 1 }
      exit bad
    }' calls.txt || fail "$target"
  # Each output's own record starts after the previous one's folder sync.
  sed -i "0,/\"$target\")/d" calls.txt
done
echo "each output synced before its rename, and its folder after"
