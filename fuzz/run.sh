#!/usr/bin/env bash
# Fuzzes the compile path for a bounded time (default 600 s) with libFuzzer:
# clang with ASan, UBSan and coverage of the layer, into build-fuzz/. Seeds are
# the example and the test shaders; the corpus grows in build-fuzz/corpus and
# crashes land in build-fuzz/findings. glslang and SPIRV-Cross are not
# instrumented, so coverage guides the layer's own code only.
# Usage: fuzz/run.sh [SECONDS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
build=$top/build-fuzz
CC=clang-14 CXX=clang++-14 cmake -S "$top" -B "$build" -DPIXELVIEW_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target compile_fuzz
mkdir -p "$build/corpus" "$build/findings"
cp "$top"/examples/*.fx "$top"/tests/viewer/shaders/*.fx "$build/corpus/"
export LD_PRELOAD=libEGL_mesa.so.0
export LSAN_OPTIONS=suppressions=$top/scripts/lsan.supp
# Deep nesting overflows glslang's recursive parser (the viewer compiles in a
# child process for that reason); -fork keeps fuzzing past such crashes.
"$build/fuzz/compile_fuzz" -artifact_prefix="$build/findings/" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=16384 \
  -fork="${FUZZ_JOBS:-1}" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 -print_final_stats=1 \
  "$build/corpus"
