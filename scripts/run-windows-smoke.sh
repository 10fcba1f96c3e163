#!/usr/bin/env bash
# Runs the Windows build (build-windows/viewer.exe) under Debian's Wine on an
# Xvfb of its own, through the same user-run steps as the Linux viewer
# (tests/viewer/run_viewer.sh), with shaders Wine's compiler accepts. Needs
# scripts/run-tests.sh (or build.sh and build-windows.sh) to have run first.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

# Debian's Wine keeps its loader and server off PATH.
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64

# Second stage, under the Xvfb started below: the prefix, then the steps.
if [ "${1:-}" = --under-xvfb ]; then
  # The first start in a fresh prefix builds it (many seconds): wait for all
  # of it to end before anything is timed.
  if ! timeout 300 "$wine" wineboot -i >"$work/boot.log" 2>&1 || ! timeout 300 "$wineserver" -w; then
    echo "run-windows-smoke: the Wine prefix was not set up; Wine wrote:"
    cat "$work/boot.log"
    exit 1
  fi
  # With no window manager Wine gives its window no keyboard focus; Xvfb's focus
  # follows the pointer, so the keys reach the window while the pointer is over it.
  xdotool mousemove 320 240
  UNDER_WINE=1 exec "$top/tests/viewer/run_viewer.sh" "$work/viewer" "$top/build/tests/viewer/check_image" \
    "$top/build/tests/win32/close_window" "$top/tests/windows/shaders"
fi

for file in build-windows/viewer.exe build/tests/viewer/check_image build/tests/win32/close_window; do
  if [ ! -x "$top/$file" ]; then
    echo "run-windows-smoke: no $file; run scripts/run-tests.sh first"
    exit 1
  fi
done

# wine64 and the X libraries its display driver opens at run time, which it
# only recommends.
"$top/scripts/install-deps.sh" wine64 libxrender1 libxrandr2 libxcursor1 libxi6 libxfixes3 libxinerama1 \
  libxcomposite1 libxxf86vm1

work=$(mktemp -d)
export work WINEPREFIX=$work/prefix
trap '"$wineserver" -k 2>/dev/null; rm -rf "$work"' EXIT
# Wine's own debug output off, except the debugger channel, where the viewer
# reports start-up failures. No Mono or Gecko installer at the prefix's first start.
export WINEDEBUG=-all,+debugstr WINEDLLOVERRIDES="mscoree,mshtml="
printf '#!/usr/bin/env bash\nexec %q %q "$@"\n' "$wine" "$top/build-windows/viewer.exe" >"$work/viewer"
chmod +x "$work/viewer"

start=$(date +%s)
"$top/tests/with-xvfb.sh" "$0" --under-xvfb
echo "run-windows-smoke: passed in $(($(date +%s) - start)) s"
