#!/usr/bin/env bash
# The instructions one compile of both entry points of FILE costs, in the
# compiler's process, counted by valgrind's callgrind: the same count on every
# run of the same build, whatever else the machine is doing, so two builds can
# be compared on a busy machine. The count is the difference between 5 rounds
# and 1, less the trivial shader's share, divided by 4.
# Usage: scripts/count-compile-instructions.sh COMPILE_BENCH FILE
set -euo pipefail
bench=$(realpath "$1")
file=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf 'float4 ps_main() : COLOR { return 1; }\nfloat4 ps_main_f() : COLOR { return 0; }\n' > trivial.fx
count() {  # count FILE ROUNDS: the instructions of the whole run
    valgrind --tool=callgrind --callgrind-out-file="$work/out" "$bench" --in-process "$1" "$2" 2>&1 >/dev/null |
        sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
# A round compiles the trivial shader and FILE, both entry points each.
round=$((($(count "$file" 5) - $(count "$file" 1)) / 4))
trivial_round=$((($(count trivial.fx 5) - $(count trivial.fx 1)) / 4))
echo "$(basename "$file"): $((round - trivial_round / 2)) instructions for both entry points"
