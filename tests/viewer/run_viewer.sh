#!/usr/bin/env bash
# The built viewer as a user runs it, under the X server given in DISPLAY:
# start, screenshots, F5 with new files, errors, Esc, the close button, and a
# start with no display. Usage: run_viewer.sh VIEWER CHECK_IMAGE CLOSE_WINDOW SHADER_DIR
# VIEWER may be a script that starts the Windows build under Wine; UNDER_WINE=1
# then leaves out what only our layer reports.
set -u
viewer=$1 check_image=$2 close_window=$3 shaders=$4
. "$(dirname "$0")/../wait_for.sh"
work=$(mktemp -d)
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$work"' EXIT
failures=0
pid=""
window=""

# The viewer's standard output; the Windows C runtime ends its lines with CR LF.
output() { tr -d '\r' <"$work/out.log"; }

# What the viewer (and Wine) wrote, the flood of Error : Pshader counted, not shown.
show_logs() {
  echo "  standard output, $(output | grep -c '^Error : Pshader$') lines of Error : Pshader left out:"
  output | grep -v '^Error : Pshader$' | tail -n 10 | sed 's/^/    /'
  echo "  standard error:"
  tail -n 20 "$work/err.log" | sed 's/^/    /'
}
fail() { echo "FAIL: $*"; show_logs; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

wait_for_lines() { lines_in "$work/out.log" "$1" "$2" 10 "$pid"; }

# Starts the viewer in $work and waits for its own window to be viewable:
# keys sent before then could reach no window.
start_viewer() {
  (cd "$work" && exec "$viewer" >"$work/out.log" 2>"$work/err.log") &
  pid=$!
  window=$(window_of $pid) ||
    fail "no window of the viewer"
}

wait_exit() {
  exit_of $pid
  status=$exit_status
  pid=""
}

screen_shows() { screen_matches "$check_image" "$work/shot.ppm" "$window" "$@"; }

# 1. A uv gradient: "Load Shader." and the exact gradient on screen.
cp "$shaders/gradient.fx" "$work/main.fx"
start_viewer
wait_for_lines '^Load Shader\.$' 1 && pass "first load printed Load Shader." || fail "no Load Shader. at start"
screen_shows gradient && pass "screen shows the gradient" || fail "gradient differs"

# 2. A new file and F5: exactly the new colour.
cp "$shaders/solid.fx" "$work/main.fx"
xdotool key F5
wait_for_lines '^Load Shader\.$' 2 && pass "F5 reloaded" || fail "F5 printed no second Load Shader."
screen_shows solid 51 102 153 && pass "screen shows the solid colour" || fail "colour differs"

# 3. A broken file and F5: the compiler's error, then Error : Pshader every frame.
# Compilers word it differently: main.fx(5,...) on our layer, main.fx:5:... under Wine.
cp "$shaders/broken.fx" "$work/main.fx"
xdotool key F5
wait_for_lines '^Error : .*main\.fx[(:]5[,:]' 1 && pass "error line names main.fx line 5" || fail "no error line for line 5"
wait_for_lines '^Error : Pshader$' 10 && pass "Error : Pshader repeats each frame" || fail "no repeated Error : Pshader"
output | grep -m1 '^Error : .*main.fx'

# 4. Esc: exit code 0.
xdotool key Escape
wait_exit
[ "$status" = 0 ] && pass "Esc exits with 0" || fail "Esc: exit status $status"

# 5. No main.fx at start: one error line, Error : Pshader; then the file and F5 draw.
rm -f "$work/main.fx"
start_viewer
wait_for_lines '^Error : Pshader$' 5 && pass "missing file: Error : Pshader each frame" || fail "missing file: no Error : Pshader"
errors=$(output | grep -v '^Error : Pshader$' | grep -c '^Error : ')
[ "$errors" = 1 ] && pass "missing file: one error line" || fail "missing file: $errors error lines"
output | grep -q '^Load Shader\.$' && fail "missing file printed Load Shader."
cp "$shaders/gradient.fx" "$work/main.fx"
xdotool key F5
wait_for_lines '^Load Shader\.$' 1 && pass "created file loads on F5" || fail "created file: no Load Shader."
screen_shows gradient && pass "created file draws the gradient" || fail "gradient differs after F5"

# 6. The window's close button (WM_DELETE_WINDOW): exit code 0.
"$close_window" "$window"
wait_exit
[ "$status" = 0 ] && pass "close button exits with 0" || fail "close: exit status $status"

# The debugger channel: standard error on our layer; under Wine, its debugstr channel.
under_wine=${UNDER_WINE:-}
window_error='ERROR : Can.t Create Window'
[ -n "$under_wine" ] && window_error='[0-9a-f]+:warn:debugstr:OutputDebugStringA "ERROR : Can.t Create Window"'

# 7. No display: the window cannot be created.
(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 10 "$viewer" >"$work/out.log" 2>"$work/err.log")
status=$?
[ "$status" = 1 ] && pass "no display exits with 1" || fail "no display: exit status $status"
grep -qxE "$window_error" "$work/err.log" && pass "no display: window error on the debugger channel" ||
  fail "no display: no window error on the debugger channel"
[ -n "$under_wine" ] || { grep -qx 'win32: CreateWindowExA: no display: DISPLAY is not set' "$work/err.log" &&
  pass "no display: the layer says why" || fail "no display: no reason on stderr"; }

# 8. A display that names no server: the window cannot be created; the layer names the display.
(cd "$work" && env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:4097 timeout 10 "$viewer" \
  >"$work/out.log" 2>"$work/err.log")
status=$?
[ "$status" = 1 ] && grep -qxE "$window_error" "$work/err.log" &&
  { [ -n "$under_wine" ] ||
    grep -qx 'win32: CreateWindowExA: cannot open the display named in DISPLAY: :4097' "$work/err.log"; } &&
  pass "unreachable display: exits with 1, reported" || fail "unreachable display: status $status"

# 9. Each standard descriptor closed at start: /dev/null takes its place, so the
# compiler's channel cannot, and F5 still draws the new file. Our layer only:
# under Wine the descriptors are Wine's.
if [ -z "$under_wine" ]; then
  for fd in 0 1 2; do
    cp "$shaders/gradient.fx" "$work/main.fx"
    case $fd in
    0) (cd "$work" && exec "$viewer" <&- >"$work/out.log" 2>"$work/err.log") & ;;
    1) (cd "$work" && exec "$viewer" >&- 2>"$work/err.log") & ;;
    2) (cd "$work" && exec "$viewer" >"$work/out.log" 2>&-) & ;;
    esac
    pid=$!
    window=$(window_of $pid) || fail "descriptor $fd closed: no window"
    [ "$(readlink /proc/$pid/fd/$fd)" = /dev/null ] && pass "descriptor $fd closed: /dev/null in its place" ||
      fail "descriptor $fd closed: it is $(readlink /proc/$pid/fd/$fd)"
    cp "$shaders/solid.fx" "$work/main.fx"
    xdotool key F5
    screen_shows solid 51 102 153 && pass "descriptor $fd closed: F5 draws the new file" ||
      fail "descriptor $fd closed: F5 drew no new picture"
    xdotool key Escape
    wait_exit
    [ "$status" = 0 ] && pass "descriptor $fd closed: Esc exits with 0" || fail "descriptor $fd closed: status $status"
  done
fi

echo "$failures failed"
[ $failures = 0 ]
