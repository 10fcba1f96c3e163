#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer (clang,
# into build-asan/) and runs the whole test suite under them, LeakSanitizer
# included. Any report fails the test that caused it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
CC=clang-14 CXX=clang++-14 cmake -S "$top" -B "$top/build-asan" -DPIXELVIEW_SANITIZE=ON -DPIXELVIEW_WERROR=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build-asan" -j "$(nproc)"
# libglvnd unloads Mesa's EGL driver when SDL closes EGL; preloaded, it stays
# mapped, so that its leaks are named after it and the suppressions match.
# The same holds for the DRI driver that Mesa's EGL and GLX load: unloaded,
# what its globals point at is reported as leaked from an unknown module (a
# 128-byte realloc in every test that opens a display); mapped, it is reachable.
dri_driver=$(dpkg -L libgl1-mesa-dri | grep '/swrast_dri\.so$')
export LD_PRELOAD="libEGL_mesa.so.0 $dri_driver"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$top/scripts/lsan.supp:print_suppressions=0
(cd "$top/build-asan" && ctest --output-on-failure -j "$(nproc)")
