#!/usr/bin/env bash
# Installs what is missing, builds every component with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test; then builds the tests
# labelled "tsan" with ThreadSanitizer and runs them again there.
#   bash tools/test.sh              all tests
#   bash tools/test.sh -L memapi    one component (any ctest arguments; no TSan pass)
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

zq_install_packages
BUILD="$ZQ_ROOT/build-test"
zq_build "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQ_SANITIZE=ON -DZQ_BUILD_BENCH=ON
cd "$BUILD"
ctest --output-on-failure --no-tests=error -j "$(nproc)" "$@"

if [ $# -eq 0 ]; then
  # Only the concurrency tests, in a build of their own.
  TSAN="$ZQ_ROOT/build-tsan"
  cmake -S "$ZQ_ROOT" -B "$TSAN" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQ_TSAN=ON -DZQ_BUILD_BENCH=OFF > /dev/null
  cmake --build "$TSAN" -j "$(nproc)" --target memapi_api_tsan_tests
  cd "$TSAN"
  TSAN_OPTIONS="halt_on_error=1" ctest --output-on-failure --no-tests=error -L tsan -j "$(nproc)"
fi
