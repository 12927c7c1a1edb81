# The runs whose traces every build of zentorix-capture must give byte for
# byte as the Linux x86-64 one does, whatever the CPU, compiler or system
# (sourced): the golden script, the docs' scripts, and two long scripts made
# here that turn the scene through many angles and sweep the arm, so that the
# numbers of long runs are compared too; and the picture, pixel for pixel.
# The sourcing script has check_lines.sh's `check` and is in a folder
# of its own, where the runs leave their files (linux-NAME.trace beside
# TAG-NAME.trace; linux.png beside TAG.png).
#   same_numbers SRC LINUX_CAPTURE PLATFORM TAG RUN...
# PLATFORM names the build in the checks' names; RUN... runs its
# zentorix-capture with the arguments that follow, standard input empty.
# shellcheck shell=bash

same_numbers() {
  local src=$1 capture=$2 platform=$3 tag=$4
  shift 4
  cp "$src/tests/golden/arm.mouse" "$src/docs/demo.mouse" "$src/docs/demo-anim.mouse" .
  awk 'BEGIN { print "0 1 0 0"; for (r = 1; r < 3000; r++) print r, (int(r / 500) % 2 ? 4 : 1), (r * 7) % 640, (r * 3) % 350; print "end key 3000" }' >turn.mouse
  awk 'BEGIN { srand(5); for (r = 0; r < 1500; r++) print r, int(rand() * 8) % 7 == 6 ? 2 : int(rand() * 3), int(rand() * 640), int(rand() * 350); print "end key 1500" }' >sweep.mouse

  check "arm.mouse: the $platform trace is the Linux x86-64 trace" \
    same_trace "$capture" "$tag" "$@" -- arm.mouse --frames 2
  check "the golden arm.trace itself from the $platform zentorix-capture" \
    cmp "$tag-arm.trace" "$src/tests/golden/arm.trace"
  check "demo.mouse, 40 frames: the same trace" same_trace "$capture" "$tag" "$@" -- demo.mouse \
    --frames 40
  check "demo-anim.mouse to its end line: the same trace" \
    same_trace "$capture" "$tag" "$@" -- demo-anim.mouse
  check "3000 frames turning both ways: the same trace" \
    same_trace "$capture" "$tag" "$@" -- turn.mouse
  check "1500 frames of random buttons and positions: the same trace" \
    same_trace "$capture" "$tag" "$@" -- sweep.mouse
  check "--png: the Linux x86-64 picture, pixel for pixel" same_png "$capture" "$tag" "$@"
}

# same_trace LINUX_CAPTURE TAG RUN... -- SCRIPT [OPTIONS...]
same_trace() {
  local capture=$1 tag=$2 run=()
  shift 2
  while [ "$1" != -- ]; do
    run+=("$1")
    shift
  done
  shift
  local script=$1 name=${1%.mouse}
  shift
  "$capture" --input "$script" "$@" --trace "linux-$name.trace" </dev/null >/dev/null &&
    "${run[@]}" --input "$script" "$@" --trace "$tag-$name.trace" </dev/null >/dev/null &&
    cmp "linux-$name.trace" "$tag-$name.trace"
}

same_png() {  # LINUX_CAPTURE TAG RUN...
  local capture=$1 tag=$2
  shift 2
  "$capture" --frames 40 --input demo.mouse --png linux.png </dev/null >/dev/null &&
    "$@" --frames 40 --input demo.mouse --png "$tag.png" </dev/null >/dev/null &&
    [ "$(convert linux.png rgb:- | md5sum)" = "$(convert "$tag.png" rgb:- | md5sum)" ]
}
