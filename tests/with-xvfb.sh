#!/usr/bin/env bash
# Runs a command with an X server of its own: a fresh Xvfb, 1024x768x24, on a
# display it picks itself (-displayfd, so parallel tests never collide), stopped
# when the command ends. The command gets DISPLAY and, in XVFB_PID, the
# server's process id (for tests that stop the server).
#
# -noreset: by default Xvfb resets whenever its last client leaves, and the
# reset hangs up on every client still in its connection handshake. Tests
# start and stop clients all the time (each xdotool call is one), so a program
# starting at that moment would find no display.
set -u
number_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$number_file" >/dev/null 2>&1 &
server=$!
for _ in $(seq 200); do
  [ -s "$number_file" ] && break
  sleep 0.05
done
display=$(head -n 1 "$number_file")
rm -f "$number_file"
if [ -z "$display" ]; then
  echo "with-xvfb: Xvfb did not start" >&2
  kill $server 2>/dev/null
  exit 1
fi
export DISPLAY=:$display XVFB_PID=$server
unset SDL_VIDEODRIVER
"$@"
status=$?
kill $server 2>/dev/null
wait $server 2>/dev/null
exit $status
