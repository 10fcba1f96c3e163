#!/usr/bin/env bash
# Start-up stress: start the viewer, wait for its window and "Load Shader.",
# press Esc and wait for exit code 0, over and over; on one X server or on
# many at once, with every core kept busy. Prints each failure with what the
# viewer wrote, then the counts. Not part of the test suite: run it by hand
# after a change to start-up, the X side of the layer or the test harness.
#
# Usage: tests/stress/starts.sh [-s SERVERS] [-n STARTS] [-l BUSY] [-x WRAPPER] VIEWER MAIN_FX
#   -s  X servers, each with its own loop of starts (default 1)
#   -n  starts per server (default 100)
#   -l  busy loops beside them (default: the number of cores)
#   -x  the script that runs a command under a fresh X server (default tests/with-xvfb.sh)
set -u
here=$(cd "$(dirname "$0")" && pwd)
servers=1 starts=100 busy=$(nproc) wrapper=$here/../with-xvfb.sh
usage() { echo "usage: $0 [-s SERVERS] [-n STARTS] [-l BUSY] [-x WRAPPER] VIEWER MAIN_FX" >&2; exit 2; }
while getopts s:n:l:x:h option; do
  case $option in
  s) servers=$OPTARG ;;
  n) starts=$OPTARG ;;
  l) busy=$OPTARG ;;
  x) wrapper=$OPTARG ;;
  *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# = 2 ] || usage
viewer=$(realpath "$1") main_fx=$(realpath "$2")
[ -x "$viewer" ] && [ -f "$main_fx" ] || usage

results=$(mktemp -d)
loads=()
trap 'kill "${loads[@]}" 2>/dev/null; rm -rf "$results"' EXIT
for _ in $(seq "$busy"); do
  sh -c 'while :; do :; done' &
  loads+=($!)
done

# One server's loop; runs under the wrapper, with DISPLAY set.
loop() {
  . "$here/../wait_for.sh"
  local work pid window failed=0 slowest=0 sent ms
  work=$(mktemp -d)
  cp "$main_fx" "$work/main.fx"
  for k in $(seq "$starts"); do
    (cd "$work" && exec "$viewer" >"$work/out.log" 2>"$work/err.log") &
    pid=$!
    why=""
    if ! window=$(window_of $pid); then
      why="no window"
    elif ! lines_in "$work/out.log" '^Load Shader\.$' 1 10 $pid; then
      why="no Load Shader."
    else
      xdotool key Escape
      sent=$(date +%s%N)
    fi
    exit_of $pid 10
    if [ -z "$why" ]; then
      ms=$((($(date +%s%N) - sent) / 1000000))
      [ $ms -gt $slowest ] && slowest=$ms
    fi
    [ -z "$why" ] && [ "$exit_status" != 0 ] && why="exit status $exit_status after Esc"
    [ -n "$why" ] && [ "$exit_status" = hang ] && why="$why, then killed"
    if [ -n "$why" ]; then
      failed=$((failed + 1))
      echo "start $k on $DISPLAY: $why; the viewer wrote: $(cat "$work/out.log" "$work/err.log" | head -n 5 | tr '\n' '|')"
    fi
  done
  rm -rf "$work"
  echo "$starts $failed $slowest" >"$results/$DISPLAY"
}
export -f loop
export here viewer main_fx starts results

runs=()
for _ in $(seq "$servers"); do
  "$wrapper" bash -c loop &
  runs+=($!)
done
wait "${runs[@]}"

total=0 failed=0 slowest=0
for file in "$results"/*; do
  read -r n f ms <"$file"
  total=$((total + n)) failed=$((failed + f))
  [ "$ms" -gt $slowest ] && slowest=$ms
done
echo "starts: $total, failed: $failed, on $servers X server(s), $busy busy loop(s); slowest exit after Esc: $slowest ms"
[ "$failed" = 0 ]
