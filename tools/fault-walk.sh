#!/usr/bin/env bash
# The fault-injection harness's whole walk: every storing program's scenario
# with each of its counted system calls failed in turn, each way, both
# transient (that call alone) and persistent (every call of its kind from
# it on) (label faultinject; CI runs a seeded sample of it). Builds what the
# label runs in the sanitizer build of tools/dev.sh, or in the build folder
# given.
#   bash tools/fault-walk.sh                       every scenario
#   bash tools/fault-walk.sh build-plain           in another build folder
#   ZQ640_FAULT_SCENARIOS=host_save bash tools/fault-walk.sh
#   ZQ640_FAULT_SCENARIOS=host_save_linked ...    its files hard-linked and
#                                                  another user's (written in place)
#   ZQ640_FAULT_CALLS=pwrite64,fsync ZQ640_FAULT_KINDS=EIO ...  only these
#                                                  calls, failed only so
#   ZQ640_FAULT_WALK=persistent bash tools/fault-walk.sh   only one way
#                                                  (transient or persistent)
#   ZQ640_FAULT_SHARD=0/4 bash tools/fault-walk.sh  every 4th fault from the
#                                                  first (a walk shared by several
#                                                  processes or machines)
# Arguments after the build folder go to the test program (--gtest_...).
# ZQ640_FAULT_JOBS runs that many at once (default 2), ZQ_JOBS build jobs;
# ZQ640_FAULT_BOUND bounds the walk in seconds (default 10800; both ways of
# every mixer scenario take far longer: share them).
# Every run's line goes to <build>/fault-walk.txt; the failures are printed
# at the end.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

BUILD="$ZQ_ROOT/${1:-build-test}"
[ $# -gt 0 ] && shift
zq_install_packages
zq_private_dir "$BUILD"
if [ ! -f "$BUILD/build.ninja" ]; then
  zq_phase configure cmake -S "$ZQ_ROOT" -B "$BUILD" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQ_SANITIZE=ON -DZQ_BUILD_BENCH=ON
fi
zq_phase build cmake --build "$BUILD" -j "${ZQ_JOBS:-$(nproc)}" --target zq_label_faultinject
REPORT="$BUILD/fault-walk.txt"
: > "$REPORT"
cd "$BUILD"
rc=0
# The program runs by the command ctest has for it (with its environment),
# not under ctest: ctest would end it at the test's own time limit, which
# wins over --timeout.
COMMAND=$(ctest -N -V -L '^faultinject$' | sed -n 's/^[0-9]*: Test command: //p' | head -n 1)
[ -n "$COMMAND" ] || { echo "no test of the label faultinject in $BUILD" >&2; exit 1; }
eval "WALK=($COMMAND)"
ZQ640_FAULT_WALK="${ZQ640_FAULT_WALK:-all}" ZQ640_FAULT_REPORT="$REPORT" ZQ640_FAULT_JOBS="${ZQ640_FAULT_JOBS:-2}" \
  zq_phase walk timeout "${ZQ640_FAULT_BOUND:-10800}" "${WALK[@]}" "$@" > "$BUILD/fault-walk.log" 2>&1 || rc=$?
echo "==== Runs: $(grep -c '^[a-z0-9_]*/' "$REPORT"), failed: $(grep -c 'FAILED$' "$REPORT") (all in $REPORT) ===="
awk '/FAILED$/ {p = 1; print; next} /^[a-z0-9_]+\// {p = 0} p' "$REPORT"
zq_phase_summary
exit $rc
