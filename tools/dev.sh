#!/usr/bin/env bash
# The short loop for one component: builds only what the tests of one label
# run (their programs and what they need on the stage) in the sanitizer
# build of tools/test.sh, and runs those tests.
#   bash tools/dev.sh memapi                 the tests labelled memapi
#   bash tools/dev.sh e2e -R Scene           more ctest arguments after the label
# The build folder, its flags and so its objects are tools/test.sh's
# (build-test/): configured once, then only what changed is built.
# ZQ_JOBS sets the build's parallel jobs (default: every core).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

if [ $# -lt 1 ] || [[ "$1" == -* ]]; then
  echo "usage: bash tools/dev.sh LABEL [ctest arguments...]" >&2
  exit 2
fi
LABEL="$1"
shift

zq_install_packages
BUILD="$ZQ_ROOT/build-test"
zq_private_dir "$BUILD"
if [ ! -f "$BUILD/build.ninja" ]; then
  zq_phase configure cmake -S "$ZQ_ROOT" -B "$BUILD" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQ_SANITIZE=ON -DZQ_BUILD_BENCH=ON
fi
# Every label's tests have a target that builds what they run: zq_label_<label>.
zq_phase build cmake --build "$BUILD" -j "${ZQ_JOBS:-$(nproc)}" --target "zq_label_$LABEL" || {
  rc=$?
  if ! grep -q "^build zq_label_$LABEL:" "$BUILD/build.ninja"; then
    echo "No tests have the label $LABEL. Labels:" \
      "$(sed -n 's/^build zq_label_\([^:]*\):.*/\1/p' "$BUILD/build.ninja" | sort | tr '\n' ' ')" >&2
  fi
  exit $rc
}
cd "$BUILD"
zq_phase tests ctest --output-on-failure --no-tests=error -j "$(nproc)" -L "^$LABEL\$" "$@"
zq_phase_summary
