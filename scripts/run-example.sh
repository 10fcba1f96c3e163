#!/usr/bin/env bash
# Installs what is needed, builds, and runs the viewer on the bundled example.
# The viewer opens main.fx in the current directory, so it starts in examples/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
cd "$top/examples"
exec "$top/build/viewer"
