#!/usr/bin/env bash
# Installs every Debian 12 package the build, the viewer and the tests need,
# and any further packages named as arguments (ffmpeg, for the README's
# video recipes, is not needed by any of them).
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  # The format check of the tree.
  clang-format
  # The layer: windows and GL context, GL loading, X11 with XInput2 and the screen-saver extension.
  libsdl2-dev libepoxy-dev libx11-dev libxi-dev libxss-dev
  # The compiler. glslang's CMake package checks that glslangValidator (glslang-tools) is installed.
  glslang-dev glslang-tools spirv-tools libspirv-cross-c-shared-dev
  # Mesa's llvmpipe, headless (EGL) and under Xvfb (GLX).
  libgl1-mesa-dri libegl1 libegl-mesa0 libgl1 libglx-mesa0
  libgtest-dev
  # Tests under Xvfb: keys (xdotool), screenshots (xwd, convert), xset and xmessage.
  xvfb xdotool x11-apps x11-utils x11-xserver-utils imagemagick
  g++-mingw-w64-x86-64
  # pixelview-render's PNG encoder: stb_image_write (one header, in both builds) on libdeflate, and zlib on Windows.
  libstb-dev libdeflate-dev libz-mingw-w64-dev
  # The sanitized suite and the fuzzer.
  clang-14 libclang-rt-14-dev
  # pixelview-render's split-render test runs its frame ranges as GNU parallel jobs.
  parallel
  "$@"
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
