#!/usr/bin/env bash
# Sets everything up and starts the program: installs what is missing (the
# only question asked is sudo's password), builds the program and its data
# files into build/ (not the tests or benchmarks), and starts build/plinkett.
# Later starts need none of this: run build/plinkett directly.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" run
if [ ! -f "$top/build/build.ninja" ]; then
  cmake -S "$top" -B "$top/build" -G Ninja
fi
cmake --build "$top/build" --target plinkett run_folder
exec "$top/build/plinkett" "$@"
