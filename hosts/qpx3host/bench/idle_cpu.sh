#!/usr/bin/env bash
# qpx3host with a plug-in's editor open in its window, at rest against a
# simulated ZQ640 whose meters stand still: the host's CPU time per second
# of wall time (from /proc) over SECONDS, for each editor in turn.
#   bash hosts/qpx3host/bench/idle_cpu.sh [BUILD_DIR] [SECONDS] [BUNDLE...]
# BUNDLE: module names under the stage's QPX3 folder (default: the stereo
# channel strip and the hall). BUILD_DIR defaults to build/ (a build without
# sanitizers gives the figures that count). Without a display it runs itself
# under xvfb-run.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
SECONDS_IDLE="${2:-20}"
shift 2 2>/dev/null || shift $#
BUNDLES=("$@")
[ ${#BUNDLES[@]} -gt 0 ] || BUNDLES=(ZQ640-DoDevaz_s ZQ640-Aurel_HALL)
STAGE="$BUILD/stage"
DEVSIM="$STAGE/bin/zq640-devsim"
HOST="$STAGE/bin/qpx3host"

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x900x24" bash "${BASH_SOURCE[0]}" "$BUILD" "$SECONDS_IDLE" "${BUNDLES[@]}"
fi
for f in "$DEVSIM" "$HOST"; do
  [ -x "$f" ] || { echo "missing: $f (build the stage first)" >&2; exit 1; }
done

RUN_DIR="$(mktemp -d "${TMPDIR:-/tmp}/qpx3host-idle.XXXXXX")"
export ZQ640_DEVSIM_SOCKET="$RUN_DIR/devsim.sock"
export HOME="$RUN_DIR/home"
mkdir -p "$HOME"
"$DEVSIM" --socket "$ZQ640_DEVSIM_SOCKET" >"$RUN_DIR/devsim.log" 2>&1 &
SIM_PID=$!
HOST_PID=""
ctl() { "$DEVSIM" ctl --socket "$ZQ640_DEVSIM_SOCKET" "$@"; }
finish() {
  [ -n "$HOST_PID" ] && kill "$HOST_PID" 2>/dev/null && wait "$HOST_PID" 2>/dev/null || true
  ctl stop >/dev/null 2>&1 || kill "$SIM_PID" 2>/dev/null || true
  wait "$SIM_PID" 2>/dev/null || true
  rm -rf "$RUN_DIR"
}
trap finish EXIT
for _ in $(seq 1 100); do ctl status >/dev/null 2>&1 && break; sleep 0.1; done
# Meters at a level that does not move: the device is steady.
ctl meter all 4000 steady >/dev/null

ticks() {  # user + system clock ticks of a process
  awk '{ print $14 + $15 }' "/proc/$1/stat"
}
HZ="$(getconf CLK_TCK)"

printf '%-20s %10s\n' "editor" "% of a core"
for bundle in "${BUNDLES[@]}"; do
  "$HOST" run "$STAGE/QPX3/$bundle.bundle" --with "$STAGE/bin/ZQ640-DeviceService.bundle" \
    --editor $((SECONDS_IDLE + 30)) --window >"$RUN_DIR/host.log" 2>&1 &
  HOST_PID=$!
  sleep 6  # open, read the device, settle
  t0="$(ticks "$HOST_PID")"
  w0="$(date +%s.%N)"
  sleep "$SECONDS_IDLE"
  t1="$(ticks "$HOST_PID")"
  w1="$(date +%s.%N)"
  awk -v b="$bundle" -v t="$((t1 - t0))" -v hz="$HZ" -v w0="$w0" -v w1="$w1" \
    'BEGIN { printf "%-20s %10.2f\n", b, 100 * t / hz / (w1 - w0) }'
  kill "$HOST_PID" 2>/dev/null && wait "$HOST_PID" 2>/dev/null || true
  HOST_PID=""
done
