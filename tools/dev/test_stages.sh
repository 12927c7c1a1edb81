# shellcheck shell=bash
# ./dev test's stages: how a stage runs, reports its tests and shows how far
# it has got, and each stage's own function. Sourced by ./dev, from the
# checkout; the packages each stage needs are in packages.sh.

# --- test stages ---------------------------------------------------------
# `stage NAME FUNCTION` runs FUNCTION with its output in $LOG_DIR/NAME.log,
# says when it starts, how far it has got while it runs (about every 15 s),
# and prints one line when it ends. FUNCTION reports each test it runs with
# `passed NAME`, `failed NAME` or `skipped NAME`; `check NAME COMMAND...` runs
# COMMAND and reports by its exit status; `require NAME COMMAND...` does the
# same and ends the stage when COMMAND fails, as the rest depends on it;
# `ctest_results FILE` reports every test of a ctest --output-junit FILE;
# `step WHAT` names what the stage does next. A stage that fails without
# having reported a failed test counts as one failed test, named by its step.
# A new stage is one such function and one `stage` line in run_tests; the
# packages it needs go in a list above, installed by `./dev test`.

TOTAL_PASSED=0 TOTAL_FAILED=0 FAILED_STAGES=()

passed() { echo "pass $*" >>"$STAGE_RESULTS"; echo "PASS: $*"; }
failed() { echo "fail $*" >>"$STAGE_RESULTS"; echo "FAIL: $*"; }
skipped() { echo "skip $*" >>"$STAGE_RESULTS"; echo "SKIP: $*"; }
step() { echo "$*" >"$STAGE_STEP"; echo "--- $*"; }

check() {
  local name=$1
  shift
  if "$@"; then passed "$name"; else failed "$name"; fi
}

require() {
  local name=$1
  shift
  if "$@"; then passed "$name"; else failed "$name"; return 1; fi
}

# How far the stage with log $1 and step file $2 has got: its step, and the
# build's percentage or the count of tests run, from the log's lines since
# the step began.
stage_progress() {
  local what detail
  what=$(cat "$2" 2>/dev/null || true)
  detail=$(tail -n 200 "$1" 2>/dev/null | awk '/^--- /{since=""; next} {since=since $0 "\n"}
      END{printf "%s", since}' | grep -aoE '^\[ *[0-9]+%\]|^ *[0-9]+/[0-9]+ Test +#' |
    tail -n 1 | sed -E 's/^\[ *([0-9]+%)\]$/\1 built/; s/^ *([0-9]+)\/([0-9]+) .*/test \1 of \2 done/' ||
    true)
  echo "${what:-starting}${detail:+, $detail}"
}

# Prints stage $1's progress while it runs: when its step changes, when the
# build or the tests have moved on after 15 s, and every minute regardless.
watch_stage() {
  local name=$1 log=$2 steps=$3 start=$SECONDS said=$SECONDS last="" now
  while sleep 3; do
    now=$(stage_progress "$log" "$steps")
    if [ "${now%%, *}" != "${last%%, *}" ] ||
      { [ "$now" != "$last" ] && [ $((SECONDS - said)) -ge 15 ]; } ||
      [ $((SECONDS - said)) -ge 60 ]; then
      echo "  $name: $now ($((SECONDS - start)) s)"
      last=$now said=$SECONDS
    fi
  done
}

# `script_results COMMAND...` runs a test script that prints "PASS: name",
# "FAIL: name" or "SKIP: reason" for each check, and reports each; its status
# is the script's. With --unittest first, the lines read are Python
# unittest's -v ones instead: "name ... ok", "... FAIL", "... ERROR",
# "... skipped 'reason'".
script_results() {
  local out status=0 line unittest=""
  if [ "$1" = --unittest ]; then
    unittest=1
    shift
  fi
  out=$(mktemp "$LOG_DIR/script.XXXXXX")
  "$@" >"$out" 2>&1 || status=$?
  cat "$out"
  while IFS= read -r line; do
    if [ -n "$unittest" ]; then
      case "$line" in
        *" ... ok") passed "${line% ... ok}" ;;
        *" ... FAIL" | *" ... ERROR") failed "${line% ... *}" ;;
        *" ... skipped"*) skipped "${line%% ... *}" ;;
      esac
    else
      case "$line" in
        "PASS: "*) passed "${line#PASS: }" ;;
        "FAIL: "*) failed "${line#FAIL: }" ;;
        "SKIP: "*) skipped "${line#SKIP: }" ;;
      esac
    fi
  done <"$out"
  rm -f "$out"
  return "$status"
}

ctest_results() {
  [ -f "$1" ] || return 0
  tr -d '\n' <"$1" | grep -o '<testcase name="[^"]*"[^>]*status="[a-z]*"' |
    sed 's/^<testcase name="\([^"]*\)".*status="\([a-z]*\)"$/\2 \1/;
         s/^run /pass /; s/^fail /fail /; s/^\(notrun\|disabled\) /skip /' >>"$STAGE_RESULTS"
}

# ctest in DIR with --output-on-failure, its results reported; the rest of
# the arguments go to ctest.
run_ctest() {
  local dir=$1 junit
  shift
  junit=$(mktemp "$LOG_DIR/junit.XXXXXX")
  local status=0
  ctest --test-dir "$dir" --output-on-failure -j "$JOBS" --output-junit "$junit" "$@" || status=$?
  ctest_results "$junit"
  rm -f "$junit"
  return "$status"
}

stage() {
  local name=$1 fn=$2 log=$LOG_DIR/$1.log start=$SECONDS status=0 watcher
  STAGE_RESULTS=$LOG_DIR/$name.results STAGE_STEP=$LOG_DIR/$name.step
  : >"$STAGE_RESULTS"
  : >"$STAGE_STEP"
  echo "$name: started at $(date +%H:%M:%S)"
  watch_stage "$name" "$log" "$STAGE_STEP" &
  watcher=$!
  set +e
  (set -e; "$fn") >"$log" 2>&1 </dev/null
  status=$?
  set -e
  kill "$watcher" 2>/dev/null
  wait "$watcher" 2>/dev/null || true
  local p f s
  p=$(grep -c '^pass ' "$STAGE_RESULTS" || true)
  f=$(grep -c '^fail ' "$STAGE_RESULTS" || true)
  s=$(grep -c '^skip ' "$STAGE_RESULTS" || true)
  if [ "$status" -ne 0 ] && [ "$f" -eq 0 ]; then
    local at
    at=$(cat "$STAGE_STEP")
    echo "fail $name: ${at:-the stage} failed (exit status $status)" >>"$STAGE_RESULTS"
    f=1
  fi
  local note=""
  [ "$s" -gt 0 ] && note=", $s skipped"
  note+=" ($((SECONDS - start)) s)"
  if [ "$f" -gt 0 ]; then
    FAILED_STAGES+=("$name")
    echo "--- $name: the end of $log:"
    tail -n 40 "$log" | sed 's/^/    /'
    sed -n 's/^fail /    failed: /p' "$STAGE_RESULTS"
    note+="; log: $log"
  elif [ "$p" -eq 0 ] && [ "$s" -gt 0 ]; then
    note=" ($(sed -n '1s/^skip //p' "$STAGE_RESULTS"))"
    echo "$name: skipped$note"
    return 0
  fi
  TOTAL_PASSED=$((TOTAL_PASSED + p))
  TOTAL_FAILED=$((TOTAL_FAILED + f))
  echo "$name: $p passed, $f failed$note"
}

# The whole suite in the release build.
release_stage() {
  step "configuring $BUILD_DIR"
  configure -DZENTORIX_TESTS=ON -DZENTORIX_BENCH=ON
  step "building"
  cmake --build "$BUILD_DIR" -j "$JOBS"
  step "testing"
  run_ctest "$BUILD_DIR"
}

# The tree's own habits: every C/C++ file laid out as .clang-format has it,
# no clang-tidy finding (.clang-tidy) in src/, no shellcheck finding in the
# shell scripts (.shellcheckrc) and no pyflakes finding in the Python files.
# clang-tidy reads the release build's compile_commands.json, so it sees the
# sources the Linux build compiles, with their flags; the Windows and web
# front ends' own files are not among them.
style_stage() {
  step "checking the layout"
  check "every C/C++ file is laid out as .clang-format has it" format_clean
  step "checking the shell scripts with shellcheck"
  check "shellcheck finds nothing in the shell scripts" shell_clean
  step "checking the Python files with pyflakes"
  check "pyflakes finds nothing in the Python files" python_clean
  step "configuring $BUILD_DIR"
  configure
  step "running clang-tidy on src/ (about 40 s on three cores, 75 s on two)"
  check "clang-tidy finds nothing in src/" tidy_clean
}

# `tree_files PATTERN...`: the tree's files whose names match, git's, or in a
# copy without git, those under the checkout; NUL-separated.
tree_files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z -- "$@"
  else
    local names=() pattern
    for pattern; do names+=(${names[0]:+-o} -name "$pattern"); done
    find . -path './build*' -prune -o -path ./out -prune -o -type f \( "${names[@]}" \) -print0
  fi
}

# The tree's C and C++ files.
c_sources() {
  tree_files '*.c' '*.cc' '*.cpp' '*.h' '*.hpp'
}

# The shell scripts: *.sh, and the files without that ending whose first line
# runs a shell (./dev, .ci/run).
shell_clean() {
  local files=() file line
  mapfile -d '' files < <(tree_files '*.sh')
  while IFS= read -r -d '' file; do
    [[ $file == *.sh ]] && continue
    IFS= read -r line <"$file" || true
    [[ $line =~ ^#!.*/(env\ )?(ba)?sh$ ]] && files+=("$file")
  done < <(tree_files '*')
  echo "${#files[@]} shell scripts checked"
  shellcheck -x "${files[@]}"
}

python_clean() {
  local files=()
  mapfile -d '' files < <(tree_files '*.py')
  echo "${#files[@]} Python files checked"
  pyflakes3 "${files[@]}"
}

format_clean() {
  local files=() differ
  mapfile -d '' files < <(c_sources)
  differ=$(clang-format --dry-run "${files[@]}" 2>&1 |
    sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: .*\[-Wclang-format-violations\]$/\1/p' | sort -u) ||
    return 1
  echo "${#files[@]} files checked"
  [ -z "$differ" ] && return 0
  echo "Laid out otherwise than .clang-format has it:"
  sed 's/^/  /' <<<"$differ"
  echo "To lay them out so: clang-format -i $(paste -sd ' ' <<<"$differ")"
  return 1
}

# clang-tidy on each of src/'s files in compile_commands.json, JOBS at once;
# a finding in a header of src/ is told once.
tidy_clean() {
  local db=$BUILD_DIR/compile_commands.json files=() out status=0 findings
  mapfile -t files < <(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$db" |
    grep -e "^$PWD/src/" -e "^$(pwd -P)/src/" | sort -u)
  [ ${#files[@]} -gt 0 ] || { echo "no file of src/ in $db"; return 1; }
  echo "${#files[@]} files of src/ checked"
  out=$(printf '%s\0' "${files[@]}" | xargs -0 -n 4 -P "$JOBS" clang-tidy -p "$BUILD_DIR" --quiet 2>&1) ||
    status=$?
  findings=$(grep -E ': (warning|error): ' <<<"$out" | sort -u || true)
  [ -z "$findings" ] && [ "$status" -eq 0 ] && return 0
  grep -vE '^[0-9]+ (warning|error)s? (and [0-9]+ errors? )?generated\.$' <<<"$out" || true
  echo "clang-tidy's findings: $(grep -c . <<<"$findings") (exit status $status). One file's again:"
  echo "  clang-tidy -p $BUILD_DIR FILE    (--fix applies the fixes it has)"
  return 1
}

# The window front end without libX11, the way a build for macOS takes: it
# must keep compiling, and link no X11 library of its own.
no_x11_stage() {
  cmake -S . -B "$NO_X11_BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DZENTORIX_WERROR=ON -DZENTORIX_X11=OFF \
    -DZENTORIX_TESTS=OFF -DZENTORIX_BENCH=OFF >/dev/null
  check "zentorix-demo builds with -DZENTORIX_X11=OFF" \
    cmake --build "$NO_X11_BUILD_DIR" -j "$JOBS" --target zentorix-demo
  check "zentorix-demo with -DZENTORIX_X11=OFF needs no libX11" no_x11_library
}

no_x11_library() {
  local needed
  needed=$(readelf -d "$NO_X11_BUILD_DIR/src/hosts/frontends/sdl/zentorix-demo" | grep NEEDED) || return 1
  echo "$needed"
  ! grep -q 'libX11' <<<"$needed"
}

# The whole suite again with AddressSanitizer and UndefinedBehaviorSanitizer;
# any report ends the test with exit code 86, so the test fails. The window
# tests run without the leak check: the system's X11, D-Bus and GL libraries
# leave allocations at exit that cannot be attributed (their modules are
# unloaded by then); memory errors are still fatal there.
sanitizer_stage() {
  step "configuring $ASAN_BUILD_DIR"
  cmake -S . -B "$ASAN_BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DZENTORIX_WERROR=ON \
    -DZENTORIX_SANITIZE=ON -DZENTORIX_TESTS=ON -DZENTORIX_BENCH=OFF >/dev/null
  step "building"
  cmake --build "$ASAN_BUILD_DIR" -j "$JOBS"
  step "testing"
  local common="exitcode=86:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
  local status=0
  ASAN_OPTIONS="$common:detect_leaks=1" UBSAN_OPTIONS="exitcode=86:print_stacktrace=1" \
    run_ctest "$ASAN_BUILD_DIR" -LE e2e || status=$?
  step "testing end to end"
  ASAN_OPTIONS="$common:detect_leaks=0" UBSAN_OPTIONS="exitcode=86:print_stacktrace=1" \
    run_ctest "$ASAN_BUILD_DIR" -L e2e || status=$?
  return "$status"
}

# Each libFuzzer target for FUZZ_SECONDS, side by side, from its committed
# seeds; new inputs go to the build directory. A crash, a hang (an input that
# takes over 10 s), a sanitizer report or a broken parser promise fails.
fuzz_stage() {
  step "configuring $FUZZ_BUILD_DIR"
  cmake -S . -B "$FUZZ_BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DZENTORIX_WERROR=ON \
    -DCMAKE_CXX_COMPILER=clang++ -DZENTORIX_FUZZ=ON -DZENTORIX_TESTS=OFF -DZENTORIX_BENCH=OFF \
    -DZENTORIX_WINDOW=OFF >/dev/null
  local targets=(mouse_script capture_options)
  step "building"
  cmake --build "$FUZZ_BUILD_DIR" -j "$JOBS" --target "${targets[@]/#/fuzz_}"
  step "fuzzing for $FUZZ_SECONDS s"
  local pids=() name
  for name in "${targets[@]}"; do
    mkdir -p "$FUZZ_BUILD_DIR/corpus/$name" "$FUZZ_BUILD_DIR/artifacts/$name"
    "$FUZZ_BUILD_DIR/fuzz/fuzz_$name" -max_total_time="$FUZZ_SECONDS" -timeout=10 \
      -max_len=4096 -dict="fuzz/$name.dict" -print_final_stats=1 \
      -artifact_prefix="$FUZZ_BUILD_DIR/artifacts/$name/" \
      "$FUZZ_BUILD_DIR/corpus/$name" "fuzz/corpus/$name" >"$FUZZ_BUILD_DIR/$name.log" 2>&1 &
    pids+=($!)
  done
  for i in "${!targets[@]}"; do
    name=${targets[$i]}
    if wait "${pids[$i]}"; then
      passed "fuzz_$name: $(grep -m1 -o 'Done [0-9]* runs in [0-9]* second(s)' "$FUZZ_BUILD_DIR/$name.log")"
    else
      tail -n 40 "$FUZZ_BUILD_DIR/$name.log"
      failed "fuzz_$name; the input is in $FUZZ_BUILD_DIR/artifacts/$name/"
    fi
  done
}

# The Debian package on this machine: installed with dpkg, the programs run
# from PATH, the desktop entry, the AppStream metadata and the package
# checked, removed again.
package_stage() {
  if [ "$(id -u)" -ne 0 ]; then
    skipped "installing a package needs root"
    return 0
  fi
  if package_installed zentorix; then
    skipped "zentorix is installed on this machine, and the test would replace it"
    return 0
  fi
  # Without these dpkg stops half-way: one failure says so, not one for each check.
  if ! command -v ldconfig >/dev/null || ! command -v start-stop-daemon >/dev/null; then
    failed "dpkg cannot run: ldconfig or start-stop-daemon is not on PATH ($PATH)"
    return 1
  fi
  local deb
  step "making the package"
  make_package
  deb=$PACKAGE_DEB
  step "installing and checking $deb"
  require "dpkg installs $deb" dpkg -i "$deb" || { dpkg --purge zentorix >/dev/null 2>&1; return 1; }
  check "zentorix-capture --help from PATH" capture_help_from_path
  check "zentorix-demo from PATH without a display: the message, exit 1" demo_from_path
  check "a manual page for each program" \
    test -s /usr/share/man/man1/zentorix-demo.1.gz -a -s /usr/share/man/man1/zentorix-capture.1.gz
  check "desktop-file-validate accepts the desktop entry" \
    desktop-file-validate /usr/share/applications/zentorix-demo.desktop
  check "appstreamcli validates the AppStream metadata" \
    appstreamcli validate --no-net /usr/share/metainfo/invalid.zentorix.demo.metainfo.xml
  check "lintian finds no error in the package" lintian --allow-root --fail-on error "$deb"
  check "dpkg removes the package, and its files with it" remove_package
  check "cmake --install makes what the programs' build left out; the uninstall target takes it all back" \
    install_after_build
}

# README's install without a package, into a folder of its own, after a
# build that made the programs but not the changelog or the manual pages;
# then README's uninstall, which leaves the prefix's own folders alone.
install_after_build() {
  local root
  root=$(mktemp -d)
  rm -f "$BUILD_DIR"/packaging/*.gz
  DESTDIR=$root cmake --install "$BUILD_DIR" --prefix /usr/local >/dev/null &&
    test -x "$root/usr/local/bin/zentorix-demo" -a -x "$root/usr/local/bin/zentorix-capture" \
      -a -s "$root/usr/local/share/doc/zentorix/changelog.gz" \
      -a -s "$root/usr/local/share/man/man1/zentorix-demo.1.gz" &&
    DESTDIR=$root cmake --build "$BUILD_DIR" --target uninstall >/dev/null &&
    [ "$(cd "$root/usr/local" && find . | sort | paste -sd ' ')" = ". ./bin ./share ./share/doc ./share/man" ]
  local status=$?
  rm -rf "$root"
  return "$status"
}

capture_help_from_path() {
  [ "$(command -v zentorix-capture)" = /usr/bin/zentorix-capture ] &&
    zentorix-capture --help | grep -q '^Usage: zentorix-capture'
}

demo_from_path() {
  [ "$(command -v zentorix-demo)" = /usr/bin/zentorix-demo ] || return 1
  local out status=0
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 zentorix-demo \
    </dev/null 2>/dev/null) || status=$?
  echo "exit $status, output: $out"
  [ "$status" -eq 1 ] && [ "${out%$'\n'}" = "Maustreiber nicht geladen!!!" ]
}

remove_package() {
  dpkg --purge zentorix && [ ! -e /usr/bin/zentorix-demo ] &&
    [ ! -e /usr/share/applications/zentorix-demo.desktop ] &&
    [ ! -e /usr/share/metainfo/invalid.zentorix.demo.metainfo.xml ]
}

# ./dev demo where DISPLAY names a display that answers nothing.
demo_stage() {
  step "building and running ./dev demo"
  check "./dev demo with an unreachable display makes the picture" demo_without_display
}

demo_without_display() {
  rm -f out/demo.png
  local out
  out=$(env -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR DISPLAY=127.0.0.1:7391 BUILD_DIR="$BUILD_DIR" \
    ./dev demo </dev/null 2>&1) || return 1
  echo "$out"
  # The build's start and end, why there is no window, where the picture is.
  [ "$(wc -l <<<"$out")" -eq 4 ] && [ "$(grep -c '^Building ' <<<"$out")" -eq 2 ] &&
    grep -q '"127.0.0.1:7391"' <<<"$out" &&
    grep -q 'out/demo.png$' <<<"$out" &&
    [ "$(head -c 8 out/demo.png | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ]
}

# The stages in the order they run, each NAME:FUNCTION.
TEST_STAGES=(release:release_stage style:style_stage no-x11:no_x11_stage
  sanitizers:sanitizer_stage fuzz:fuzz_stage web:web_stage windows:windows_stage
  arm64:arm64_stage package:package_stage demo:demo_stage)

# The stages named, each one of TEST_STAGES, or all of them; exits 2 on a
# name that is none.
test_stages_named() {
  local name
  for name in "$@"; do
    case " ${TEST_STAGES[*]} " in
      *" $name:"*) ;;
      *)
        echo "./dev test: no stage '$name'; the stages: ${TEST_STAGES[*]%%:*}" >&2
        exit 2
        ;;
    esac
  done
  [ $# -gt 0 ] || set -- "${TEST_STAGES[@]%%:*}"
  echo "$*"
}

# run_tests NAME...: the stages named, in TEST_STAGES' order. The tests write
# their temporary files in a folder of the run's own, removed at the end; as
# /tmp, every user may write there (the tests run some programs as nobody).
run_tests() {
  local entry name
  mkdir -p "$LOG_DIR"
  LOG_DIR=$(cd "$LOG_DIR" && pwd)  # stages may change directory
  TEST_TMPDIR=$(mktemp -d "${TMPDIR:-/tmp}/zentorix-test.XXXXXX")
  chmod 1777 "$TEST_TMPDIR"
  trap 'rm -rf "$TEST_TMPDIR"' EXIT
  export TMPDIR=$TEST_TMPDIR
  for entry in "${TEST_STAGES[@]}"; do
    name=${entry%%:*}
    if [[ " $* " == *" $name "* ]]; then stage "$name" "${entry#*:}"; fi
  done
  [ ${#FAILED_STAGES[@]} -eq 0 ] || echo "failed stages: ${FAILED_STAGES[*]}"
  echo "test: $TOTAL_PASSED passed, $TOTAL_FAILED failed"
  [ "$TOTAL_FAILED" -eq 0 ]
}

# The browser tests, each reported by its name (unittest's verbose lines).
web_stage() {
  script_results --unittest web_tests -v
}

# The page built afresh (as from a clean clone) and driven in headless
# Chromium and Firefox, against zentorix-capture from the native build.
# The browsers get a home of their own: Firefox makes ~/Downloads at start.
web_tests() {
  local dir="$BUILD_DIR-web-test" status=0
  rm -rf "$dir"
  step "building the page"
  build_web "$dir" >/dev/null || return 1  # no page, no browser test
  step "testing in the browsers"
  mkdir -p "$dir/home"
  HOME=$(cd "$dir/home" && pwd) /usr/bin/python3 tests/web/web_e2e.py --site "$dir/site" \
    --capture "$CAPTURE" "$@" || status=$?
  return "$status"
}

# The zip made afresh, its programs run under wine against the Linux runner.
windows_stage() {
  local tool
  for tool in x86_64-w64-mingw32-g++-posix wine; do
    if ! command -v "$tool" >/dev/null; then
      skipped "$tool is missing (Debian's ${WINDOWS_PACKAGES[*]} provide it)"
      return 0
    fi
  done
  step "building zentorix-capture for Linux"
  configure
  cmake --build "$BUILD_DIR" -j "$JOBS" --target zentorix-capture
  local zip
  step "cross-building for Windows"
  zip=$(make_windows_zip)
  passed "./dev windows makes $zip"
  step "testing under wine"
  # Wine gets a home of its own: it makes desktop folders (menus,
  # applications) in the home it runs in.
  local home=$WINDOWS_BUILD_DIR/home
  rm -rf "$home"
  mkdir -p "$home"
  home=$(cd "$home" && pwd)
  script_results env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME HOME="$home" \
    tests/windows/windows_e2e.sh "$zip" "$CAPTURE" .
}

# The ARM package made beside the amd64 one, and its programs run under
# qemu-user against the x86-64 runner.
arm64_stage() {
  local tool
  for tool in aarch64-linux-gnu-g++ qemu-aarch64; do
    if ! command -v "$tool" >/dev/null; then
      skipped "$tool is missing (Debian's ${ARM64_PACKAGES[*]} provide it)"
      return 0
    fi
  done
  step "making the amd64 package, to compare"
  make_package
  local amd64_deb=$PACKAGE_DEB
  step "cross-building for ARM"
  make_arm64_package
  passed "./dev arm64 makes $PACKAGE_DEB"
  step "testing under qemu"
  script_results tests/arm64/arm64_e2e.sh "$PACKAGE_DEB" "$amd64_deb" "$ARM64_BUILD_DIR" \
    "$CAPTURE" .
}
