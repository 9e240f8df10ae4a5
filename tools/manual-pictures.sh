#!/usr/bin/env bash
# Takes the operation manual's pictures again from the staged programs: the
# mixer, stavio-host and qpx3host, each on an Xvfb display of its own against
# a private simulated ZQ640 (Editor/Editor/manual/tests/ManualPictures.cpp),
# into Editor/Editor/manual/images/. The pictures are committed, so that the
# build prints the manual without a display; run this after a window changed.
#   bash tools/manual-pictures.sh [gtest filter, e.g. '*Mixer*']
# Builds in tools/test.sh's build folder (build-test/); ZQ_JOBS sets its jobs.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

zq_install_packages
BUILD="$ZQ_ROOT/build-test"
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S "$ZQ_ROOT" -B "$BUILD" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQ_SANITIZE=ON -DZQ_BUILD_BENCH=ON
fi
cmake --build "$BUILD" -j "${ZQ_JOBS:-$(nproc)}" --target manual_pictures

STAGE="$BUILD/stage"
IMAGES="$ZQ_ROOT/Editor/Editor/manual/images"
mkdir -p "$IMAGES"
FILTER="${1:-*}"
env ZQ640_MANUAL_PICTURES="$IMAGES" \
    ZQ640_STAGE_DIR="$STAGE" ZQ640_APP_DIR="$STAGE/mixDeck ZQ640.app" \
    ZQ640_EXTENSIONS_DIR="$STAGE/Extensions" ZQ640_TEST_STAGE_DIR="$BUILD/teststage" \
    ZQ640_SOURCE_DIR="$ZQ_ROOT" ZQ640_EDITOR_SOURCE_DIR="$ZQ_ROOT/Editor/Editor" \
    QT_QPA_PLATFORM=offscreen QT_XCB_GL_INTEGRATION=none \
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0:intercept_tls_get_addr=0 \
    LSAN_OPTIONS="suppressions=$ZQ_ROOT/Editor/Editor/tests/lsan.supp" \
    "$BUILD/tests/manual_pictures" --gtest_filter="Pictures.$FILTER" || {
  echo "Some pictures were not taken (see above)." >&2
  exit 1
}
ls -l "$IMAGES"
du -ch "$IMAGES"/*.png | tail -1
