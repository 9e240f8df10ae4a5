#!/usr/bin/env bash
# Measures what CI pays for one run of .ci/run: a fresh clone of HEAD, no
# compiler cache, pinned to two cores. Run by hand; prints the wall time of
# the build and of the tests separately, then the whole run.
#   bash tools/measure-ci.sh            cores 0,1
#   CORES=2,3 bash tools/measure-ci.sh  other cores (keep two for the figure)
#   KEEP=1 bash tools/measure-ci.sh     keep the clone and its log
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CORES="${CORES:-0,1}"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/zq640-ci.XXXXXX")"
LOG="$WORK/ci.log"
cleanup() {
  if [ -z "${KEEP:-}" ]; then rm -rf "$WORK"; else echo "kept: $WORK"; fi
}
trap cleanup EXIT

git clone -q "$ROOT" "$WORK/tree"
echo "measuring $(git -C "$WORK/tree" rev-parse --short HEAD) on cores $CORES (log: $LOG)"
start=$(date +%s)
rc=0
CCACHE_DISABLE=1 taskset -c "$CORES" bash "$WORK/tree/.ci/run" >"$LOG" 2>&1 || rc=$?
total=$(( $(date +%s) - start ))

grep '^zq-time ' "$LOG" | while read -r _ phase secs; do
  printf '%-12s %4d min %02d s\n' "$phase" $((secs / 60)) $((secs % 60))
done
printf '%-12s %4d min %02d s\n' "whole run" $((total / 60)) $((total % 60))
grep -E '^[0-9]+% tests passed|tests failed' "$LOG" || true
if [ $rc -ne 0 ]; then
  echo ".ci/run failed (exit $rc); the log's last lines:"
  tail -30 "$LOG"
  KEEP=1
fi
exit $rc
