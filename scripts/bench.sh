#!/usr/bin/env bash
# Benchmarks (never pass/fail tests). Every figure of the program is a ratio
# to a bare Qt reference measured in the same run (interleaved, min / median /
# max), at 1024x768, 1920x1080 and 3840x2160: start-up to the menu fully on
# the screen (with and without the picture cache), a click on a Letters picture
# to its sound, a menu button to each activity and Exit back, memory after
# every window ten times, idle CPU, a Music key to its sound; then the Music
# song timer's drift, the run folder's build times (from nothing, and with
# nothing changed), how much of the speech an offline recogniser understands,
# the program's whole exit a few hundred times, then the micro-benchmarks, if
# they are built.
#   RUNS=N        start-ups measured per program and size (default 11)
#   EXIT_RUNS=N   rounds of the exit loop (default 300)
#   BENCH_SIZES=WxH,...  other screen sizes; BENCH_PROGRAM=NAME another build
#                 of the program in the build folder, to compare with
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
"$top/scripts/deps.sh" test || exit 1
"$top/scripts/build.sh" "$top/build" || exit 1

. "$top/scripts/servers.sh"
start_servers
trap stop_servers EXIT

echo "== Start-up, clicks, window switches, memory and idle CPU at three screen sizes; media build"
/usr/bin/python3 "$top/tests/e2e/bench.py" "$top/build" "${RUNS:-11}"

echo "== Speech understood by a recogniser (pocketsphinx)"
/usr/bin/python3 "$top/tests/bench/speech_recognition.py" "$top" "$top/build/run"

echo "== The whole exit, ${EXIT_RUNS:-300} times"
/usr/bin/python3 "$top/tests/e2e/exit_loop.py" "$top/build" --runs "${EXIT_RUNS:-300}"

if [ -x "$top/build/tests/benchmarks" ]; then
  echo "== Micro-benchmarks"
  QT_QPA_PLATFORM=offscreen "$top/build/tests/benchmarks"
fi
