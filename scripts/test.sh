#!/usr/bin/env bash
# Sets everything up and runs the whole test suite: installs what is missing,
# builds the program, its data files and the tests, starts the test servers
# (Xvfb, a private sound server with a null sink and a test microphone), runs
# the unit, window and end-to-end tests, the unit and window tests and the
# program's exit again under sanitizers, then a bounded fuzz run of every
# parser; first it checks that the C++ is laid out as .clang-format says.
#   FUZZ_SECONDS=N  seconds per fuzz target (default 20; 0 skips fuzzing)
#   PLINKETT_MONKEY_SECONDS=N  how long the random-input driver runs (default 60)
#   MONKEY_SANITIZED=0  skips the random-input driver over the sanitizer build
#   MONKEY_SANITIZED_SECONDS=N  how long that one runs (default 30)
#   MONKEY_SANITIZED_RSS_MB=N  its resident size limit (default 600, measured)
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
"$top/scripts/deps.sh" test || exit 1

jobs=$(nproc)
werror=OFF
[ "${CI:-}" = true ] && werror=ON

echo "== Building the program, its data files and the tests"
"$top/scripts/build.sh" "$top/build" -DPLINKETT_WERROR=$werror || exit 1

. "$top/scripts/servers.sh"
start_servers
trap stop_servers EXIT

status=0
echo "== House style: the C++ as .clang-format lays it out"
mapfile -t sources < <(find "$top/src" "$top/tests" "$top/tools" -name '*.cpp' -o -name '*.h' | sort)
if clang-format --dry-run --Werror "${sources[@]}" 2>"$top/build/format.log"; then
  echo "format: ${#sources[@]} files as the house style has them"
else
  echo "format: FAILED (clang-format -i FILE lays a file out; the first differences:)"
  head -30 "$top/build/format.log"; status=1
fi

echo "== Unit, window and end-to-end tests"
( cd "$top/build" && ctest --output-on-failure -j "$jobs" ) || status=1

echo "== Unit and window tests again, built with clang's address and undefined-behaviour sanitizers"
if "$top/scripts/build.sh" "$top/build-san" -DCMAKE_CXX_COMPILER=clang++ -DPLINKETT_SANITIZE=ON \
     -DPLINKETT_MEDIA=OFF -DPLINKETT_BENCH=OFF -DPLINKETT_WERROR=$werror >/dev/null; then
  # The sanitized build borrows the main build's shipped folder: the tests of
  # the generated media and the sanitized program read it there.
  ln -sfn "$top/build/run" "$top/build-san/run"
  # Qt and the sound server's client library keep caches until exit: leak
  # reports would be theirs, not ours.
  for t in unit_tests window_tests; do
    if ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen "$top/build-san/tests/$t" --gtest_brief=1 >"$top/build-san/$t.log" 2>&1; then
      echo "sanitized $t: $(grep -E '^\[  PASSED  \]' "$top/build-san/$t.log")"
    else
      echo "sanitized $t: FAILED"; tail -60 "$top/build-san/$t.log"; status=1
    fi
  done
  # The program itself, started and ended a few times (Exit button and SIGTERM).
  if ASAN_OPTIONS=detect_leaks=0 /usr/bin/python3 "$top/tests/e2e/exit_loop.py" "$top/build" --runs 6 \
       --program "$top/build-san/plinkett" >"$top/build-san/exit.log" 2>&1; then
    echo "sanitized program: $(tail -1 "$top/build-san/exit.log")"
  else
    echo "sanitized program: FAILED"; tail -60 "$top/build-san/exit.log"; status=1
  fi
  # The random-input driver over the sanitized program too, for 30 s: a use
  # after free that random input reaches shows only here. Its resident size
  # limit is measured: 121-312 MB in five runs of 150-240 s, four seeds (the
  # release build: 50-56 MB), most of it the address sanitizer's quarantine of
  # freed memory (256 MB by default), so 600 MB leaves room for that and still
  # catches a leak.
  if [ "${MONKEY_SANITIZED:-1}" = 1 ]; then
    if PLINKETT_MONKEY_PROGRAM="$top/build-san/plinkett" PLINKETT_MONKEY_SECONDS=${MONKEY_SANITIZED_SECONDS:-30} \
         PLINKETT_MONKEY_RSS_MB=${MONKEY_SANITIZED_RSS_MB:-600} \
         /usr/bin/python3 "$top/tests/e2e/monkey.py" "$top/build" >"$top/build-san/monkey.log" 2>&1; then
      echo "sanitized $(tail -1 "$top/build-san/monkey.log")"
    else
      echo "sanitized monkey: FAILED"; grep -v 'QIODevice::read' "$top/build-san/monkey.log" | head -60; status=1
    fi
  fi
else
  echo "sanitizer build FAILED"; status=1
fi

fuzz_seconds=${FUZZ_SECONDS:-20}
if [ "$fuzz_seconds" -gt 0 ]; then
  echo "== Fuzzing every parser for ${fuzz_seconds}s each (clang, address and undefined-behaviour sanitizers)"
  if "$top/scripts/build.sh" "$top/build-fuzz" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
       -DPLINKETT_FUZZ=ON -DPLINKETT_SANITIZE=ON -DPLINKETT_TESTS=OFF -DPLINKETT_BENCH=OFF -DPLINKETT_MEDIA=OFF >/dev/null; then
    fuzz_pass=0 fuzz_fail=0
    for f in "$top"/build-fuzz/tests/fuzz_*; do
      [ -f "$f" ] && [ -x "$f" ] || continue
      name=$(basename "$f"); corpus_name=${name#fuzz_}
      work=$(mktemp -d)
      [ -d "$top/tests/fuzz/corpus/$corpus_name" ] && cp -r "$top/tests/fuzz/corpus/$corpus_name/." "$work/"
      if ASAN_OPTIONS=detect_leaks=0 "$f" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -timeout=10 \
           -print_final_stats=0 "$work" >"$work.log" 2>&1; then
        echo "fuzz $name: ok ($(grep -c . "$work.log") log lines)"
        fuzz_pass=$((fuzz_pass + 1))
      else
        echo "fuzz $name: FAILED"; tail -40 "$work.log"
        fuzz_fail=$((fuzz_fail + 1)); status=1
      fi
      rm -rf "$work" "$work.log"
    done
    echo "fuzz: $fuzz_pass passed, $fuzz_fail failed"
  else
    echo "fuzz build FAILED"; status=1
  fi
fi

exit $status
