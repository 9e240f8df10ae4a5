#!/usr/bin/env bash
# Installs what is missing, builds every component with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test; then builds the tests
# labelled "tsan" with ThreadSanitizer and runs them again there, the
# reverb-time grid (label "reverbgrid") optimised, without sanitizers, and
# the end-to-end tests (label "e2e") once more in a plain build, without a
# retry.
#   bash tools/test.sh              all tests
#   bash tools/test.sh -L memapi    one component (any ctest arguments; only
#                                   the sanitizer pass)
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
zq_phase build zq_build "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQ_SANITIZE=ON -DZQ_BUILD_BENCH=ON
cd "$BUILD"
# A test that fails runs once more; its failed run stays in the log, and the
# tests that passed only on their retry are listed at the end, each a fault
# to find.
# The reverb-time grid is minutes of audio: with no arguments it runs in an
# optimised build of its own below, not under the sanitizers.
args=("$@")
[ $# -eq 0 ] && args=(-LE reverbgrid)
tests_rc=0
zq_phase tests ctest --output-on-failure --no-tests=error --repeat until-pass:2 -j "$(nproc)" "${args[@]}" || tests_rc=$?
cp Testing/Temporary/LastTest.log "$BUILD/retry-check.log" 2>/dev/null || rm -f "$BUILD/retry-check.log"
if [ $tests_rc -ne 0 ]; then
  zq_retried_report "$BUILD/retry-check.log"
  exit $tests_rc
fi

if [ $# -eq 0 ]; then
  # Only the concurrency tests (label tsan), in a build of their own: the
  # parameter memory, the editor libraries, the updater's unpack thread, the
  # stereo strip's plug-in wrappers and the extension's idle loop; the
  # target builds each with what it loads (its bundles and the simulator).
  TSAN="$ZQ_ROOT/build-tsan"
  zq_private_dir "$TSAN"
  cmake -S "$ZQ_ROOT" -B "$TSAN" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQ_TSAN=ON -DZQ_BUILD_BENCH=OFF > /dev/null
  zq_phase tsan-build cmake --build "$TSAN" -j "$(nproc)" --target zq_tsan_tests
  cd "$TSAN"
  TSAN_OPTIONS="halt_on_error=1" zq_phase tsan-tests ctest --output-on-failure --no-tests=error -L tsan -j "$(nproc)"

  GRID="$ZQ_ROOT/build-grid"
  zq_private_dir "$GRID"
  cmake -S "$ZQ_ROOT" -B "$GRID" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZQ_BUILD_BENCH=OFF > /dev/null
  zq_phase grid-build cmake --build "$GRID" -j "$(nproc)" --target aurel_grid_tests
  cd "$GRID"
  zq_phase grid-tests ctest --output-on-failure --no-tests=error -L reverbgrid -j "$(nproc)"

  # The end-to-end tests again in a plain optimised build (no sanitizers),
  # whose speed shows what the sanitizers' slowness hides, and with no
  # retry: a test that fails once fails the run. Only what they run is built,
  # with line tables only (a fifth less compile time than -g).
  PLAIN="$ZQ_ROOT/build-plain"
  zq_private_dir "$PLAIN"
  cmake -S "$ZQ_ROOT" -B "$PLAIN" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQ_SANITIZE=OFF -DZQ_TSAN=OFF \
    -DZQ_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" > /dev/null
  zq_phase plain-build cmake --build "$PLAIN" -j "$(nproc)" --target zq_label_e2e
  cd "$PLAIN"
  plain_rc=0
  zq_phase plain-e2e ctest --output-on-failure --no-tests=error -L '^e2e$' -j "$(nproc)" || plain_rc=$?
  if [ $plain_rc -ne 0 ]; then
    echo
    echo "==== End-to-end tests that failed in the plain build ===="
    zq_test_log_report failed Testing/Temporary/LastTest.log
    zq_retried_report "$BUILD/retry-check.log"
    exit $plain_rc
  fi
fi
zq_retried_report "$BUILD/retry-check.log"
zq_phase_summary
