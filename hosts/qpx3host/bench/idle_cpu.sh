#!/usr/bin/env bash
# qpx3host with a plug-in's editor open in its window, at rest against a
# simulated ZQ640 whose meters stand still: the host's CPU time per second
# of wall time (from /proc) over SECONDS, for each editor in turn, and per
# thread its share of a core and wake-ups.
#   bash hosts/qpx3host/bench/idle_cpu.sh [BUILD_DIR] [SECONDS] [BUNDLE...]
# BUNDLE: module names under the stage's QPX3 folder (default: the stereo
# channel strip and the hall). BUILD_DIR defaults to build/ (a build without
# sanitizers gives the figures that count). Without a display it runs itself
# under xvfb-run.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
source "$ROOT/tools/bench/idle_cpu_lib.sh"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
SECONDS_IDLE="${2:-20}"
shift 2 2>/dev/null || shift $#
BUNDLES=("$@")
[ ${#BUNDLES[@]} -gt 0 ] || BUNDLES=(ZQ640-DoDevaz_s ZQ640-Aurel_HALL)
STAGE="$BUILD/stage"
DEVSIM="$STAGE/bin/zq640-devsim"
HOST="$STAGE/bin/qpx3host"

idle_under_xvfb 1280x900x24 "${BASH_SOURCE[0]}" "$BUILD" "$SECONDS_IDLE" "${BUNDLES[@]}"
idle_need "$DEVSIM" "$HOST"
idle_start_sim "$DEVSIM"
# Meters at a level that does not move: the device is steady.
ctl meter all 4000 steady >/dev/null

printf '%-20s %10s\n' "editor" "% of a core"
for bundle in "${BUNDLES[@]}"; do
  "$HOST" run "$STAGE/QPX3/$bundle.bundle" --with "$STAGE/bin/ZQ640-DeviceService.bundle" \
    --editor $((SECONDS_IDLE + 30)) --window >"$RUN_DIR/host.log" 2>&1 &
  host_pid=$!
  idle_watch "$host_pid"
  sleep 6  # open, read the device, settle
  t0="$(cpu_ticks "$host_pid")"
  th0="$(thread_times "$host_pid")"
  w0="$(date +%s%N)"
  sleep "$SECONDS_IDLE"
  t1="$(cpu_ticks "$host_pid")"
  th1="$(thread_times "$host_pid")"
  w1="$(date +%s%N)"
  awk -v b="$bundle" -v t="$((t1 - t0))" -v hz="$IDLE_HZ" -v ns="$((w1 - w0))" \
    'BEGIN { printf "%-20s %10.2f\n", b, 100 * t / hz / (ns / 1e9) }'
  thread_report "$host_pid" "$th0" "$th1" $((w1 - w0))
  idle_stop "$host_pid"
done
# The plug-in's 20 ms timers wake the host 50 times a second; what such
# wake-ups alone cost on this machine at this time:
printf '%-20s %10s\n' "(empty, 50 wakes/s)" "$(idle_floor "$SECONDS_IDLE" 50)"
