#!/usr/bin/env bash
# Configures and builds into build/ (Release with debug info unless BUILD_TYPE
# says otherwise), the TARGETs named or everything; JOBS=N compile jobs
# (default: the number of cores). One set of flags for every script that
# builds here, warnings as errors, so that no script's build undoes another's.
# Usage: scripts/build.sh [TARGET...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" -DPIXELVIEW_WERROR=ON \
  ${CMAKE_ARGS:-} >/dev/null
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
cmake --build "$top/build" -j "${JOBS:-$(nproc)}" "${targets[@]}"
