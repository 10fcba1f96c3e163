#!/usr/bin/env bash
# Cross-builds the viewer for Windows with MinGW-w64 against the platform's own
# headers and import libraries: build-windows/viewer.exe and
# build-windows/tools/render/pixelview-render.exe: proof that the viewer's
# sources and the tool's are real Windows code. scripts/run-windows-smoke.sh
# runs viewer.exe under Wine.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# CMake keeps the compiler a build folder was first configured with; one made
# with the win32 thread model's compiler (no std::thread) must start anew.
cache=$top/build-windows/CMakeCache.txt
if [ -f "$cache" ] && ! grep -q 'mingw32-g++-posix' "$cache"; then
  rm -rf "$top/build-windows"
fi
cmake -S "$top" -B "$top/build-windows" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DPIXELVIEW_WERROR=ON >/dev/null
cmake --build "$top/build-windows" -j "${JOBS:-$(nproc)}"
echo "build-windows: built build-windows/viewer.exe and build-windows/tools/render/pixelview-render.exe"
