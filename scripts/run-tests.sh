#!/usr/bin/env bash
# Installs what is needed, builds, runs every test, and checks that the viewer
# still builds for Windows. Tests that need a window start an Xvfb of their own.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
CMAKE_ARGS="-DPIXELVIEW_WERROR=ON ${CMAKE_ARGS:-}" "$top/scripts/build.sh"
(cd "$top/build" && ctest --output-on-failure -j "$(nproc)")
"$top/scripts/build-windows.sh"
