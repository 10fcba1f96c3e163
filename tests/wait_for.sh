# Sourced by the scripts that drive a program under an X server: each helper
# waits for an event, with a bound that only a hang reaches, never for a
# fixed time. Every xdotool call is a client of its own; Xvfb runs with
# -noreset (tests/with-xvfb.sh), so their comings and goings are harmless.

# Prints the id of the first viewable window of process PID (xdotool reads
# the window's _NET_WM_PID) and returns 0; returns 1 when the process ends
# first or after 10 s.
window_of() {
  local pid=$1 window
  for _ in $(seq 200); do
    window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
    [ -n "$window" ] && { echo "$window"; return 0; }
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

# Lines of FILE matching PATTERN, a CR before the line break (the Windows C
# runtime's) not counted as part of the line.
count_lines() { tr -d '\r' 2>/dev/null <"$1" | grep -c -- "$2"; }

# Waits until FILE has at least COUNT lines matching PATTERN; returns 1 after
# SECONDS (default 10) or when process PID (if given) has ended and the lines
# are still missing.
lines_in() {
  local file=$1 pattern=$2 count=$3 seconds=${4:-10} pid=${5:-}
  for _ in $(seq $((seconds * 20))); do
    [ "$(count_lines "$file" "$pattern")" -ge "$count" ] && return 0
    if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then
      [ "$(count_lines "$file" "$pattern")" -ge "$count" ]
      return
    fi
    sleep 0.05
  done
  return 1
}

# Waits for process PID, a child of this shell, to end; sets exit_status to
# its status, or to "hang" (and kills it) after SECONDS (default 10).
exit_of() {
  local pid=$1 seconds=${2:-10}
  exit_status=hang
  for _ in $(seq $((seconds * 100))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      exit_status=$?
      return
    fi
    sleep 0.01
  done
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}

# Waits up to 10 s for WINDOW (an id, or "root" for the whole screen) to show
# what CHECK_IMAGE is asked for (its arguments after the image), with
# screenshots taken into SHOT; prints its findings on the last try. The first
# frame of a new shader comes late: llvmpipe compiles the shader to machine
# code at its first draw, about 0.3 s here and more on a loaded machine.
screen_matches() {
  local check=$1 shot=$2 window=$3 source
  shift 3
  if [ "$window" = root ]; then source=-root; else source="-id $window"; fi
  for _ in $(seq 50); do
    xwd $source -silent | /usr/bin/convert xwd:- "$shot"
    "$check" "$shot" "$@" >/dev/null && return 0
    sleep 0.2
  done
  "$check" "$shot" "$@"
}
