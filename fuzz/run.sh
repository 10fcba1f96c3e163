#!/usr/bin/env bash
# Fuzzes the compile path for a bounded time (default 600 s) with libFuzzer:
# clang with ASan, UBSan and coverage of the layer, into build-fuzz/. Seeds are
# fuzz/corpus/ (the example, the test and benchmark shaders, the hostile files
# that compile or fail cleanly, and a few of every construct the text passes
# rewrite), with the HLSL words of fuzz/hlsl.dict. The corpus grows in
# build-fuzz/corpus; each run's crashes land in build-fuzz/findings/RUN/.
# glslang and SPIRV-Cross are not instrumented, so coverage guides the
# layer's own code only.
#
# After the run every crash is run again and told apart by its stack: a crash
# whose first frame outside the sanitizer, libFuzzer, the C library and the
# C++ library is in glslang, SPIRV-Tools or SPIRV-Cross (their namespaces:
# glslang::, spv::, spvtools::, spirv_cross::) or in a shared library (the GL
# driver) is theirs, listed and not counted; any other crash, a UBSan report
# in our sources or a report with no stack is the project's, and the script
# fails. Timeouts and out-of-memory stops are listed only.
# Usage: fuzz/run.sh [SECONDS]    FUZZ_JOBS: parallel jobs (default 1)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
build=$top/build-fuzz
CC=clang-14 CXX=clang++-14 cmake -S "$top" -B "$build" -DPIXELVIEW_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target compile_fuzz >/dev/null
findings=$build/findings/$(date +%Y%m%d-%H%M%S)
mkdir -p "$build/corpus" "$findings"
cp "$top"/fuzz/corpus/*.fx "$build/corpus/"
export LD_PRELOAD=libEGL_mesa.so.0
export LSAN_OPTIONS=suppressions=$top/scripts/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fuzzer=$build/fuzz/compile_fuzz
# Deep nesting overflows glslang's recursive parser (the viewer compiles in a
# child process for that reason); -fork keeps fuzzing past such crashes.
(cd "$findings" && "$fuzzer" -artifact_prefix="$findings/" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
  -max_len=16384 -dict="$top/fuzz/hlsl.dict" -fork="${FUZZ_JOBS:-1}" -ignore_crashes=1 -ignore_timeouts=1 \
  -ignore_ooms=1 -print_final_stats=1 "$build/corpus" >"$findings/fuzz.log" 2>&1) || true
grep -E '^#[0-9]+: cov|stat::|INFO: fuzzed for|DONE' "$findings/fuzz.log" | tail -4

# Whose crash: the first frame of the report's stack that is not a runtime's.
owner()
{
  awk '
    /^ *#[0-9]+ 0x/ {
      frame = $0
      sub(/^ *#[0-9]+ 0x[0-9a-f]+ (in )?/, "", frame)
      if (frame ~ /^(__sanitizer|__asan|__ubsan|__interceptor|__lsan|fuzzer::|__cxa|__gnu_cxx::|std::|__GI_|__pthread|raise|abort|__libc|_start|main )/ ||
          frame ~ /\/usr\/include\/c\+\+\/|libc\.so|libstdc\+\+\.so|libgcc_s\.so|ld-linux/)
        next
      if (frame ~ /^(glslang|spv|spvtools|spirv_cross)::/ || frame ~ /\(\/(usr\/)?lib[^)]*\.so/) print "theirs"
      else print "ours"
      found = 1
      exit
    }
    END { if (!found) print "ours" }'
}

ours=0
theirs=0
for artifact in "$findings"/crash-*; do
  [ -e "$artifact" ] || continue
  report=$artifact.txt
  (cd "$findings" && timeout 60 "$fuzzer" "$artifact" >"$report" 2>&1) || true
  if [ "$(owner <"$report")" = theirs ]; then
    theirs=$((theirs + 1))
  else
    ours=$((ours + 1))
    echo "crash in the project's code: $artifact" >&2
    grep -m1 -E 'ERROR: |runtime error' "$report" >&2 || true
    grep -m3 -E '^ *#[0-9]+ ' "$report" >&2 || true
  fi
done
others=$(find "$findings" -name 'timeout-*' -o -name 'oom-*' -o -name 'slow-unit-*' | wc -l)
echo "fuzzed $seconds s: $ours crashes in the project's code, $theirs in glslang's or the GL driver's own," \
  "$others timeouts or out-of-memory stops; findings in $findings"
[ "$ours" -eq 0 ]
