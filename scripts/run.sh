#!/usr/bin/env bash
# Sets everything up and starts the program: installs what is missing, builds
# the program and its data files into build/, and starts it in build/run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" run
"$top/scripts/build.sh" "$top/build"
cd "$top/build/run"
exec "$top/build/plinkett" "$@"
