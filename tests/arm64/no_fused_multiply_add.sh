#!/usr/bin/env bash
# Fails when the code of an aarch64 program holds a fused multiply-add: the
# scalar fmadd, fmsub, fnmadd and fnmsub, the vector fmla and fmls, and SVE's
# fmad, fmsb and their negated forms. Each rounds a*b+c once where the
# program's order rounds twice, so its last bit, and over a long run its
# picture, differ from x86-64's. The compiler fuses only where the build's
# -ffp-contract=off is missing; the program itself asks for no fused product
# (std::fma). Prints each function that has one, with the instruction.
#   no_fused_multiply_add.sh PROGRAM...
set -euo pipefail
objdump=${OBJDUMP:-aarch64-linux-gnu-objdump}
found=0
for program in "$@"; do
  hits=$("$objdump" -d --no-show-raw-insn -C "$program" | awk '
    /^[0-9a-f]+ <.*>:$/ { function_name = substr($0, index($0, "<")); next }
    $2 ~ /^fn?(madd|msub|mad|msb|mla|mls)$/ {
      sub(/^ *[0-9a-f]+:[ \t]*/, "")
      print program ": " function_name " " $0
    }
  ' program="$program")
  if [ -n "$hits" ]; then
    echo "$hits"
    found=1
  fi
done
[ "$found" -eq 0 ]
