#!/usr/bin/env bash
# Installs what is missing, builds every component with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test; then builds the tests
# labelled "tsan" with ThreadSanitizer and runs them again there, and the
# reverb-time grid (label "reverbgrid") optimised, without sanitizers.
#   bash tools/test.sh              all tests
#   bash tools/test.sh -L memapi    one component (any ctest arguments; no TSan pass)
# Prints at the end the tests that passed only on their retry, then the wall
# time of each phase ("zq-time <phase> <seconds>").
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# zq_retried_report <ctest's LastTest.log>: every test whose first run in
# the log failed and a later run passed, with the first lines of that
# failure (from its first failure message on, else the end of its output).
zq_retried_report() {
  echo
  echo "==== Tests that passed only on their retry ===="
  if [ ! -f "$1" ]; then
    echo "(no test log at $1)"
    return 0
  fi
  awk '
    function excerpt(text,    l, n, i, first, last, s) {
      n = split(text, l, "\n")
      if (n && l[n] == "") --n
      first = 0
      for (i = 1; i <= n && !first; ++i)
        if (l[i] ~ /: Failure$|ERROR: |runtime error|Sanitizer|\[  FAILED  \]|terminate called|Timeout|Segmentation/)
          first = i
      if (!first)
        first = n > 12 ? n - 11 : 1
      last = first + 11 < n ? first + 11 : n
      s = ""
      for (i = first; i <= last; ++i)
        s = s "    " l[i] "\n"
      return s
    }
    /^[0-9]+\/[0-9]+ Testing: / { name = $0; sub(/^[0-9]+\/[0-9]+ Testing: /, "", name); out = ""; next }
    name != "" && /^Output:$/ { getline; inout = 1; next }
    inout && /^<end of output>$/ { inout = 0; next }
    inout { out = out $0 "\n"; next }
    name != "" && /^Test Failed/ {
      if (!(name in failed)) failed[name] = excerpt(out)
      name = ""; next
    }
    name != "" && /^Test Passed/ {
      if ((name in failed) && !(name in retried)) { retried[name] = 1; order[++k] = name }
      name = ""; next
    }
    END {
      for (i = 1; i <= k; ++i) {
        print order[i] ", first run failed:"
        printf "%s", failed[order[i]]
      }
      if (!k) print "none"
    }' "$1"
}

zq_install_packages
BUILD="$ZQ_ROOT/build-test"
zq_phase build zq_build "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQ_SANITIZE=ON -DZQ_BUILD_BENCH=ON
cd "$BUILD"
# A test that fails runs once more; its failed run stays in the log. Rare
# LeakSanitizer tracer crashes at the exit of a passed Qt program would
# otherwise fail a whole run.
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
  cmake -S "$ZQ_ROOT" -B "$TSAN" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQ_TSAN=ON -DZQ_BUILD_BENCH=OFF > /dev/null
  zq_phase tsan-build cmake --build "$TSAN" -j "$(nproc)" --target zq_tsan_tests
  cd "$TSAN"
  TSAN_OPTIONS="halt_on_error=1" zq_phase tsan-tests ctest --output-on-failure --no-tests=error -L tsan -j "$(nproc)"

  GRID="$ZQ_ROOT/build-grid"
  cmake -S "$ZQ_ROOT" -B "$GRID" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZQ_BUILD_BENCH=OFF > /dev/null
  zq_phase grid-build cmake --build "$GRID" -j "$(nproc)" --target aurel_grid_tests
  cd "$GRID"
  zq_phase grid-tests ctest --output-on-failure --no-tests=error -L reverbgrid -j "$(nproc)"
fi
zq_retried_report "$BUILD/retry-check.log"
zq_phase_summary
