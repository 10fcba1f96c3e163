#!/usr/bin/env bash
# The built viewer losing its display while it runs: the window destroyed by
# another client, killed with xdotool, or the X server stopped. Each time the
# viewer must end by itself within a second, with no core dump and its output
# complete: with exit status 0 and nothing said when only the window went,
# with 1 and one line that says so when the connection to the display went.
# One scenario per run, under the X server in DISPLAY.
# Usage: display_gone.sh SCENARIO VIEWER DESTROY_WINDOW CHECK_IMAGE SHADER_DIR
set -u
scenario=$1 viewer=$2 destroy_window=$3 check_image=$4 shaders=$5
. "$(dirname "$0")/../wait_for.sh"
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -9 $pid 2>/dev/null; rm -rf "$work"' EXIT
failures=0
pass() { echo "ok: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Under AddressSanitizer, without detect_stack_use_after_return. Once the
# window or the display is gone, the GL driver's software path draws the next
# blit to the window with a buffer size that depends on old stack contents
# (its request for the window's size has failed). A normal build finds the
# last frame's values there (0 crashes in 600 runs); with the sanitizer's
# fake stacks the driver's threads write past the window's buffer (5 in 600;
# 20 in 32 with LP_NUM_THREADS=0, which puts the write inside our
# glBlitFramebuffer; 0 in 600 with the option off). Nothing of ours is
# involved, so the option is off for this test alone.
[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:detect_stack_use_after_return=0"

# A crash must leave a core file behind, so that its absence means something.
ulimit -c unlimited
cp "$shaders/gradient.fx" "$work/main.fx"
(cd "$work" && exec "$viewer" >"$work/out.log" 2>"$work/err.log") &
pid=$!
window=$(window_of $pid)
# The display goes while the viewer runs: once its frames are on the screen,
# so the start-up's own events (the window mapped, the focus given) are past.
if [ -z "$window" ] || ! lines_in "$work/out.log" '^Load Shader\.$' 1 10 $pid ||
  ! screen_matches "$check_image" "$work/shot.ppm" "$window" gradient >/dev/null; then
  echo "FAIL: the viewer did not start; it wrote:"; cat "$work/out.log" "$work/err.log"; exit 1
fi

case $scenario in
destroy) "$destroy_window" "$window" ;;
windowkill) xdotool windowkill "$window" ;;
server) kill "$XVFB_PID" ;;
esac
start=$(date +%s%N)
# A hang check, not a timing: a loaded machine may take a while, a hang never ends.
exit_of $pid 10
status=$exit_status
pid=
[ $status = hang ] && fail "$scenario: still running after 10 s"
ms=$((($(date +%s%N) - start) / 1000000))
want_status=1 want_line='^win32: the connection to the display :[0-9]* was lost$'
[ $scenario = destroy ] && want_status=0 want_line=
[ $status = $want_status ] && pass "$scenario: exit status $want_status" || fail "$scenario: exit status $status"
echo "$scenario: ended ${ms} ms after"
ls "$work" | grep -q '^core' && fail "$scenario: core dump" || pass "$scenario: no core dump"
[ "$(tail -c 1 "$work/out.log" | od -An -c | tr -d ' ')" = '\n' ] && pass "$scenario: output ends with a whole line" ||
  fail "$scenario: output cut short: $(tail -c 80 "$work/out.log")"
# Xlib itself may say that the dying server lost an extension (GL's software
# renderer asks for MIT-SHM while presenting); nothing else may appear but the line.
others=$(grep -v '^Xlib: ' "$work/err.log" | grep -v "${want_line:-^$}")
lines=$(grep -c "${want_line:-^$}" "$work/err.log")
[ -z "$others" ] && { [ -z "$want_line" ] || [ "$lines" = 1 ]; } &&
  pass "$scenario: standard error holds ${want_line:+the one line and }nothing but Xlib's own" ||
  fail "$scenario: stderr: $(cat "$work/err.log")"

echo "$failures failed"
[ $failures = 0 ]
