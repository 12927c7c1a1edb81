#!/usr/bin/env bash
# The 64-bit ARM package and its programs under qemu-user: the package holds
# what the amd64 package holds, its programs as aarch64 executables; the
# programs' code has no fused multiply-add; the runner gives the x86-64
# runner's traces and files byte for byte; the window opens on a private Xvfb,
# draws red and green and ends on a key. Each check prints "PASS: name" or
# "FAIL: name"; a missing tool is "SKIP: reason". The exit status is 1 when
# any check failed.
#   arm64_e2e.sh ARM64_DEB AMD64_DEB ARM64_BUILD_DIR LINUX_CAPTURE SOURCE_DIR
set -uo pipefail
DEB=$(realpath "$1")
AMD64_DEB=$(realpath "$2")
BUILD=$(realpath "$3")
CAPTURE=$(realpath "$4")
SRC=$(realpath "$5")
# shellcheck source=tests/check_lines.sh
source "$SRC/tests/check_lines.sh"

for tool in qemu-aarch64 aarch64-linux-gnu-objdump dpkg-deb file convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 0
  fi
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/zentorix-arm64.XXXXXX")
cleanup() { [ -n "${KEEP_WORK:-}" ] || rm -rf "$WORK"; }
trap cleanup EXIT

# Both packages unpacked, as dpkg would install them.
if ! dpkg-deb -x "$DEB" "$WORK/arm64" || ! dpkg-deb -x "$AMD64_DEB" "$WORK/amd64"; then
  fail "the packages unpack"
  exit 1
fi
BIN=$WORK/arm64/usr/bin

check "the package is for arm64" test "$(dpkg-deb -f "$DEB" Architecture)" = arm64
aarch64_programs() {
  local program kind
  for program in zentorix-demo zentorix-capture; do
    kind=$(file -b "$BIN/$program")
    echo "$program: $kind"
    [[ $kind == "ELF 64-bit LSB "*", ARM aarch64, "* ]] || return 1
  done
}
check "both programs in it are aarch64 executables" aarch64_programs
same_files() {
  diff <(dpkg-deb -c "$DEB" | awk '{ print $1, $6 }') \
    <(dpkg-deb -c "$AMD64_DEB" | awk '{ print $1, $6 }') &&
    diff -r --exclude=bin "$WORK/arm64" "$WORK/amd64"
}
check "the amd64 package's files, every one but the programs byte for byte" same_files
check "the amd64 package's dependencies" \
  test "$(dpkg-deb -f "$DEB" Depends)" = "$(dpkg-deb -f "$AMD64_DEB" Depends)"
if command -v lintian >/dev/null; then
  check "lintian finds no error in the arm64 package" lintian --allow-root --fail-on error "$DEB"
else
  echo "SKIP: lintian is not installed"
fi

check "no fused multiply-add in the programs' code" \
  "$SRC/tests/arm64/no_fused_multiply_add.sh" "$BUILD/src/hosts/frontends/headless/zentorix-capture" \
  "$BUILD/src/hosts/frontends/sdl/zentorix-demo"

cd "$WORK" || exit 1
arm() { timeout "${ARM_TIMEOUT:-120}" qemu-aarch64 "$@" </dev/null; }
helps() {
  arm "$BIN/zentorix-capture" --help | grep -q '^Usage: zentorix-capture' &&
    env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 qemu-aarch64 "$BIN/zentorix-demo" --help \
      </dev/null | grep -q '^Usage: zentorix-demo'
}
check "both programs answer --help under qemu" helps

# shellcheck source=tests/platform_traces.sh
source "$SRC/tests/platform_traces.sh"
same_numbers "$SRC" "$CAPTURE" arm64 arm64 arm "$BIN/zentorix-capture"

# The same libpng and giflib as on x86-64: the files too, not only the pixels.
check "--png: the x86-64 file byte for byte" cmp linux.png arm64.png
same_gif() {
  "$CAPTURE" --frames 40 --input demo.mouse --gif linux.gif </dev/null >/dev/null &&
    arm "$BIN/zentorix-capture" --frames 40 --input demo.mouse --gif arm64.gif >/dev/null &&
    cmp linux.gif arm64.gif
}
check "--gif: the x86-64 file byte for byte" same_gif

smoke=0
"$SRC/tests/arm64/demo_smoke.sh" "$BIN/zentorix-demo" || smoke=$?
case $smoke in
  0) pass "the window opens under qemu on its own Xvfb, draws red and green, a key ends it" ;;
  77) ;;  # the script said SKIP and why
  *) fail "the window opens under qemu on its own Xvfb, draws red and green, a key ends it" ;;
esac
exit "$FAILED"
