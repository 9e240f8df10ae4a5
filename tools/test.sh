#!/usr/bin/env bash
# Installs what is missing, builds every component with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test; then builds the tests
# labelled "tsan" with ThreadSanitizer and runs them again there.
#   bash tools/test.sh              all tests
#   bash tools/test.sh -L memapi    one component (any ctest arguments; no TSan pass)
# Prints the wall time of each phase at the end ("zq-time <phase> <seconds>").
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

zq_install_packages
BUILD="$ZQ_ROOT/build-test"
zq_phase build zq_build "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQ_SANITIZE=ON -DZQ_BUILD_BENCH=ON
cd "$BUILD"
# A test that fails runs once more; its failed run stays in the log. Rare
# LeakSanitizer tracer crashes at the exit of a passed Qt program would
# otherwise fail a whole run.
zq_phase tests ctest --output-on-failure --no-tests=error --repeat until-pass:2 -j "$(nproc)" "$@"

if [ $# -eq 0 ]; then
  # Only the concurrency tests, in a build of their own.
  TSAN="$ZQ_ROOT/build-tsan"
  cmake -S "$ZQ_ROOT" -B "$TSAN" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQ_TSAN=ON -DZQ_BUILD_BENCH=OFF > /dev/null
  zq_phase tsan-build cmake --build "$TSAN" -j "$(nproc)" --target zq_tsan_tests
  cd "$TSAN"
  TSAN_OPTIONS="halt_on_error=1" zq_phase tsan-tests ctest --output-on-failure --no-tests=error -L tsan -j "$(nproc)"
fi
zq_phase_summary
