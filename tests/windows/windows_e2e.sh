#!/usr/bin/env bash
# The Windows programs from the zip, under wine on a fresh prefix and a
# private Xvfb display: they start there; every golden script's trace is the
# Linux runner's, byte for byte, also under folders whose names are beyond the
# ANSI code page and past 260 characters; the window shows, within the
# screen, takes the pointer, the left button, a key and Ctrl+C, and what it
# records replays on Linux to its screenshot; the programs carry their icon,
# version and manifest, and speak of Windows in their help.
# Each check prints "PASS: name" or "FAIL: name"; a missing tool is
# "SKIP: reason". The exit status is 1 when any check failed.
#   windows_e2e.sh ZIP LINUX_CAPTURE SOURCE_DIR
set -uo pipefail
ZIP=$(realpath "$1")
CAPTURE=$(realpath "$2")
SRC=$(realpath "$3")
# shellcheck source=tests/check_lines.sh
source "$SRC/tests/check_lines.sh"

for tool in wine Xvfb xdotool import convert script python3 x86_64-w64-mingw32-objdump \
  x86_64-w64-mingw32-gcc; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 0
  fi
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/zentorix-windows.XXXXXX")
export WINEPREFIX=$WORK/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Arguments reach wine as UTF-8 whatever the caller's locale; the prefix's
# ANSI code page is then 1252, as on a Western European Windows.
export LC_ALL=C.UTF-8
XVFB_PID=""
cleanup() {
  [ -d "$WINEPREFIX" ] && timeout 20 wineserver -k >/dev/null 2>&1
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  [ -n "${KEEP_WORK:-}" ] || rm -rf "$WORK"
}
trap cleanup EXIT

# The display first, so that the prefix is made for it; -displayfd picks a
# free display number and says which once the server listens.
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
read -r -t 20 -u "$display_fd" display_number || { fail "Xvfb starts"; exit 1; }
export DISPLAY=:$display_number
if ! timeout 120 wineboot -i >"$WORK/wineboot.log" 2>&1; then
  cat "$WORK/wineboot.log"
  fail "wineboot makes a fresh prefix"
  exit 1
fi
timeout 60 wineserver -w

# The zip as a Windows user gets it.
mkdir -p "$WORK/unpacked"
(cd "$WORK/unpacked" && cmake -E tar xf "$ZIP") || { fail "the zip unpacks"; exit 1; }
APP=$WORK/unpacked/zentorix-windows-x86_64
check "the zip holds zentorix-demo.exe, zentorix-capture.exe and README.txt" \
  test -s "$APP/zentorix-demo.exe" -a -s "$APP/zentorix-capture.exe" -a -s "$APP/README.txt"
VERSION=$(sed -n 's/^project(zentorix VERSION \([0-9.]*\).*/\1/p' "$SRC/CMakeLists.txt")
check "the zip holds the licence, LICENSE.txt, with Notepad's line ends" \
  cmp <(tr -d '\r' <"$APP/LICENSE.txt") "$SRC/LICENSE"
check "README.txt names the version, $VERSION" grep -q "^Zentorix demo $VERSION for Windows" "$APP/README.txt"

# Explorer's icon, Properties' version details and the manifest: resource
# types 3 and 14 (the icon's images and its group), 16 and 24.
resource_types() {
  x86_64-w64-mingw32-objdump -p "$1" | sed -n '/The .rsrc Resource Directory/,$p' |
    sed -n 's/^0[0-9a-f]*   Entry: ID: 0x0*\([0-9a-f]*\),.*/\1/p' | tr '\n' ' '
}
for exe in zentorix-demo.exe zentorix-capture.exe; do
  types=$(resource_types "$APP/$exe")
  check "$exe has an icon, its group, version information and a manifest (types: $types)" \
    test "$types" = "3 e 10 18 "
done
cd "$APP" || exit 1

# wine with a time limit; standard input empty, as in CI.
win() { timeout "${WIN_TIMEOUT:-60}" wine "$@" </dev/null; }

starts_on_clean_prefix() {
  win zentorix-capture.exe --help >help-capture.txt 2>&1 &&
    grep -q '^Usage: zentorix-capture' help-capture.txt &&
    win zentorix-demo.exe --help >help-demo.txt 2>&1 &&
    grep -q '^Usage: zentorix-demo' help-demo.txt
}
check "both programs start on a clean prefix (--help)" starts_on_clean_prefix

slash_question_is_help() {
  win zentorix-capture.exe /? >slash-capture.txt 2>&1 && cmp slash-capture.txt help-capture.txt &&
    win zentorix-demo.exe /? >slash-demo.txt 2>&1 && cmp slash-demo.txt help-demo.txt
}
check "/? gives each program's --help" slash_question_is_help
# Neither help speaks of POSIX signals, an X server, symbolic links, modes
# and owners or /dev; both say Ctrl+C.
help_speaks_of_windows() {
  local file status=0
  for file in help-capture.txt help-demo.txt; do
    if grep -nE 'SIG(INT|TERM|HUP)|X server|symbolic link|mode and owner|/dev/' "$file"; then
      status=1
    fi
    grep -q 'Ctrl+C' "$file" || status=1
    # As on Linux, no line wider than 79 columns.
    if tr -d '\r' <"$file" | awk 'length($0) > 79 { print; wide = 1 } END { exit !wide }'; then
      status=1
    fi
  done
  return "$status"
}
check "the Windows help names Ctrl+C, and no signal, X server, link, owner or /dev; 79 columns" \
  help_speaks_of_windows
version_line() {  # program
  local out status=0
  out=$(win "$1" --version 2>&1) || status=$?
  echo "$out"
  if [ "$status" -eq 0 ] && grep -q "$VERSION" <<<"$out"; then
    pass "$1 --version says $VERSION"
  else
    fail "$1 --version says $VERSION"
  fi
}
version_line zentorix-capture.exe
version_line zentorix-demo.exe

# The traces and the picture every platform's build gives as Linux's does.
# shellcheck source=tests/platform_traces.sh
source "$SRC/tests/platform_traces.sh"
same_numbers "$SRC" "$CAPTURE" Windows windows win zentorix-capture.exe

# Folders under C:\users\Public whose names the ANSI code page (1252) has,
# and has not: the script read, the trace the Linux one, the picture made.
PUBLIC=$WINEPREFIX/drive_c/users/Public
same_under() {  # folder (under C:\users\Public)
  local dir="$PUBLIC/$1" win_dir="C:\\users\\Public\\${1//\//\\}"
  mkdir -p "$dir" && cp arm.mouse "$dir/" &&
    win zentorix-capture.exe --frames 2 --input "$win_dir\\arm.mouse" --trace "$win_dir\\a.trace" \
      --png "$win_dir\\a.png" >/dev/null &&
    cmp "$dir/a.trace" "$SRC/tests/golden/arm.trace" && [ -s "$dir/a.png" ] &&
    ! compgen -G "$dir/.zentorix-new.*" >/dev/null
}
check "under C:\\users\\Public\\Jörg\\My Demos: the script read, the golden trace, the PNG" \
  same_under "Jörg/My Demos"
check "under C:\\users\\Public\\Дмитрий 日本: the script read, the golden trace, the PNG" \
  same_under "Дмитрий 日本"
# A message naming such a path comes out in UTF-8 where it is no console.
message_in_utf8() {
  local status=0
  win zentorix-capture.exe --input 'C:\users\Public\Дмитрий 日本\none.mouse' >/dev/null \
    2>missing.err || status=$?
  cat missing.err
  [ "$status" -eq 2 ] && grep -q 'Дмитрий 日本\\none.mouse' missing.err
}
check "a missing script under a Cyrillic and Japanese path: exit 2, the path in UTF-8" \
  message_in_utf8
# On a console (a terminal gives wine one) the same message shows those
# characters themselves, whatever the console's code page.
message_on_console() {
  script -qfc "timeout 60 wine zentorix-capture.exe --input 'C:\\users\\Public\\Дмитрий 日本\\none.mouse'" \
    /dev/null </dev/null >console-message.out 2>&1
  grep -a 'cannot read' console-message.out | tail -n 1
  grep -aq 'cannot read C:\\users\\Public\\Дмитрий 日本\\none.mouse' console-message.out
}
check "that message on a console shows the Cyrillic and Japanese characters" message_on_console
# About 300 characters: the folders and the file name past MAX_PATH.
long_path() {
  local a b name
  a=$(printf 'a%.0s' {1..100}) b=$(printf 'b%.0s' {1..100}) name=$(printf 'c%.0s' {1..80}).trace
  mkdir -p "$WINEPREFIX/drive_c/$a/$b" &&
    win zentorix-capture.exe --frames 2 --input arm.mouse --trace "C:\\$a\\$b\\$name" >/dev/null &&
    cmp "$WINEPREFIX/drive_c/$a/$b/$name" "$SRC/tests/golden/arm.trace" &&
    [ "$(ls -A "$WINEPREFIX/drive_c/$a/$b")" = "$name" ]
}
check "a trace at a path of 300 characters is written, and nothing beside it" long_path

# One file under two spellings, which Windows names alike: refused before
# the run, as on Linux, and nothing written.
spelling_refused() {  # options...
  local status=0
  win zentorix-capture.exe --frames 2 "$@" >/dev/null 2>spelling.err || status=$?
  [ "$status" -eq 2 ] && grep -q 'is the same file as --trace' spelling.err && return 0
  echo "$*: exit $status: $(cat spelling.err)"
  return 1
}
two_spellings_refused() {
  local status=0 failed=0
  rm -f y.trace x.trace z.trace r.mouse
  spelling_refused --trace y.trace --png '.\y.trace' || failed=1
  spelling_refused --trace x.trace --png X.TRACE || failed=1
  spelling_refused --trace z.trace --png z.trace. || failed=1
  spelling_refused --trace z.trace --png 'z.trace ' || failed=1
  win zentorix-demo.exe --record r.mouse --screenshot R.MOUSE >/dev/null 2>spelling.err || status=$?
  [ "$status" -eq 2 ] || { echo "demo: exit $status: $(cat spelling.err)"; failed=1; }
  [ "$failed" -eq 0 ] && ! compgen -G '[xyz].trace' >/dev/null && [ ! -e r.mouse ]
}
check "two spellings of one output (.\\y, X.TRACE, a trailing dot or space): exit 2" \
  two_spellings_refused
# The null device discards a trace or a picture; it is no file to replace.
null_device() {
  win zentorix-capture.exe --frames 2 --input arm.mouse --trace NUL --png nul >/dev/null &&
    [ ! -e NUL ] && [ ! -e nul ] && ! compgen -G '.zentorix-new.*' >/dev/null
}
check "NUL as --trace and --png: exit 0, nothing written" null_device
# In a console (a terminal gives wine one), CON and CONOUT$ show the trace.
console_devices() {
  script -qfc "timeout 60 wine zentorix-capture.exe --frames 2 --input arm.mouse --trace CON;
    echo status \$?; timeout 60 wine zentorix-capture.exe --frames 2 --input arm.mouse \
    --trace 'CONOUT\$'; echo status \$?" /dev/null </dev/null >console.out 2>&1
  tr -d '\r' <console.out | grep -a -c 'CloseGraph' | grep -qx 2 &&
    [ "$(grep -a -c 'status 0' console.out)" -eq 2 ] && [ ! -e CON ] && [ ! -e 'CONOUT$' ]
}
check "CON and CONOUT\$ as --trace: the trace in the console, exit 0" console_devices
folder_input() {
  local status=0
  mkdir -p folder.mouse
  win zentorix-capture.exe --frames 2 --input folder.mouse >/dev/null 2>folder.err || status=$?
  cat folder.err
  [ "$status" -eq 2 ] && grep -q 'folder.mouse: Is a directory' folder.err
}
check "a folder as --input: exit 2, 'Is a directory'" folder_input

gif_refused() {
  local status=0
  win zentorix-capture.exe --gif x.gif >/dev/null 2>gif.err || status=$?
  [ "$status" -eq 2 ] && grep -q 'not available in the Windows build' gif.err && [ ! -e x.gif ]
}
check "--gif is refused with exit 2 and says why" gif_refused

# Output files on Windows: put in place whole over an old file, which is
# replaced; a read-only one is refused and left as it was; a new file left
# behind by a killed run is removed by the next run writing beside it.
replaces_old_file() {
  echo old >replaced.trace &&
    win zentorix-capture.exe --frames 2 --input arm.mouse --trace replaced.trace >/dev/null &&
    cmp replaced.trace "$SRC/tests/golden/arm.trace"
}
check "an old trace is replaced by the new one, whole" replaces_old_file
read_only_refused() {
  local status=0
  echo kept >readonly.trace && chmod a-w readonly.trace
  win zentorix-capture.exe --frames 2 --trace readonly.trace >/dev/null 2>readonly.err || status=$?
  cat readonly.err
  [ "$status" -eq 3 ] && grep -q 'read-only' readonly.err && [ "$(cat readonly.trace)" = kept ]
}
check "a read-only trace is refused with exit 3 and kept" read_only_refused
# A new file of an ended run (process fffff0) for the same target goes; the
# user's own files, and another target's new file, stay.
leftover_removed() {
  local killed=.zentorix-new.fffff0.0123abcd.left.trace
  local other=.zentorix-new.fffff0.0123abcd.other.trace
  echo partial >"$killed" && echo partial >"$other" && echo keep >.ztab.cfg &&
    echo keep >.ztc0ffee.txt &&
    win zentorix-capture.exe --frames 2 --input arm.mouse --trace left.trace >/dev/null &&
    [ ! -e "$killed" ] && [ -e "$other" ] && [ "$(cat .ztab.cfg .ztc0ffee.txt)" = "keep
keep" ] && cmp left.trace "$SRC/tests/golden/arm.trace"
  local status=$?
  rm -f "$other" .ztab.cfg .ztc0ffee.txt
  return "$status"
}
check "a killed run's new file for the target is removed by the next run, nothing else" \
  leftover_removed

# Until a run started in the background has its new file (20 s at most).
await_new_file() {
  local tries=0
  while ! compgen -G '.zentorix-new.*' >/dev/null && [ "$tries" -lt 100 ]; do
    sleep 0.2
    tries=$((tries + 1))
  done
}

# A run killed outright leaves no new file: it goes with its handle.
killed_leaves_nothing() {
  rm -f .zentorix-new.*
  wine zentorix-capture.exe --frames 50000000 --trace killed.trace </dev/null >/dev/null &
  local pid=$!
  await_new_file
  sleep 0.5
  kill -KILL "$pid"
  wait "$pid"
  sleep 0.5
  ! compgen -G '.zentorix-new.*' >/dev/null && [ ! -e killed.trace ]
}
check "a run killed while writing leaves no new file and no target" killed_leaves_nothing
# A new file is hidden (wine keeps the attribute in user.DOSATTRIB; it shows
# every dot file as hidden), and while its writer holds it, another run
# writing the same target leaves it alone; a file no one holds goes, even
# when its name's process id is a live process's (ids are reused, and under
# wine runs often get the same one).
live_writer_kept() {
  rm -f .zentorix-new.* live.trace
  wine zentorix-capture.exe --frames 50000000 --trace live.trace </dev/null >/dev/null &
  local pid=$! status=0 held
  await_new_file
  held=$(compgen -G '.zentorix-new.*' | head -n1)
  local attributes stale
  attributes=$(python3 -c 'import os, sys; print(os.getxattr(sys.argv[1], "user.DOSATTRIB").decode())' \
    "$held" 2>&1)
  # The same process id as the live writer's, another file.
  stale=$(sed 's/^\(\.zentorix-new\.[0-9a-f]*\.\)[0-9a-f]*\./\10123abcd./' <<<"$held")
  echo partial >"$stale"
  win zentorix-capture.exe --frames 2 --input arm.mouse --trace live.trace >/dev/null
  local kept=no gone=no
  [ -e "$held" ] && kept=yes
  [ ! -e "$stale" ] && gone=yes
  kill -INT "$pid"
  wait "$pid" || status=$?
  echo "attributes: $attributes; held one kept: $kept; stale one removed: $gone; exit $status"
  [[ $attributes =~ ^0x[0-9a-f]+$ ]] && [ $((attributes & 2)) -ne 0 ] && [ "$kept" = yes ] &&
    [ "$gone" = yes ] && [ "$status" -eq 130 ] &&
    [ "$(tail -n 1 live.trace)" = CloseGraph ] && ! compgen -G '.zentorix-new.*' >/dev/null
}
check "a new file is hidden; another run keeps the one its writer holds, removes a stale one" \
  live_writer_kept
rm -f live.trace

# Ctrl+C: wine passes SIGINT on to the program as the console's Ctrl+C.
# Once the run is writing its trace, it ends after the frame with 130 and
# the trace is put in place whole.
ctrl_c_ends_after_the_frame() {
  rm -f stopped.trace .zentorix-new.*
  wine zentorix-capture.exe --frames 50000000 --trace stopped.trace </dev/null >/dev/null &
  local pid=$! status=0
  await_new_file
  sleep 0.5
  kill -INT "$pid"
  wait "$pid" || status=$?
  echo "exit status $status"
  [ "$status" -eq 130 ] && ! compgen -G '.zentorix-new.*' >/dev/null && [ -s stopped.trace ] &&
    [ "$(tail -n 1 stopped.trace)" = CloseGraph ]
}
check "Ctrl+C ends zentorix-capture.exe after the frame with 130, its trace whole to CloseGraph" \
  ctrl_c_ends_after_the_frame
rm -f stopped.trace

# --- What a Windows user meets: paths, names, holders, pipes ---------------
x86_64-w64-mingw32-gcc -municode -O2 -o lock.exe "$SRC/tests/windows/lock.c" &&
  x86_64-w64-mingw32-gcc -municode -O2 -o detached.exe "$SRC/tests/windows/detached.c"
check "the helper programs lock.exe and detached.exe build" test -s lock.exe -a -s detached.exe
HERE=$(winepath -w "$PWD" 2>/dev/null)
is_png() { [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ]; }
"$CAPTURE" --input arm.mouse --trace linux-full.trace </dev/null >/dev/null

# Every form Windows takes for an output's path is written; one that cannot
# be is refused before the run starts (no banner: the program never ran).
path_forms() {
  local form file status failed=0
  mkdir -p forms && rm -f forms/*
  local -a forms=(
    "\\\\?\\$HERE\\forms\\q1.png|q1.png"      # verbatim
    "\\\\?\\$HERE\\forms\\q1.png|q1.png"      # verbatim, over the old file
    "\\\\.\\$HERE\\forms\\q2.png|q2.png"      # the device namespace
    "${HERE:0:2}forms\\q3.png|q3.png"         # drive-relative
    "forms/q4.png|q4.png"                     # forward slashes
    "forms\\..\\forms\\.\\q5.png|q5.png")     # dots
  for form in "${forms[@]}"; do
    file=${form##*|} form=${form%|*} status=0
    win zentorix-capture.exe --frames 2 --input arm.mouse --png "$form" >/dev/null \
      2>forms.err || status=$?
    if [ "$status" -ne 0 ] || ! is_png "forms/$file"; then
      echo "$form: exit $status: $(cat forms.err)"
      failed=1
    fi
  done
  for form in "\\\\?\\$HERE\\none\\q6.png" "forms\\q<7>.png"; do
    status=0
    win zentorix-capture.exe --frames 2 --input arm.mouse --png "$form" >forms.out \
      2>forms.err || status=$?
    echo "$form: exit $status: $(cat forms.err)"
    if [ "$status" -ne 3 ] || [ -s forms.out ] || ! grep -q 'cannot write' forms.err; then
      failed=1
    fi
  done
  [ "$failed" -eq 0 ] && [ "$(find forms -type f | wc -l)" -eq 5 ]
}
check "outputs at \\\\?\\, \\\\.\\, drive-relative, / and .. paths are written; a bad one refused first" \
  path_forms

# One new file under two names: a short (8.3) name of the folder, a link
# to it, a substituted drive. Compared by the folder's identity and the name
# as the file system compares names, before anything is written.
two_names_refused() {  # options...
  local status=0
  win "$@" >/dev/null 2>names.err || status=$?
  grep -q 'is the same file as' names.err && [ "$status" -eq 2 ] && return 0
  echo "$*: exit $status: $(cat names.err)"
  return 1
}
two_names_of_one_file() {
  local short failed=0 alias
  mkdir -p work/s && rm -f work/s/*
  printf '@for %%%%I in ("%%CD%%") do @echo %%%%~sI\r\n' >short.bat
  short=$(win cmd /c short.bat | tr -d '\r')
  ln -sfn work/s linked
  # A drive for the folder, as subst makes one (wine's subst.exe makes none;
  # its drives are links in dosdevices).
  ln -sfn "$PWD/work/s" "$WINEPREFIX/dosdevices/y:"
  echo "short name of the folder: $short"
  [ -n "$short" ] && [ "$short" != "$HERE" ] || failed=1
  for alias in "$short\\work\\s\\k.out" 'linked\k.out' 'Y:\k.out' 'work\S\K.OUT'; do
    two_names_refused zentorix-capture.exe --frames 2 --trace "$alias" --png 'work\s\k.out' ||
      failed=1
  done
  two_names_refused zentorix-demo.exe --record "$short\\work\\s\\k.out" \
    --screenshot 'work\s\k.out' || failed=1
  [ ! -e work/s/k.out ] || failed=1
  echo old >work/s/k.out
  two_names_refused zentorix-capture.exe --frames 2 --trace "$short\\work\\s\\k.out" \
    --png 'work\s\k.out' || failed=1
  [ "$failed" -eq 0 ] && [ "$(cat work/s/k.out)" = old ]
}
check "one new file under a short name, a folder link or a subst drive: exit 2, nothing written" \
  two_names_of_one_file

# Through a link the file it leads to is replaced, and the link stays.
link_written_through() {
  echo old >real.trace && ln -sfn real.trace link.trace &&
    win zentorix-capture.exe --frames 2 --input arm.mouse --trace link.trace >/dev/null &&
    [ -L link.trace ] && cmp real.trace "$SRC/tests/golden/arm.trace"
}
check "an output that is a link: its target written, the link kept" link_written_through

# Another program holding a file: lock.exe FILE SHARE SECONDS, in the
# background until it holds it (LOCK_PID).
hold() {
  rm -f lock.out
  wine lock.exe "$@" >lock.out 2>&1 </dev/null &
  LOCK_PID=$!
  local tries=0
  while ! grep -q held lock.out 2>/dev/null && [ "$tries" -lt 100 ]; do
    sleep 0.2
    tries=$((tries + 1))
  done
}
let_go() { kill "$LOCK_PID" 2>/dev/null; wait "$LOCK_PID" 2>/dev/null; }
held_at_start() {
  local share status failed=0
  for share in - r rw rwd; do
    echo old >held.trace && echo old >held.mouse
    hold held.trace "$share" 60
    status=0
    win zentorix-capture.exe --frames 2 --trace held.trace >held.out 2>held.err || status=$?
    echo "sharing '$share': exit $status: $(cat held.err)"
    let_go
    [ "$status" -eq 2 ] && [ ! -s held.out ] && [ "$(cat held.trace)" = old ] &&
      grep -q 'held.trace is being used by another program' held.err || failed=1
  done
  hold held.mouse - 60
  status=0
  win zentorix-capture.exe --frames 2 --input held.mouse >/dev/null 2>held.err || status=$?
  echo "the script: exit $status: $(cat held.err)"
  [ "$status" -eq 2 ] && grep -q 'held.mouse: it is being used by another program' held.err ||
    failed=1
  let_go
  hold held.mouse r 60
  status=0
  win zentorix-demo.exe --record held.mouse >/dev/null 2>held.err || status=$?
  echo "the recording: exit $status: $(cat held.err)"
  let_go
  [ "$status" -eq 2 ] && [ "$(cat held.mouse)" = old ] || failed=1
  [ "$failed" -eq 0 ] && ! compgen -G '.zentorix-new.*' >/dev/null
}
check "a target or script another program holds (every sharing): exit 2 before the run, kept" \
  held_at_start
# Held when the run ends: waited for a few seconds, then kept beside it.
held_at_end() {  # seconds status
  rm -f .zentorix-new.* late*.trace
  echo old >late.trace
  wine zentorix-capture.exe --frames 50000000 --trace late.trace </dev/null >/dev/null \
    2>late.err &
  local pid=$! status=0
  await_new_file
  hold late.trace r "$1"
  kill -INT "$pid"
  wait "$pid" || status=$?
  let_go
  echo "held ${1}s: exit $status: $(cat late.err)"
  [ "$status" -eq "$2" ] && ! compgen -G '.zentorix-new.*' >/dev/null
}
held_briefly() {
  held_at_end 1.5 130 && [ "$(tail -n 1 late.trace)" = CloseGraph ] && [ ! -e late-kept.trace ]
}
check "a target held for a moment when the run ends is waited for: exit 130, written whole" \
  held_briefly
held_long() {
  held_at_end 10 3 && [ "$(cat late.trace)" = old ] &&
    [ "$(tail -n 1 late-kept.trace)" = CloseGraph ] &&
    grep -qx 'zentorix-capture: --trace: late.trace not written: it is being used by another program; the new contents are kept in late-kept.trace' late.err
}
check "a target held on: exit 3, the old file kept, the new contents in late-kept.trace" held_long

# A full disk in Windows' words: a file that leads to /dev/full, and a full
# 64 KiB file system (root only, as it is mounted).
full_disk() {
  local status=0 failed=0
  ln -sfn /dev/full full.trace
  win zentorix-capture.exe --frames 300 --input arm.mouse --trace full.trace >/dev/null \
    2>full.err || status=$?
  echo "/dev/full: exit $status: $(cat full.err)"
  [ "$status" -eq 3 ] && grep -q 'full.trace: the disk is full' full.err || failed=1
  if [ "$(id -u)" -eq 0 ] && mkdir -p tiny && mount -t tmpfs -o size=64k tmpfs tiny; then
    status=0
    win zentorix-capture.exe --frames 3000 --input arm.mouse --trace 'tiny\t.trace' >/dev/null \
      2>full.err || status=$?
    echo "64 KiB file system: exit $status: $(cat full.err)"
    [ "$status" -eq 3 ] && grep -q 'tiny\\t.trace: the disk is full' full.err &&
      [ -z "$(ls -A tiny)" ] || failed=1
    umount tiny
  fi
  return "$failed"
}
check "a full disk: exit 3, 'the disk is full', nothing left" full_disk

# A long path's message keeps the file's name.
long_path_message() {
  local a b status=0
  a=$(printf 'a%.0s' {1..100}) b=$(printf 'b%.0s' {1..100})
  mkdir -p "$WINEPREFIX/drive_c/$a/$b"
  win zentorix-capture.exe --frames 2 --trace "C:\\$a\\$b\\missing\\name.trace" >/dev/null \
    2>long.err || status=$?
  cat long.err
  [ "$status" -eq 3 ] && grep -q '\.\.\.\\name.trace: no such folder$' long.err
}
check "a long path's message is cut in the middle and keeps the file's name" long_path_message

# Standard input as the script, with --frames and without (its end line),
# from a pipe and from a file; - as an output is standard output.
# shellcheck disable=SC2002  # a pipe, not the file itself, is what is tried
pipe_script() {
  local failed=0
  cat arm.mouse | timeout 60 wine zentorix-capture.exe --input - --trace p1.trace >/dev/null &&
    cmp p1.trace linux-full.trace || failed=1
  cat arm.mouse | timeout 60 wine zentorix-capture.exe --input - --frames 2 --trace p2.trace \
    >/dev/null && cmp p2.trace "$SRC/tests/golden/arm.trace" || failed=1
  timeout 60 wine zentorix-capture.exe --input - --trace p3.trace <arm.mouse >/dev/null &&
    cmp p3.trace linux-full.trace || failed=1
  win zentorix-capture.exe --input arm.mouse --trace - >p4.trace 2>/dev/null &&
    cmp p4.trace linux-full.trace && [ ! -e ./- ] || failed=1
  local status=0
  win zentorix-capture.exe --frames 2 --input 'CONIN$' >/dev/null 2>conin.err || status=$?
  echo "CONIN\$ without a console: exit $status: $(cat conin.err)"
  [ "$status" -eq 2 ] && ! grep -q 'Bad file descriptor' conin.err || failed=1
  grep -q -- '--input - reads standard input' help-capture.txt || failed=1
  return "$failed"
}
check "--input - from a pipe or a file, with and without --frames, and --trace -: the Linux trace" \
  pipe_script

# Ctrl+C while the program waits for Enter (no mouse), its input a pipe
# that stays open: exit 130, the line as on Linux, on a line of its own.
stop_in_enter_wait() {
  rm -f work/nm.png
  wine zentorix-capture.exe --no-mouse --png 'work\nm.png' < <(sleep 30) >nm.out 2>nm.err &
  local pid=$! status=0 tries=0
  while [ ! -s nm.out ] && [ "$tries" -lt 100 ]; do
    sleep 0.2
    tries=$((tries + 1))
  done
  sleep 1
  kill -INT "$pid"
  wait "$pid" || status=$?
  echo "exit $status: $(cat nm.err)"
  [ "$status" -eq 130 ] && [ "$(tail -c 1 nm.out | od -An -c | tr -d ' ')" = '\n' ] &&
    [ "$(cat nm.err)" = 'zentorix-capture: --png: the program ended before its frame loop showed a page; work\nm.png not written' ] &&
    [ ! -e work/nm.png ]
}
check "Ctrl+C in the wait for Enter: exit 130, the Linux message on a line of its own" \
  stop_in_enter_wait

# The usual ways of asking a Windows program for its help.
help_forms() {
  local form failed=0
  for form in -? /h /H /help /HELP; do
    if ! { win zentorix-capture.exe "$form" >form.txt 2>&1 && cmp -s form.txt help-capture.txt &&
      win zentorix-demo.exe "$form" >form.txt 2>&1 && cmp -s form.txt help-demo.txt; }; then
      echo "$form is not the help"
      failed=1
    fi
  done
  return "$failed"
}
check "-?, /h, /help (any case) give each program's --help" help_forms

# Started as Explorer starts it, with no console: the message in a message
# box, titled with the program's name, until it is closed; the exit status
# as from a console.
message_box() {  # status options...
  local want=$1 status=0 box
  shift
  wine detached.exe zentorix-demo.exe "$@" </dev/null >box.out 2>&1 &
  local pid=$!
  box=$(timeout 30 xdotool search --sync --name '^zentorix-demo$' 2>/dev/null | head -n1)
  if [ -n "$box" ]; then
    import -window "$box" "box-$want.png" 2>/dev/null
    # Its one button, OK, at the middle of its foot.
    local HEIGHT WIDTH
    eval "$(xdotool getwindowgeometry --shell "$box" | grep -E '^(WIDTH|HEIGHT)=')"
    xdotool mousemove --window "$box" $((WIDTH / 2)) $((HEIGHT - 18)) click 1 2>/dev/null
  fi
  # Ended if the box stays: the check then fails instead of waiting for ever.
  local tries=0
  while kill -0 "$pid" 2>/dev/null && [ "$tries" -lt 100 ]; do
    sleep 0.2
    tries=$((tries + 1))
  done
  if kill -0 "$pid" 2>/dev/null; then
    local p
    for p in $(pgrep -f "zentorix-demo.exe $1"); do
      tr '\0' ' ' <"/proc/$p/cmdline" | grep -q '^[^ ]*zentorix-demo.exe ' && kill "$p"
    done
  fi
  wait "$pid" || status=$?
  echo "$*: box ${box:-none}, exit $status"
  [ -n "$box" ] && [ "$status" -eq "$want" ]
}
without_console() {
  message_box 2 --size 10x10 && message_box 3 --record 'nofolder\r.mouse' &&
    message_box 0 --version
}
check "with no console the demo's message shows in a message box (--size 10x10, a bad --record)" \
  without_console

# The window. xdotool finds it by its title; it is the X window of the
# client area, 640x480 with --size.
TITLE="Erste Zentorix-Demo"
WIN_TIMEOUT=90 win zentorix-demo.exe --size 640x480 --record session.mouse --screenshot shot.png \
  >demo.out 2>demo.err &
DEMO_PID=$!
window=$(timeout 30 xdotool search --sync --name "^$TITLE\$" 2>/dev/null | head -n1)
check "the window opens with the title \"$TITLE\"" test -n "$window"
if [ -z "$window" ]; then
  kill "$DEMO_PID" 2>/dev/null
  exit 1
fi
geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p')
check "--size 640x480 gives a 640x480 picture area (got $geometry)" test "$geometry" = 640x480

grab() { import -window "$window" "$1" 2>/dev/null; }
has_colour() {
  local histogram
  histogram=$(convert "$1" -format %c histogram:info:-) && grep -qi "$2" <<<"$histogram"
}
# Below the page number at the top left, which changes every frame.
scene() { convert "$1" -crop 640x420+0+60 +repage rgb:- | md5sum; }
differs() { [ "$(scene "$1")" != "$(scene "$2")" ]; }
# Polls, for a loaded machine: grabs the window into FILE until CHECK holds
# (its last argument is the file), for at most 20 seconds.
grab_until() {
  local file=$1 tries=0
  shift
  while [ "$tries" -lt 60 ]; do
    grab "$file" && "$@" "$file" && return 0
    sleep 0.3
    tries=$((tries + 1))
  done
  return 1
}
red_and_green() { has_colour "$1" '#AA0000' && has_colour "$1" '#00AA00'; }
check "red (#AA0000) and green (#00AA00) in the window's picture" grab_until first.png red_and_green

xdotool mousemove --window "$window" 320 240
grab_until moved.png differs first.png
xdotool mousemove --window "$window" 480 120
check "the pointer moves the arm" grab_until moved2.png differs moved.png
xdotool mousedown 1
check "the left button held turns the scene" grab_until turning.png differs moved2.png
xdotool mouseup 1
# Shift alone is no key press; the demo goes on.
xdotool key --window "$window" shift 2>/dev/null
sleep 1
check "Shift alone does not end it" kill -0 "$DEMO_PID"
xdotool key --window "$window" a 2>/dev/null
status=0
wait "$DEMO_PID" || status=$?
check "a key ends it with exit 0 (got $status)" test "$status" -eq 0
check "the banner on standard output" grep -q '^Erste Zentorix-Demo' demo.out
check "the recording has the pointer at 480 87" grep -q '^[0-9]* 0 480 87$' session.mouse
check "the recording has the left button held" grep -q '^[0-9]* 1 480 87$' session.mouse
check "the recording ends on the key" grep -q '^end key [0-9]*$' session.mouse

replays_to_screenshot() {
  "$CAPTURE" --input session.mouse --png replay.png </dev/null >/dev/null &&
    [ "$(convert replay.png rgb:- | md5sum)" = "$(convert shot.png rgb:- | md5sum)" ]
}
check "--record replayed by the Linux zentorix-capture gives --screenshot's picture" \
  replays_to_screenshot
# --view side-by-side with square pixels on the 1280x1024 screen: each eye's
# image at 1x in its half, 337 rows down, the Linux runner's picture of the
# session in that view (below the page number's rows, which alternate).
side_by_side_window() {
  WIN_TIMEOUT=60 win zentorix-demo.exe --view side-by-side --fullscreen --square-pixels \
    --record views.mouse >/dev/null 2>views.err &
  local pid=$! status=0 found
  found=$(timeout 30 xdotool search --sync --name "^$TITLE\$" 2>/dev/null | head -n1)
  [ -n "$found" ] || { kill "$pid"; return 1; }
  white() { has_colour "$1" '#FFFFFF'; }
  window=$found grab_until views.png white || { kill "$pid"; return 1; }
  sleep 1
  window=$found grab views.png
  xdotool key --window "$found" space 2>/dev/null
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] &&
    "$CAPTURE" --input views.mouse --view side-by-side --png views.replay.png </dev/null \
      >/dev/null &&
    [ "$(convert views.png -crop 1280x340+0+347 +repage rgb:- | md5sum)" = \
      "$(convert views.replay.png -crop 1280x340+0+10 +repage rgb:- | md5sum)" ]
}
check "--view side-by-side: both eyes at 1x side by side, the runner's picture of the session" \
  side_by_side_window
# Ctrl pressed and released alone: the next view (wiggle, in white), and no
# key for the program, which a key then ends.
ctrl_tap_window() {
  WIN_TIMEOUT=60 win zentorix-demo.exe --fullscreen >/dev/null 2>tap.err &
  local pid=$! status=0 found
  found=$(timeout 30 xdotool search --sync --name "^$TITLE\$" 2>/dev/null | head -n1)
  [ -n "$found" ] || { kill "$pid"; return 1; }
  white_not_red() { has_colour "$1" '#FFFFFF' && ! has_colour "$1" '#AA0000'; }
  window=$found grab_until tap-red.png red_and_green || { kill "$pid"; return 1; }
  xdotool key --window "$found" ctrl 2>/dev/null
  window=$found grab_until tap.png white_not_red || { kill "$pid"; return 1; }
  kill -0 "$pid" || return 1
  xdotool key --window "$found" space 2>/dev/null
  wait "$pid" || status=$?
  [ "$status" -eq 0 ]
}
check "Ctrl alone shows the next view, wiggle; a key still ends it with 0" ctrl_tap_window
# --fullscreen: the whole screen, borderless; a key still ends it.
fullscreen_fills_the_screen() {
  WIN_TIMEOUT=60 win zentorix-demo.exe --fullscreen >/dev/null 2>fullscreen.err &
  local pid=$! status=0 full
  full=$(timeout 30 xdotool search --sync --name "^$TITLE\$" 2>/dev/null | head -n1)
  [ -n "$full" ] || { kill "$pid"; return 1; }
  local size
  size=$(xdotool getwindowgeometry "$full" | sed -n 's/^ *Geometry: //p')
  echo "fullscreen: $size"
  sleep 0.5
  xdotool key --window "$full" space 2>/dev/null
  wait "$pid" || status=$?
  [ "$size" = 1280x1024 ] && [ "$status" -eq 0 ]
}
check "--fullscreen fills the 1280x1024 screen; a key ends it with 0" fullscreen_fills_the_screen

# The window's --record at a \\?\ path, and one another program opens while
# the window is up: recorded either way, the second kept beside the target.
record_until_key() {  # name-of-the-run options...
  local name=$1 found status=0
  shift
  WIN_TIMEOUT=60 win zentorix-demo.exe --size 640x480 "$@" >/dev/null 2>"$name.err" &
  local pid=$!
  found=$(timeout 30 xdotool search --sync --name "^$TITLE\$" 2>/dev/null | head -n1)
  [ -n "$found" ] || { kill "$pid"; return 1; }
  [ "$name" = held ] && hold qheld.mouse r 12
  sleep 0.5
  xdotool key --window "$found" space 2>/dev/null
  wait "$pid" || status=$?
  [ "$name" = held ] && let_go
  echo "$name: exit $status: $(cat "$name.err")"
  return "$status"
}
window_records() {
  rm -f qrec.mouse qheld*.mouse
  echo old >qheld.mouse
  record_until_key verbatim --record "\\\\?\\$HERE\\qrec.mouse" &&
    grep -q '^end key [0-9]*$' qrec.mouse || return 1
  local status=0
  record_until_key held --record qheld.mouse || status=$?
  [ "$status" -eq 3 ] && [ "$(cat qheld.mouse)" = old ] &&
    grep -q '^end key [0-9]*$' qheld-kept.mouse &&
    grep -q 'qheld.mouse not written: it is being used by another program; the new contents are kept in qheld-kept.mouse' held.err
}
check "the window records to a \\\\?\\ path, and keeps a recording whose target another program opened" \
  window_records

# The default window on the 1280x1024 screen: the largest multiple of
# 640x480 whose window, frame and title bar included, fits the work area.
# The X window is the client area; the frame lies around it, so the client
# area keeps clear of every edge.
default_window_fits() {
  WIN_TIMEOUT=60 win zentorix-demo.exe >/dev/null 2>default.err &
  local pid=$! status=0 found
  found=$(timeout 30 xdotool search --sync --name "^$TITLE\$" 2>/dev/null | head -n1)
  [ -n "$found" ] || { kill "$pid"; return 1; }
  local x y w h
  eval "$(xdotool getwindowgeometry --shell "$found" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  x=$X y=$Y w=$WIDTH h=$HEIGHT
  echo "default window: ${w}x${h} at $x,$y"
  xprop -id "$found" -f _NET_WM_ICON 32x ' $0+' _NET_WM_ICON | tr ',' '\n' | sed 's/ //g' >icon.txt
  sleep 0.5
  xdotool key --window "$found" space 2>/dev/null
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] && [ "$x" -gt 0 ] && [ "$y" -gt 0 ] && [ $((x + w)) -lt 1280 ] &&
    [ $((y + h)) -lt 1024 ] && [ "$w" -eq 640 ] && [ "$h" -eq 480 ]
}
check "the default window, frame included, lies within the 1280x1024 screen" default_window_fits
# The demo's icon is the scene on a transparent background: many of its
# pixels are transparent, and some are opaque (the lines), which the
# system's default icon is not.
icon_is_the_demos() {
  local clear opaque total
  # xprop drops leading zeros: an alpha of 0 leaves at most six digits.
  clear=$(grep -cE '^0x[0-9a-f]{1,6}$' icon.txt)
  opaque=$(grep -c '^0xff' icon.txt)
  total=$(grep -c '^0x' icon.txt)
  echo "the window's icon: $clear of $total values transparent, $opaque opaque"
  [ "$total" -gt 256 ] && [ $((clear * 4)) -gt "$total" ] && [ $((opaque * 20)) -gt "$total" ]
}
check "the window shows the demo's icon" icon_is_the_demos

# Ctrl+C in the console the demo was started from, as README.txt says to
# start it (start /wait, then %ERRORLEVEL%): wine passes SIGINT on as the
# console's Ctrl+C. It ends the run after the frame with 130, and both
# outputs are written whole, however long the window takes to go (seconds
# under wine without a window manager). A terminal gives the prompt its
# console.
demo_ctrl_c_keeps_outputs() {
  rm -f stop.mouse stop.png .zentorix-new.*
  printf '@start /wait zentorix-demo.exe %%*\r\n@echo exit status %%ERRORLEVEL%%\r\n' >run.bat
  script -qfc "timeout 90 wine cmd /c run.bat --record stop.mouse --screenshot stop.png" \
    /dev/null </dev/null >stop.out 2>&1 &
  local script_pid=$! found pid="" p
  found=$(timeout 30 xdotool search --sync --name "^$TITLE\$" 2>/dev/null | head -n1)
  for p in $(pgrep -f 'zentorix-demo.exe --record stop.mouse'); do
    tr '\0' ' ' <"/proc/$p/cmdline" | grep -q '^[^ ]*zentorix-demo.exe ' && pid=$p
  done
  { [ -n "$found" ] && [ -n "$pid" ]; } || { kill "$script_pid"; return 1; }
  sleep 1
  kill -INT "$pid"
  wait "$script_pid"
  tr -d '\r' <stop.out | grep -ao 'exit status [0-9]*'
  tr -d '\r' <stop.out | grep -aq 'exit status 130' && grep -q '^end signal 2 [0-9]*$' stop.mouse &&
    [ "$(head -c 8 stop.png | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] &&
    ! compgen -G '.zentorix-new.*' >/dev/null
}
check "Ctrl+C ends zentorix-demo.exe with 130, --record and --screenshot written whole" \
  demo_ctrl_c_keeps_outputs

[ "$FAILED" -eq 0 ] || { echo "--- the demo's standard error:"; cat demo.err; }
exit "$FAILED"
