#!/usr/bin/env bash
# CI's run on a fresh machine (.ci/run makes it): as root with a bare
# environment, in a clone of the commit, README's two commands, `./dev demo`
# with no display and then `./dev test`. Before them the line ./dev prints
# for a user (who cannot install) is checked, without running it; after
# them, that the run left /tmp as it found it. Each check is one PASS or FAIL
# line, counted with the suite's tests in the last line, "test: N passed, M
# failed". Exit status 0 when nothing failed.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2
PATH=/usr/bin:/bin  # a bare root shell's; ./dev adds the sbin folders itself
export PATH

passed=0 failed=0
check() {  # check NAME COMMAND...
  local name=$1
  shift
  if "$@"; then
    echo "PASS: $name"
    passed=$((passed + 1))
  else
    echo "FAIL: $name"
    failed=$((failed + 1))
  fi
}
work=$(mktemp -d /var/tmp/zentorix-ci.XXXXXX)
trap 'rm -rf "$work"' EXIT
tmp_before=$(ls -A /tmp)

# --- as a user ------------------------------------------------------------
# A newcomer's own clone; ./dev cannot install, and says what to run.
/usr/sbin/useradd --create-home newcomer
git clone --quiet . /home/newcomer/zentorix
chown -R newcomer: /home/newcomer/zentorix
as_user() {
  setpriv --reuid=newcomer --regid=newcomer --init-groups \
    env -i HOME=/home/newcomer PATH=/usr/bin:/bin bash --noprofile --norc -c "cd ~/zentorix && $1"
}

# The install line ./dev printed for COMMAND into FILE: its one line that
# starts with "su -c" (a minimal Debian has no sudo).
user_line() {
  local status=0
  as_user "./dev $1" >"$work/$1.user" 2>&1 || status=$?
  cat "$work/$1.user"
  [ "$status" -eq 1 ] || { echo "exit status $status, not 1"; return 1; }
  [ "$(grep -c "^  su -c '" "$work/$1.user")" -eq 1 ] || { echo "not one su -c line"; return 1; }
  sed -n "s/^  su -c '\(.*\)'\$/\1/p" "$work/$1.user" >"$work/$1.line"
}

# The line installs without recommends and names each package once; for
# ./dev test it first adds the arm64 architecture.
line_right() {
  local line packages
  line=$(cat "$work/$1.line")
  [[ $line == *"apt-get install --no-install-recommends "* ]] || { echo "recommends: $line"; return 1; }
  if [ "$1" = test ]; then
    [[ $line == "dpkg --add-architecture arm64 && apt-get update && apt-get install "* ]] ||
      { echo "no arm64 first: $line"; return 1; }
  fi
  packages=$(sed 's/.*apt-get install --no-install-recommends //' <<<"$line" | tr ' ' '\n')
  [ -z "$(sort <<<"$packages" | uniq -d)" ] || { echo "named twice: $(sort <<<"$packages" | uniq -d)"; return 1; }
  sed 's/.*apt-get install --no-install-recommends //' <<<"$line" >"$work/$1.packages"
}

# apt, asked to simulate the line's install, takes every package in it.
line_installs() {
  local packages=()
  read -ra packages <"$work/demo.packages"
  if ! { apt-get update -qq >/dev/null 2>&1 &&
    apt-get install --simulate --no-install-recommends "${packages[@]}" >"$work/simulated" 2>&1; }; then
    cat "$work/simulated" 2>/dev/null
    return 1
  fi
  grep -E '^[0-9]+ upgraded' "$work/simulated"
}

for command in demo test; do
  if user_line "$command"; then
    check "as a user, ./dev $command prints one line to install what it needs" true
    check "that line for ./dev $command leaves out recommends and names each package once" \
      line_right "$command"
  else
    check "as a user, ./dev $command prints one line to install what it needs" false
  fi
done
[ ! -s "$work/demo.packages" ] || check "apt takes the user's line for ./dev demo" line_installs
check "./dev help says what each command does and installs" \
  as_user './dev help | grep -q "^  uninstall" && ./dev --help >/dev/null'
/usr/sbin/userdel --remove newcomer 2>/dev/null

# --- as root: README's two commands -------------------------------------
demo_run() {
  ./dev demo 2>&1 | tee "$work/demo.out"
  [ "${PIPESTATUS[0]}" -eq 0 ] && grep -q '^Installing .*libsdl2-dev' "$work/demo.out" &&
    grep -q 'out/demo.png$' "$work/demo.out" && [ -s out/demo.png ]
}
check "./dev demo with no display installs, builds and makes out/demo.png" demo_run
# The root installed what the user was told to install.
same_install() {
  [ -s "$work/demo.packages" ] &&
    grep '^Installing ' "$work/demo.out" | grep -qF "Installing $(cat "$work/demo.packages") ("
}
check "./dev demo installed the packages of the user's line" same_install

./dev test 2>&1 | tee "$work/test.out"
summary=$(grep -E '^test: [0-9]+ passed, [0-9]+ failed$' "$work/test.out" | tail -n 1)
if [ -n "$summary" ]; then
  read -r _ suite_passed _ suite_failed _ <<<"$summary"
  passed=$((passed + suite_passed)) failed=$((failed + suite_failed))
else
  echo "FAIL: ./dev test ended without its summary line"
  failed=$((failed + 1))
fi

# --- and after ------------------------------------------------------------
# (The X servers' socket folder, /tmp/.X11-unix, is one a booted machine
# has anyway: systemd makes it at start.)
tmp_left() {
  local left
  left=$(comm -13 <(echo "$tmp_before") <(ls -A /tmp) | grep -vx '\.X11-unix')
  [ -z "$left" ] || { echo "left in /tmp: $(paste -sd ' ' <<<"$left")"; return 1; }
}
check "the run leaves /tmp as it found it" tmp_left
check "./dev recorded what it installed" test -s /var/lib/zentorix-dev/installed-packages

echo "test: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
