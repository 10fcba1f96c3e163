#!/usr/bin/env bash
# Cross-builds the viewer for Windows with MinGW-w64 against the platform's own
# headers and import libraries: build-windows/viewer.exe and
# build-windows/tools/render/pixelview-render.exe. They cannot run here; they
# prove the viewer's sources and the tool's are real Windows code.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$top" -B "$top/build-windows" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DPIXELVIEW_WERROR=ON >/dev/null
cmake --build "$top/build-windows" -j "$(nproc)"
echo "build-windows: built build-windows/viewer.exe and build-windows/tools/render/pixelview-render.exe"
