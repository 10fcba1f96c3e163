#!/usr/bin/env bash
# Installs what is needed, builds the viewer and what it links (nothing of
# the tests or the tools), and runs it on the bundled example; JOBS=N compile
# jobs (default: the number of cores). The viewer opens main.fx in the
# current directory, so it starts in examples/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" viewer
cd "$top/examples"
exec "$top/build/viewer"
