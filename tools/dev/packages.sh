# shellcheck shell=bash
# ./dev's Debian packages: what each command and each test stage needs, their
# install (as root) or the line that installs them (as a user), and the
# record of what ./dev added, which `./dev uninstall` takes back. Sourced by
# ./dev, from the checkout.

# The two programs' own; what the tests and benchmarks add (GNU time for the
# measuring tools' peak memory, procps for pgrep); the style stage's checkers;
# the fuzzers' compiler; what the Debian package needs to be made, and to be
# checked.
BUILD_PACKAGES=(g++ cmake make pkg-config libsdl2-dev libx11-dev libxext-dev libxtst-dev libpng-dev
  libgif-dev)
TEST_PACKAGES=(libgtest-dev libbenchmark-dev xvfb xauth xdotool x11-apps x11-utils imagemagick time
  procps)
STYLE_PACKAGES=(clang-format clang-tidy shellcheck pyflakes3)
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
PACKAGE_PACKAGES=(help2man dpkg-dev file)
PACKAGE_CHECK_PACKAGES=(lintian desktop-file-utils appstream)
WEB_PACKAGES=(emscripten python3 cmake make)
WEB_TEST_PACKAGES=(chromium firefox-esr python3-websocket)
# The cross compiler the build uses, 64-bit with POSIX threads (it brings its
# binutils and the Windows headers and libraries), ImageMagick for the
# programs' icon, and wine to run what it makes (wine64 for 64-bit programs;
# the wine package puts wine on PATH).
WINDOWS_PACKAGES=(cmake make g++-mingw-w64-x86-64-posix imagemagick wine wine64)
# The cross compiler, the programs' libraries for arm64 (through multiarch:
# dpkg takes them once the architecture is added) and qemu-user, which runs
# what is built: for the manual pages, and in the tests.
ARM64_PACKAGES=(cmake make g++-aarch64-linux-gnu qemu-user libsdl2-dev:arm64 libx11-dev:arm64
  libpng-dev:arm64 libgif-dev:arm64)

# What ./dev installed on this machine, one package a line (as dpkg names
# it), and the architectures it added to dpkg: `./dev uninstall` removes
# them. apt's output of ./dev's installs goes to INSTALL_LOG.
DEV_STATE_DIR=${DEV_STATE_DIR:-/var/lib/zentorix-dev}
INSTALLED_RECORD=$DEV_STATE_DIR/installed-packages
ARCH_RECORD=$DEV_STATE_DIR/added-architectures
INSTALL_LOG=out/install.log

# `stage_packages NAME` prints the packages test stage NAME needs.
stage_packages() {
  local list=("${BUILD_PACKAGES[@]}")
  case $1 in
    release | sanitizers | demo) list+=("${TEST_PACKAGES[@]}") ;;
    style) list+=("${STYLE_PACKAGES[@]}") ;;
    no-x11) ;;
    fuzz) list+=("${FUZZ_PACKAGES[@]}") ;;
    web) list+=("${WEB_PACKAGES[@]}" "${WEB_TEST_PACKAGES[@]}") ;;
    windows) list+=("${TEST_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}") ;;
    arm64) list+=("${TEST_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}" "${ARM64_PACKAGES[@]}") ;;
    package) list+=("${PACKAGE_PACKAGES[@]}" "${PACKAGE_CHECK_PACKAGES[@]}") ;;
  esac
  echo "${list[*]}"
}

package_installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

# `root_line COMMAND...`: the commands, one an argument, as one line that the
# user who runs ./dev can run as root: as they are for root, each with sudo
# where there is sudo, else all through su.
root_line() {
  local line="" cmd
  if [ "$(id -u)" -eq 0 ]; then
    for cmd; do line+="${line:+ && }$cmd"; done
  elif command -v sudo >/dev/null 2>&1; then
    for cmd; do line+="${line:+ && }sudo $cmd"; done
  else
    for cmd; do line+="${line:+ && }$cmd"; done
    line="su -c '$line'"
  fi
  echo "$line"
}

# The packages installed now, sorted, each named as apt takes it: NAME for
# this machine's architecture (and for "all"), NAME:ARCH for another's.
installed_now() {
  dpkg-query -W -f='${db:Status-Abbrev} ${Package} ${Architecture}\n' |
    awk -v native="$(dpkg --print-architecture)" '$1 == "ii" {
      print ($3 == native || $3 == "all") ? $2 : $2 ":" $3 }' | LC_ALL=C sort
}

# apt's download progress and dpkg's, from apt's status lines on stdin: a
# line when the phase changes and at each further tenth.
install_progress() {
  local kind pct what last="" tenth=0
  while IFS=: read -r kind _ pct _; do
    case $kind in
      dlstatus) what="fetching" ;;
      pmstatus) what="installing" ;;
      *) continue ;;
    esac
    pct=${pct%%.*}
    if [ "$what" != "$last" ] || [ $((pct / 10)) -gt "$tenth" ]; then
      echo "  $what: $pct%"
      last=$what tenth=$((pct / 10))
    fi
  done
}

# `need_packages [--arch ARCH] PACKAGE...`: the packages that are missing
# installed, and with --arch, ARCH added to dpkg first where it is not yet.
# As root it says what it installs, how large, and where apt's output goes,
# and records what it added; as a user it prints the line that does it all,
# and exits 1.
need_packages() {
  local arch="" missing=() seen=" " p
  if [ "${1:-}" = --arch ]; then
    dpkg --print-foreign-architectures | grep -qx "$2" || arch=$2
    shift 2
  fi
  for p in "$@"; do
    [[ $seen == *" $p "* ]] && continue
    seen+="$p "
    package_installed "$p" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && [ -z "$arch" ] && return 0
  local what="./dev ${COMMAND_NAME:-}"
  if [ "$(id -u)" -ne 0 ]; then
    local cmds=()
    [ -z "$arch" ] || cmds+=("dpkg --add-architecture $arch" "apt-get update")
    [ ${#missing[@]} -eq 0 ] ||
      cmds+=("apt-get install --no-install-recommends ${missing[*]}")
    echo "$what needs ${#missing[@]} Debian packages that are not installed, with what they depend on" \
      "(./dev help gives the sizes)${arch:+, and dpkg to take $arch packages}. As root:" >&2
    echo "  $(root_line "${cmds[@]}")" >&2
    echo "Then run $what again." >&2
    exit 1
  fi
  mkdir -p out "$DEV_STATE_DIR"
  : >"$INSTALL_LOG"
  if [ -n "$arch" ]; then
    echo "Adding the architecture $arch to dpkg (dpkg --add-architecture $arch), for its libraries"
    dpkg --add-architecture "$arch"
    grep -qx "$arch" "$ARCH_RECORD" 2>/dev/null || echo "$arch" >>"$ARCH_RECORD"
  fi
  [ ${#missing[@]} -gt 0 ] || return 0
  local before status=0 sizes
  before=$(installed_now)
  echo "$what: updating apt's package lists (apt's output: $INSTALL_LOG)"
  apt-get update >>"$INSTALL_LOG" 2>&1 || status=$?
  if [ "$status" -eq 0 ]; then
    # apt's own figures, from a run that answers no.
    sizes=$(LC_ALL=C apt-get install --no-install-recommends --assume-no "${missing[@]}" 2>&1 |
      sed -n 's/^\([0-9]*\) upgraded, \([0-9]*\) newly installed.*/\2 packages/p;
        s/^Need to get \([^ ]* [kMG]*B\) of archives\.$/\1 to fetch/p;
        s/^Need to get \([^ ]* [kMG]*B\)\/\([^ ]* [kMG]*B\) of archives\.$/\2 to download, \1 of it not yet in the cache/p;
        s/^After this operation, \([^ ]* [kMG]*B\) of additional.*/\1 on disk/p' | paste -sd ';' |
      sed 's/;/, /g' || true)
    echo "Installing ${missing[*]}${sizes:+ ($sizes)}"
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
      -o APT::Status-Fd=3 "${missing[@]}" 3>&1 >>"$INSTALL_LOG" 2>&1 | install_progress ||
      status=${PIPESTATUS[0]}
  fi
  touch "$INSTALLED_RECORD"
  LC_ALL=C comm -13 <(echo "$before") <(installed_now) | LC_ALL=C sort -u - "$INSTALLED_RECORD" >"$INSTALLED_RECORD.new"
  mv "$INSTALLED_RECORD.new" "$INSTALLED_RECORD"
  if [ "$status" -ne 0 ]; then
    cat "$INSTALL_LOG" >&2
    echo "$what: apt failed (exit status $status); its output is above and in $INSTALL_LOG" >&2
    exit 1
  fi
  echo "Installed; $INSTALLED_RECORD lists what ./dev added, ./dev uninstall removes it."
}

# ./dev uninstall [-y]: the packages ./dev installed that are still there
# purged, and the architectures it added removed from dpkg once no package of
# theirs is left. It asks first, unless -y.
uninstall() {
  local yes=() packages=() arch
  [ "${1:-}" != -y ] || yes=(-y)
  if [ -s "$INSTALLED_RECORD" ]; then
    mapfile -t packages < <(LC_ALL=C comm -12 <(LC_ALL=C sort -u "$INSTALLED_RECORD") <(installed_now))
  fi
  local archs=()
  [ ! -s "$ARCH_RECORD" ] || mapfile -t archs <"$ARCH_RECORD"
  if [ ${#packages[@]} -eq 0 ] && [ ${#archs[@]} -eq 0 ]; then
    echo "./dev has installed nothing on this machine that is still there ($INSTALLED_RECORD)."
    rm -rf "$DEV_STATE_DIR"
    return 0
  fi
  # Another architecture's packages go first, all at once through dpkg: apt
  # will not remove that architecture's C library and its like, which dpkg
  # calls essential or protected (they are not this machine's own).
  local native=() foreign=() p answer status=0
  for p in "${packages[@]}"; do
    if [[ $p == *:* ]]; then foreign+=("$p"); else native+=("$p"); fi
  done
  local purge_foreign="dpkg --purge --force-remove-essential --force-remove-protected"
  if [ "$(id -u)" -ne 0 ]; then
    local cmds=()
    [ ${#foreign[@]} -eq 0 ] || cmds+=("$purge_foreign ${foreign[*]}")
    [ ${#native[@]} -eq 0 ] || cmds+=("apt-get purge ${native[*]}")
    for arch in "${archs[@]}"; do cmds+=("dpkg --remove-architecture $arch"); done
    cmds+=("rm -r $DEV_STATE_DIR")
    echo "Removing what ./dev installed needs root. As root: ./dev uninstall; or run:" >&2
    echo "  $(root_line "${cmds[@]}")" >&2
    exit 1
  fi
  if [ ${#packages[@]} -gt 0 ]; then
    echo "./dev installed ${#packages[@]} packages that are still here${foreign[0]:+, ${#foreign[@]} of them of another architecture} (listed in $INSTALLED_RECORD)."
    if [ ${#yes[@]} -eq 0 ]; then
      if [ ! -t 0 ]; then
        echo "./dev uninstall -y removes them without asking." >&2
        exit 1
      fi
      read -r -p "Remove them? [y/N] " answer
      [[ $answer == [yY]* ]] || { echo "Nothing removed."; return 1; }
    fi
    mkdir -p out
    : >"$INSTALL_LOG"
    echo "Removing them (dpkg's and apt's output: $INSTALL_LOG)"
    [ ${#foreign[@]} -eq 0 ] ||
      $purge_foreign "${foreign[@]}" >>"$INSTALL_LOG" 2>&1 || status=$?
    [ "$status" -ne 0 ] || [ ${#native[@]} -eq 0 ] ||
      DEBIAN_FRONTEND=noninteractive apt-get purge -y "${native[@]}" >>"$INSTALL_LOG" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
      cat "$INSTALL_LOG" >&2
      echo "./dev uninstall: removing failed (exit status $status); the output is above and in $INSTALL_LOG" >&2
      exit 1
    fi
  fi
  local kept=()
  for arch in "${archs[@]}"; do
    if installed_now | grep -q ":$arch\$"; then
      echo "dpkg keeps the architecture $arch: packages of it are still installed."
      kept+=("$arch")
    else
      echo "Removing the architecture $arch from dpkg"
      dpkg --remove-architecture "$arch"
    fi
  done
  rm -f "$INSTALLED_RECORD"
  if [ ${#kept[@]} -gt 0 ]; then
    printf '%s\n' "${kept[@]}" >"$ARCH_RECORD"
  else
    rm -rf "$DEV_STATE_DIR"
  fi
}
