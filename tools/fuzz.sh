#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/ (not run in CI). Then run one:
#   build-fuzz/fuzz/<name> -max_total_time=60 <corpus folder copy>
# Every build also replays the committed corpora as tests (<name>_replay).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

zq_install_packages
BUILD="$ZQ_ROOT/build-fuzz"
CC=clang CXX=clang++ cmake -S "$ZQ_ROOT" -B "$BUILD" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQ_FUZZ=ON -DZQ_SANITIZE=ON -DZQ_BUILD_BENCH=OFF
cmake --build "$BUILD" --target zq_fuzzers -j "$(nproc)" "$@"
echo "Fuzzers in $BUILD/fuzz/"
