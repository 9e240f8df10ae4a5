#!/usr/bin/env bash
# Installs what is missing, builds every component with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test.
#   bash tools/test.sh              all tests
#   bash tools/test.sh -L memapi    one component (any ctest arguments)
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

zq_install_packages
BUILD="$ZQ_ROOT/build-test"
zq_build "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQ_SANITIZE=ON -DZQ_BUILD_BENCH=ON
cd "$BUILD"
ctest --output-on-failure --no-tests=error -j "$(nproc)" "$@"
