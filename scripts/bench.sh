#!/usr/bin/env bash
# Benchmarks (never pass/fail tests): start-up to the menu's first complete
# paint against a minimal Qt window, click-to-sound latency on the test sink
# (the probe window, and a Music key), the Music song timer's drift,
# the run folder's build times (from nothing, and with nothing changed), how
# much of the speech an offline recogniser understands, the program's whole
# exit a few hundred times, then the micro-benchmarks, if they are built.
#   RUNS=N       start-ups measured per program (default 11)
#   EXIT_RUNS=N  rounds of the exit loop (default 300)
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
"$top/scripts/deps.sh" test || exit 1
"$top/scripts/build.sh" "$top/build" || exit 1

. "$top/scripts/servers.sh"
start_servers
trap stop_servers EXIT

echo "== Start-up, click to sound and media build"
/usr/bin/python3 "$top/tests/e2e/bench.py" "$top/build" "${RUNS:-11}"

echo "== Speech understood by a recogniser (pocketsphinx)"
/usr/bin/python3 "$top/tests/bench/speech_recognition.py" "$top" "$top/build/run"

echo "== The whole exit, ${EXIT_RUNS:-300} times"
/usr/bin/python3 "$top/tests/e2e/exit_loop.py" "$top/build" --runs "${EXIT_RUNS:-300}"

if [ -x "$top/build/tests/benchmarks" ]; then
  echo "== Micro-benchmarks"
  QT_QPA_PLATFORM=offscreen "$top/build/tests/benchmarks"
fi
