#!/usr/bin/env bash
# Installs what is missing, builds every component with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test but the end-to-end ones
# (label "e2e") and the reverb-time grid (label "reverbgrid"); then builds
# the tests labelled "tsan" with ThreadSanitizer and runs them again there,
# and runs the end-to-end tests and the grid in an optimised build with the
# leak check alone (LeakSanitizer), the end-to-end tests without a retry.
# Those two builds compile at the lowest priority while the first tests run.
# Every build compiles each target's sources in batches (a unity build).
#   bash tools/test.sh              all tests
#   bash tools/test.sh -L memapi    one component (any ctest arguments; only
#                                   the sanitizer build, every label)
# Prints at the end the tests that passed only on their retry, then the wall
# time of each phase ("zq-time <phase> <seconds>"). Every build folder is
# made its owner's alone (zq_private_dir).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# zq_retried_report <ctest's LastTest.log>: every test whose first run in
# the log failed and a later run passed, with the first lines of that
# failure.
zq_retried_report() {
  echo
  echo "==== Tests that passed only on their retry ===="
  if [ ! -f "$1" ]; then
    echo "(no test log at $1)"
    return 0
  fi
  zq_test_log_report retried "$1"
}

zq_install_packages
BUILD="$ZQ_ROOT/build-test"
zq_private_dir "$BUILD"
UNITY=(-DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=8)
zq_phase build zq_build "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQ_SANITIZE=ON -DZQ_BUILD_BENCH=ON "${UNITY[@]}"

TSAN="$ZQ_ROOT/build-tsan"
PLAIN="$ZQ_ROOT/build-plain"
LATER=""
stop_later() {
  if [ -n "$LATER" ]; then
    kill -TERM -- "-$LATER" 2>/dev/null || true
    wait "$LATER" 2>/dev/null || true
  fi
}
if [ $# -eq 0 ]; then
  # The two other builds: only the concurrency tests (label tsan) with
  # ThreadSanitizer, whose target builds each with what it loads; the
  # end-to-end tests (label e2e) and the reverb-time grid (label
  # reverbgrid) optimised, with line tables only (a fifth less compile time
  # than -g) and the leak check of LeakSanitizer, which costs the programs
  # no speed. They build at the lowest priority while the tests below run.
  zq_private_dir "$TSAN"
  zq_private_dir "$PLAIN"
  cmake -S "$ZQ_ROOT" -B "$TSAN" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQ_TSAN=ON -DZQ_BUILD_BENCH=OFF \
    "${UNITY[@]}" > /dev/null
  cmake -S "$ZQ_ROOT" -B "$PLAIN" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQ_SANITIZE=OFF -DZQ_TSAN=OFF \
    -DZQ_LSAN=ON -DZQ_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" "${UNITY[@]}" > /dev/null
  LATER_LOG="$PLAIN/later-builds.log"
  # A process group of its own, so that it can be stopped whole.
  setsid -w nice -n 19 bash -c '
    set -e
    start=$(date +%s)
    cmake --build "$1" -j "$3" --target zq_tsan_tests
    cmake --build "$2" -j "$3" --target zq_label_e2e aurel_grid_tests
    echo "zq-later-done $(( $(date +%s) - start ))"
  ' later "$TSAN" "$PLAIN" "$(nproc)" > "$LATER_LOG" 2>&1 &
  LATER=$!
  trap stop_later EXIT
fi

cd "$BUILD"
# A test that fails runs once more; its failed run stays in the log, and the
# tests that passed only on their retry are listed at the end, each a fault
# to find.
# The reverb-time grid is minutes of audio, and the end-to-end tests drive
# whole programs: with no arguments both run in the optimised build below.
args=("$@")
[ $# -eq 0 ] && args=(-LE 'reverbgrid|^e2e$')
tests_rc=0
zq_phase tests ctest --output-on-failure --no-tests=error --repeat until-pass:2 -j "$(nproc)" "${args[@]}" || tests_rc=$?
cp Testing/Temporary/LastTest.log "$BUILD/retry-check.log" 2>/dev/null || rm -f "$BUILD/retry-check.log"
if [ $tests_rc -ne 0 ]; then
  zq_retried_report "$BUILD/retry-check.log"
  exit $tests_rc
fi

if [ $# -eq 0 ]; then
  # What is left of the other builds, at full priority now.
  later_rc=0
  zq_phase later-builds wait "$LATER" || later_rc=$?
  LATER=""
  grep '^zq-later-done' "$LATER_LOG" | sed 's/^zq-later-done/zq-time later-builds-total/' || true
  if [ $later_rc -ne 0 ]; then
    echo "==== The tsan or plain build failed; the end of its log ($LATER_LOG) ===="
    tail -40 "$LATER_LOG"
    exit $later_rc
  fi

  cd "$TSAN"
  TSAN_OPTIONS="halt_on_error=1" zq_phase tsan-tests ctest --output-on-failure --no-tests=error -L tsan -j "$(nproc)"

  cd "$PLAIN"
  zq_phase grid-tests ctest --output-on-failure --no-tests=error -L reverbgrid -j "$(nproc)"

  # The end-to-end tests in the optimised build, whose speed shows what the
  # sanitizers' slowness would hide, with the leak check and no retry: a
  # test that fails once fails the run. They mostly wait on displays, the
  # simulator and other programs: two at once per core (tools/load-e2e.sh
  # holds them to more, beside a CPU hog on every core).
  plain_rc=0
  zq_phase plain-e2e ctest --output-on-failure --no-tests=error -L '^e2e$' -j "$((2 * $(nproc)))" || plain_rc=$?
  if [ $plain_rc -ne 0 ]; then
    echo
    echo "==== End-to-end tests that failed in the optimised build ===="
    zq_test_log_report failed Testing/Temporary/LastTest.log
    zq_retried_report "$BUILD/retry-check.log"
    exit $plain_rc
  fi
fi
zq_retried_report "$BUILD/retry-check.log"
zq_phase_summary
