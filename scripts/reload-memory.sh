#!/usr/bin/env bash
# The viewer's resident memory over many reloads after code edits, as a user
# makes them: a constant of ps_main changed to a value never used before (so
# that no cache answers), F5 PAUSE seconds after the save, the memory of the
# viewer and of its compile processes every 20 reloads. Needs a display:
#   tests/with-xvfb.sh bash scripts/reload-memory.sh [RELOADS [PAUSE [VIEWER]]]
# (defaults 200, 0.6 and build-bench/viewer, a Release build of the viewer).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
reloads=${1:-200}
pause=${2:-0.6}
viewer=$(realpath "${3:-$top/build-bench/viewer}")
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$top/examples/main.fx" "$folder/"
cd "$folder"
"$viewer" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 100); do
  window=$(xdotool search --name '^test$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.05
done
xdotool mousemove 320 240
resident() { awk '/VmRSS/ {print $2}' "/proc/$1/status" 2>/dev/null; }
family() {  # the compile processes under the viewer, three levels down, with their memory
  for child in $(pgrep -P "$1"); do
    printf ' %s=%s' "$(cat /proc/$child/comm)" "$(resident "$child")"
    if [ "$2" -gt 1 ]; then family "$child" $(($2 - 1)); fi
  done
}
seed=$(date +%s%N)
for i in $(seq 1 "$reloads"); do
  value=$(awk -v i="$i" -v s="$seed" 'BEGIN { printf "%.9f", 10 + i / 997 + (s % 100000) / 1e8 }')
  sed -i "s/sin([0-9.]* \* r/sin($value * r/" main.fx
  sleep "$pause"
  xdotool key --window "$window" F5
  sleep 0.15
  if [ "$i" = 1 ] || [ $((i % 20)) = 0 ]; then
    echo "reload $i: viewer $(resident $pid) kB;$(family $pid 3) (kB)"
  fi
done
xdotool key --window "$window" Escape
wait "$pid"
