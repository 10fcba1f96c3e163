#!/usr/bin/env bash
# Builds the benchmark (Release) into build-bench/ and runs it headless:
# the viewer's frame against raw GL, reloads after a comment edit and after a
# code edit with their stages, the point figure, and the viewer's start-up by
# stage, on the offscreen driver and, when there is a display, on X11
# (tests/with-xvfb.sh scripts/run-bench.sh gives it one).
# Usage: scripts/run-bench.sh [FRAMES [RUNS [edit-loop]]]   (defaults 200 and 5;
# edit-loop: the reloads and the start-up only)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$top" -B "$top/build-bench" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$top/build-bench" -j "$(nproc)" --target frame_bench >/dev/null
SDL_VIDEODRIVER=offscreen "$top/build-bench/bench/frame_bench" "$@"
