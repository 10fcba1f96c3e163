#!/usr/bin/env bash
# Builds the benchmark (Release) into build-bench/ and runs it headless:
# the viewer's frame against raw GL, reloads and the point figure.
# Usage: scripts/run-bench.sh [FRAMES [RUNS]]   (defaults 200 and 5)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$top" -B "$top/build-bench" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$top/build-bench" -j "$(nproc)" --target frame_bench >/dev/null
SDL_VIDEODRIVER=offscreen "$top/build-bench/bench/frame_bench" "$@"
