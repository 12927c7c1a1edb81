# The checks of a test script that reports one line a check, as ./dev's
# stages read them (sourced): `check NAME COMMAND...` runs COMMAND and prints
# "PASS: NAME" or "FAIL: NAME"; `pass` and `fail` say so directly. FAILED is
# 1 once any check has failed, for the script's exit status.
# shellcheck shell=bash disable=SC2034  # FAILED is the sourcing script's

FAILED=0

pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; FAILED=1; }
check() {
  local name=$1
  shift
  if "$@"; then pass "$name"; else fail "$name"; fi
}
