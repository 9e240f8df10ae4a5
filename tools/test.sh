#!/usr/bin/env bash
# Installs what is missing, builds every component with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test but the end-to-end ones
# (label "e2e") and the reverb-time grid (label "reverbgrid"); then builds
# the tests labelled "tsan" with ThreadSanitizer and runs them again there,
# and runs the end-to-end tests and the grid in an optimised build with the
# leak check alone (LeakSanitizer), the end-to-end tests without a retry.
# Those two builds compile at the lowest priority while tests run.
# Every build compiles each target's sources in batches (a unity build).
#   bash tools/test.sh              all tests
#   bash tools/test.sh -L memapi    one component (any ctest arguments; only
#                                   the sanitizer build, every label)
# Prints at the end the tests that passed only on their retry, then the wall
# time of each phase ("zq-time <phase> <seconds>"). Every build folder is
# made its owner's alone (zq_private_dir).
# ZQ_DROP_OBJECTS=1 (as .ci/run sets) deletes each build's object files,
# archives and precompiled headers once it is built, which its tests never
# read: the run then keeps under half of it; a later run builds anew.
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

# zq_drop_objects <build folder>: see ZQ_DROP_OBJECTS above.
zq_drop_objects() {
  [ "${ZQ_DROP_OBJECTS:-0}" = 1 ] || return 0
  find "$1" -type f \( -name '*.o' -o -name '*.a' -o -name '*.gch' \) -delete
  echo "zq-disk $(basename "$1") $(du -sm "$1" | cut -f1) MB kept, $(df -Pm "$1" | awk 'NR == 2 { print $4 }') MB free"
}

zq_install_packages
BUILD="$ZQ_ROOT/build-test"
echo "zq-disk at the start: $(df -Pm "$ZQ_ROOT" | awk 'NR == 2 { print $4 }') MB free"
zq_private_dir "$BUILD"
UNITY=(-DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=8)
# The whole run leaves the end-to-end test programs to the optimised build.
E2E=ON
[ $# -eq 0 ] && E2E=OFF
zq_phase build zq_build "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQ_SANITIZE=ON -DZQ_BUILD_BENCH=ON \
  -DZQ_BUILD_E2E=$E2E "${UNITY[@]}"
zq_drop_objects "$BUILD"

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
  # The two other builds: the end-to-end tests (label e2e) and the
  # reverb-time grid (label reverbgrid) optimised (-O1, a fifth less compile
  # time than -O2), with line tables only and the leak check of
  # LeakSanitizer, which costs the programs no speed; and only the
  # concurrency tests (label tsan) with ThreadSanitizer, whose target builds
  # each with what it loads. The first builds at the lowest priority while
  # the sanitizer tests below run, the second while the end-to-end tests
  # run: both kinds of test wait on the simulator, sockets, displays and
  # other programs a good part of the time.
  zq_private_dir "$TSAN"
  zq_private_dir "$PLAIN"
  cmake -S "$ZQ_ROOT" -B "$TSAN" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQ_TSAN=ON -DZQ_BUILD_BENCH=OFF \
    "${UNITY[@]}" > /dev/null
  cmake -S "$ZQ_ROOT" -B "$PLAIN" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQ_SANITIZE=OFF -DZQ_TSAN=OFF \
    -DZQ_LSAN=ON -DZQ_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" "${UNITY[@]}" > /dev/null
  PLAIN_LOG="$PLAIN/build.log"
  TSAN_LOG="$TSAN/build.log"
  # zq_later <log> <build folder> <target...>: builds at the lowest priority
  # in a process group of its own (so that it can be stopped whole).
  zq_later() {
    local log="$1"
    shift
    setsid -w nice -n 19 bash -c '
      start=$(date +%s)
      cmake --build "$@" -j "$(nproc)" && echo "zq-later-done $(( $(date +%s) - start ))"
    ' later "$1" --target "${@:2}" > "$log" 2>&1 &
    LATER=$!
  }
  zq_later "$PLAIN_LOG" "$PLAIN" zq_label_e2e zq_label_faultinject aurel_grid_tests
  trap stop_later EXIT
fi

# zq_seed_costs <build folder>: a fresh build folder's test scheduler starts
# from the durations of a measured run (tools/ctest-costs/), so that the
# longest tests start first instead of last; later runs use their own.
zq_seed_costs() {
  local t="$1/Testing/Temporary"
  [ -f "$t/CTestCostData.txt" ] && return 0
  mkdir -p "$t"
  cp "$ZQ_ROOT/tools/ctest-costs/$(basename "$1").txt" "$t/CTestCostData.txt" 2>/dev/null || true
}

cd "$BUILD"
zq_seed_costs "$BUILD"
# A test that fails runs once more; its failed run stays in the log, and the
# tests that passed only on their retry are listed at the end, each a fault
# to find.
# The reverb-time grid is minutes of audio, and the end-to-end tests drive
# whole programs: with no arguments both run in the optimised build below.
args=("$@")
[ $# -eq 0 ] && args=(-LE 'reverbgrid|^e2e$|^faultinject$')
tests_rc=0
zq_phase tests ctest --output-on-failure --no-tests=error --repeat until-pass:2 -j "$(nproc)" "${args[@]}" || tests_rc=$?
cp Testing/Temporary/LastTest.log "$BUILD/retry-check.log" 2>/dev/null || rm -f "$BUILD/retry-check.log"
if [ $tests_rc -ne 0 ]; then
  zq_retried_report "$BUILD/retry-check.log"
  exit $tests_rc
fi

if [ $# -eq 0 ]; then
  # zq_wait_later <phase> <log>: what is left of a build, at full priority.
  zq_wait_later() {
    local rc=0
    zq_phase "$1" wait "$LATER" || rc=$?
    LATER=""
    grep '^zq-later-done' "$2" | sed "s/^zq-later-done/zq-time $1-total/" || true
    if [ $rc -ne 0 ]; then
      echo "==== A build failed; the end of its log ($2) ===="
      tail -40 "$2"
      exit $rc
    fi
  }
  zq_wait_later plain-build "$PLAIN_LOG"
  zq_drop_objects "$PLAIN"
  zq_later "$TSAN_LOG" "$TSAN" zq_tsan_tests

  # The end-to-end tests in the optimised build, whose speed shows what the
  # sanitizers' slowness would hide, with the leak check and no retry: a
  # test that fails once fails the run. They mostly wait on displays, the
  # simulator and other programs: two at once per core (tools/load-e2e.sh
  # holds them to more, beside a CPU hog on every core).
  cd "$PLAIN"
  zq_seed_costs "$PLAIN"
  plain_rc=0
  zq_phase plain-e2e ctest --output-on-failure --no-tests=error -L '^e2e$|^faultinject$' -j "$((2 * $(nproc)))" || plain_rc=$?
  if [ $plain_rc -ne 0 ]; then
    echo
    echo "==== End-to-end tests that failed in the optimised build ===="
    zq_test_log_report failed Testing/Temporary/LastTest.log
    zq_retried_report "$BUILD/retry-check.log"
    exit $plain_rc
  fi
  zq_phase grid-tests ctest --output-on-failure --no-tests=error -L reverbgrid -j "$(nproc)"

  zq_wait_later tsan-build "$TSAN_LOG"
  cd "$TSAN"
  TSAN_OPTIONS="halt_on_error=1" zq_phase tsan-tests ctest --output-on-failure --no-tests=error -L tsan -j "$(nproc)"
fi
zq_retried_report "$BUILD/retry-check.log"
zq_phase_summary
