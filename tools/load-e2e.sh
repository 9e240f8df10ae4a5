#!/usr/bin/env bash
# Runs one label's tests (the end-to-end tests unless told otherwise) in a
# given build, or the whole suite in the builds of tools/test.sh, again and
# again while a CPU hog loads every core, never retrying a test, and
# reports every failure: the test, the run, its failed cases and the first
# lines of its failure. Ends with status 0 only when every run passed whole.
#   bash tools/load-e2e.sh build-plain                five runs of label e2e
#   bash tools/load-e2e.sh --runs 2 --label ipc build-test
#   bash tools/load-e2e.sh build-test -R stavio     more ctest arguments last
#   bash tools/load-e2e.sh --suite --runs 3         the whole suite, 3 runs
#   bash tools/load-e2e.sh --suite -- -R Pane       ctest arguments after --
# Options (before the build folder):
#   --runs N       runs (default 5)
#   --label L      the label (default e2e)
#   --suite        every test, each where tools/test.sh runs it: all but the
#                  end-to-end, fault-injection and grid tests in build-test
#                  (sanitizers), those three in build-plain, label tsan in
#                  build-tsan (the folders tools/test.sh made; no build
#                  folder is given)
#   --jobs J       tests at once (ctest -j; default $ZQ_JOBS, else every core)
#   --hogs H       CPU hogs (default: one per core)
#   --minutes M    bound on the whole time (default 120; with --suite 600):
#                  a run still going then is stopped, and the script fails
#   --no-build     run what is built (default: build the tests' targets first)
# Each run's output and CTest log stay in <build>/load-runs/<time>/ (with
# --suite, in build-test's, one pair per build).
# The hogs start after the build and end with the script, however it ends.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

usage() {
  sed -n '2,/^# The hogs/p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

runs=5 label=e2e jobs="${ZQ_JOBS:-$(nproc)}" hogs="$(nproc)" minutes="" build=1 suite=0
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="${2:-}"; shift 2 || usage ;;
    --label) label="${2:-}"; shift 2 || usage ;;
    --jobs) jobs="${2:-}"; shift 2 || usage ;;
    --hogs) hogs="${2:-}"; shift 2 || usage ;;
    --minutes) minutes="${2:-}"; shift 2 || usage ;;
    --suite) suite=1; shift ;;
    --no-build) build=0; shift ;;
    --) shift; break ;;
    -h|--help) usage ;;
    -*) echo "load-e2e.sh: unknown option $1" >&2; usage ;;
    *) break ;;
  esac
done
[ -n "$minutes" ] || minutes=$(( suite ? 600 : 120 ))
for n in "$runs" "$jobs" "$hogs" "$minutes"; do
  [[ "$n" =~ ^[0-9]+$ ]] || { echo "load-e2e.sh: not a count: $n" >&2; usage; }
done
[ "$runs" -ge 1 ] && [ "$jobs" -ge 1 ] && [ "$minutes" -ge 1 ] || usage
[ -n "$label" ] || usage

# The parts of a run: a build folder, its targets and its tests (ctest
# arguments), fields split by ';'.
PARTS=()
if [ $suite -eq 1 ]; then
  # As tools/test.sh places them.
  PARTS+=("$ZQ_ROOT/build-test;all;-LE;"'reverbgrid|^e2e$|^faultinject$')
  PARTS+=("$ZQ_ROOT/build-plain;zq_label_e2e zq_label_faultinject aurel_grid_tests;-L;"'^e2e$|^faultinject$|reverbgrid')
  PARTS+=("$ZQ_ROOT/build-tsan;zq_tsan_tests;-L;tsan")
else
  [ $# -ge 1 ] || usage
  PARTS+=("$1;zq_label_$label;-L;^$label\$")
  shift
fi
for i in "${!PARTS[@]}"; do
  IFS=';' read -r dir targets _ _ <<< "${PARTS[$i]}"
  b="$(cd "$dir" 2>/dev/null && pwd)" || { echo "load-e2e.sh: no build folder $dir" >&2; exit 2; }
  [ -f "$b/CTestTestfile.cmake" ] || { echo "load-e2e.sh: $b is no configured build" >&2; exit 2; }
  PARTS[$i]="$b;${PARTS[$i]#*;}"
done
BUILD="${PARTS[0]%%;*}"

deadline=$(( $(date +%s) + minutes * 60 ))
if [ $build -eq 1 ]; then
  for part in "${PARTS[@]}"; do
    IFS=';' read -r dir targets _ _ <<< "$part"
    # shellcheck disable=SC2086
    cmake --build "$dir" -j "${ZQ_JOBS:-$(nproc)}" --target $targets || exit $?
  done
fi

OUT="$BUILD/load-runs/$(date +%Y%m%d-%H%M%S)"
mkdir -p "$OUT"
HOGS=()
CTEST=""
stop_all() {
  local p
  if [ -n "$CTEST" ]; then
    kill -TERM "$CTEST" 2>/dev/null || true
    wait "$CTEST" 2>/dev/null || true
  fi
  for p in "${HOGS[@]}"; do
    kill -KILL "$p" 2>/dev/null || true
  done
  for p in "${HOGS[@]}"; do
    wait "$p" 2>/dev/null || true
  done
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Each hog dies with this script however it ends (SIGKILL too: the parent's
# death signal), and on its own at the bound of the whole time.
hog_seconds=$(( deadline - $(date +%s) + 60 ))
for _ in $(seq 1 "$hogs"); do
  setpriv --pdeathsig KILL -- bash -c "while [ \$SECONDS -lt $hog_seconds ]; do :; done" &
  HOGS+=($!)
done
what="label $label${*:+ ($*)} in $BUILD"
[ $suite -eq 1 ] && what="the whole suite${*:+ ($*)}"
echo "$hogs CPU hogs on $(nproc) cores; $runs runs of $what, $jobs at once, within $minutes min"

# run_part <run> <name> <build> <ctest arguments...>: one build's tests of a
# run; its status.
run_part() {
  local run="$1" name="$2" dir="$3" left rc=0 summary
  shift 3
  left=$(( deadline - $(date +%s) ))
  if [ $left -le 0 ]; then
    bounded=1
    return 1
  fi
  cd "$dir"
  rm -f Testing/Temporary/LastTest.log
  # No retry: a test that fails once is a failure of this run. CTest ends
  # with this script however it ends, as the hogs do.
  TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1}" setpriv --pdeathsig KILL -- timeout --kill-after=30 "$left" \
    setpriv --pdeathsig KILL -- ctest --no-tests=error --output-on-failure -j "$jobs" "$@" \
    > "$OUT/$name.out" 2>&1 &
  CTEST=$!
  wait "$CTEST" || rc=$?
  CTEST=""
  cp Testing/Temporary/LastTest.log "$OUT/$name.log" 2>/dev/null || true
  if [ $rc -eq 124 ] || [ $rc -eq 137 ]; then
    bounded=1  # timeout stopped it
  fi
  summary="$(grep -E '^[0-9]+% tests passed' "$OUT/$name.out" || echo "no summary (status $rc)")"
  echo "  $name: $summary"
  if [ $rc -ne 0 ]; then
    # CTest's line for each test that ended badly, a timeout too; the log
    # has the output of each (a run cut short has no log: the output
    # after that line, then).
    sed -n 's/^.*Test \+#[0-9]\+: \([^ ]*\) .*\*\*\*\(.*\)$/\1 (\2)/p' "$OUT/$name.out" |
      sed "s/^/  run $run: /"
    if [ $bounded -eq 1 ]; then
      # Started and never ended: what the bound cut short.
      comm -23 <(sed -n 's/^ *Start \+[0-9]\+: //p' "$OUT/$name.out" | sort) \
               <(sed -n 's/^.*Test \+#[0-9]\+: \([^ ]*\) .*/\1/p' "$OUT/$name.out" | sort) |
        sed "s/^/  run $run: still running at the bound: /"
    fi
    if [ -f "$OUT/$name.log" ]; then
      zq_test_log_report failed "$OUT/$name.log" | sed 's/^/  /'
    else
      { grep -A12 -E 'Test +#[0-9]+: .*\*\*\*' "$OUT/$name.out" || true; } | sed 's/^/    /'
    fi
  fi
  return $rc
}

failed_runs=0 done_runs=0 bounded=0
for run in $(seq 1 "$runs"); do
  if [ $(( deadline - $(date +%s) )) -le 0 ]; then
    bounded=1
    break
  fi
  start=$(date +%s)
  echo "run $run:"
  run_failed=0
  for part in "${PARTS[@]}"; do
    IFS=';' read -r dir _ option filter <<< "$part"
    name="run-$run"
    [ $suite -eq 1 ] && name="run-$run-$(basename "$dir")"
    run_part "$run" "$name" "$dir" "$option" "$filter" "$@" || run_failed=1
    [ $bounded -eq 1 ] && break
  done
  echo "run $run: $([ $run_failed -eq 0 ] && echo passed || echo failed) ($(( $(date +%s) - start )) s)"
  done_runs=$run
  failed_runs=$(( failed_runs + run_failed ))
  [ $bounded -eq 1 ] && break
done

echo
echo "$what: $done_runs of $runs runs done, $failed_runs with a failure (logs: $OUT)"
if [ $bounded -eq 1 ]; then
  echo "stopped at the bound of $minutes min"
  exit 1
fi
[ $failed_runs -eq 0 ]
