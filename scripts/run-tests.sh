#!/usr/bin/env bash
# Installs what is needed, checks the format, builds everything once into
# build/ with warnings as errors, runs every test, and cross-builds the viewer
# and pixelview-render for Windows (scripts/run-windows-smoke.sh then runs it
# under Wine).
# Tests that need a window start an Xvfb of their own. JOBS=N for the compile
# and test jobs (default: the number of cores).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
export JOBS=${JOBS:-$(nproc)}
"$top/scripts/install-deps.sh"
"$top/scripts/check-format.sh"
"$top/scripts/build.sh"
(cd "$top/build" && ctest --output-on-failure -j "$JOBS")
"$top/scripts/build-windows.sh"
