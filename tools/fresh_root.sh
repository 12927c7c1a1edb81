#!/usr/bin/env bash
# A fresh machine for one run: a minimal Debian 12 (mmdebstrap
# --variant=minbase, plus git) made from this machine's own apt sources, this
# checkout's HEAD cloned into it as /root/zentorix, and SCRIPT run there by
# bash as root with a bare environment (HOME=/root, PATH=/usr/bin:/bin; CI and
# JOBS passed on where set). /proc and /sys (read-only) are mounted in, a /dev of its own
# (device nodes, pseudo-terminals, shared memory), and this machine's apt
# cache on /var/cache/apt/archives
# (packages fetched once serve the next run). At the end, whatever happened,
# the processes left inside are stopped, everything is unmounted (lazily where
# a mount is still busy) and the root removed, once nothing is mounted under it.
#
# Usage: tools/fresh_root.sh SCRIPT      (as root; SCRIPT is bash code, with
# no standard input; Ctrl+C or SIGTERM ends it and takes the root away)
# Exit status: SCRIPT's; 2 for a bad call, 3 when the root cannot be made.
# FRESH_ROOT_PARENT is where the root is made (default /var/tmp).
set -euo pipefail
shopt -s inherit_errexit nullglob

if [ $# -ne 1 ]; then
  echo "usage: tools/fresh_root.sh SCRIPT" >&2
  exit 2
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "fresh_root: making a root needs root" >&2
  exit 2
fi
script=$1
checkout=$(cd "$(dirname "$0")/.." && pwd)
for dir in /usr/local/sbin /usr/sbin /sbin; do
  [[ ":$PATH:" == *":$dir:"* ]] || PATH=$PATH:$dir
done
export PATH

if ! command -v mmdebstrap >/dev/null; then
  echo "fresh_root: installing mmdebstrap"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap >/dev/null
fi

top=$(mktemp -d "${FRESH_ROOT_PARENT:-/var/tmp}/zentorix-fresh.XXXXXX")
fs=$top/root
mounted=()  # in the order mounted; unmounted in reverse

# The mount points under the root, deepest first.
mounts_under_root() {
  findmnt -rn -o TARGET | awk -v p="$fs/" 'index($0 "/", p) == 1' | sort -r
}

cleanup() {
  local status=$? pid link i left
  trap - EXIT INT TERM HUP
  # Whatever still runs inside (an X server, wineserver, a browser).
  for pid in /proc/[0-9]*; do
    link=$(readlink "$pid/root" 2>/dev/null) || continue
    if [ "$link" = "$fs" ]; then kill -KILL "${pid#/proc/}" 2>/dev/null || true; fi
  done
  sleep 0.5
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -R "${mounted[$i]}" 2>/dev/null || umount -R -l "${mounted[$i]}" 2>/dev/null || true
  done
  while IFS= read -r left; do
    [ -n "$left" ] && { umount "$left" 2>/dev/null || umount -l "$left" 2>/dev/null || true; }
  done < <(mounts_under_root)
  left=$(mounts_under_root)
  if [ -n "$left" ]; then
    echo "fresh_root: still mounted, so $top is left in place:" >&2
    sed 's/^/  /' <<<"$left" >&2
    [ "$status" -ne 0 ] || status=1
  else
    rm -rf --one-file-system "$top"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# This machine's sources, each file as it is, and the apt settings that say
# how they are fetched (an archive snapshot's dates, a proxy).
sources=()
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  grep -qE '^[[:space:]]*[^#[:space:]]' "$file" 2>/dev/null && sources+=("$file")
done
if [ ${#sources[@]} -eq 0 ]; then
  echo "fresh_root: no apt sources in /etc/apt" >&2
  exit 3
fi
aptopts=()
while IFS= read -r line; do
  aptopts+=(--aptopt="$line")
done < <(apt-config dump | grep -E '^Acquire::(Check-Valid-Until|Check-Date|https?::Proxy|Retries) ' || true)

start=$SECONDS
echo "fresh_root: making a minimal Debian 12 in $fs"
if ! mmdebstrap --variant=minbase --include=git --quiet "${aptopts[@]}" bookworm "$fs" "${sources[@]}" \
  >"$top/mmdebstrap.log" 2>&1; then
  cat "$top/mmdebstrap.log" >&2
  exit 3
fi
echo "fresh_root: made in $((SECONDS - start)) s"

mount -t proc proc "$fs/proc"
mounted+=("$fs/proc")
mount -t sysfs -o ro,nosuid,nodev,noexec sysfs "$fs/sys"
mounted+=("$fs/sys")
# A /dev of the root's own, as a container's: the usual device nodes, its
# own pseudo-terminals and shared memory. Nothing inside can then remove or
# replace a device of this machine's (a test that writes over /dev/null).
mount -t tmpfs -o mode=755,nosuid dev "$fs/dev"
mounted+=("$fs/dev")
for node in null:1:3 zero:1:5 full:1:7 random:1:8 urandom:1:9 tty:5:0; do
  IFS=: read -r name major minor <<<"$node"
  mknod -m 666 "$fs/dev/$name" c "$major" "$minor"
done
mkdir -p "$fs/dev/pts" "$fs/dev/shm"
mount -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts "$fs/dev/pts"
mounted+=("$fs/dev/pts")
ln -s pts/ptmx "$fs/dev/ptmx"
mount -t tmpfs -o mode=1777,nosuid,nodev shm "$fs/dev/shm"
mounted+=("$fs/dev/shm")
ln -s /proc/self/fd "$fs/dev/fd"
ln -s /proc/self/fd/0 "$fs/dev/stdin"
ln -s /proc/self/fd/1 "$fs/dev/stdout"
ln -s /proc/self/fd/2 "$fs/dev/stderr"
mkdir -p /var/cache/apt/archives/partial "$fs/var/cache/apt/archives"
mount --bind /var/cache/apt/archives "$fs/var/cache/apt/archives"
mounted+=("$fs/var/cache/apt/archives")
# Names resolve as on this machine (the root's own is empty).
cp /etc/resolv.conf "$fs/etc/resolv.conf" 2>/dev/null || true

git clone --quiet --no-hardlinks "$checkout" "$fs/root/zentorix"

envs=(HOME=/root PATH=/usr/bin:/bin)
[ -z "${CI:-}" ] || envs+=("CI=$CI")
[ -z "${JOBS:-}" ] || envs+=("JOBS=$JOBS")
# In the background, so that a signal to this script ends the run at once
# (bash runs a trap only once the command in the foreground has ended).
chroot "$fs" /usr/bin/env -i "${envs[@]}" /bin/bash --noprofile --norc -c "cd /root/zentorix && $script" \
  </dev/null &
status=0
wait "$!" || status=$?
exit "$status"
