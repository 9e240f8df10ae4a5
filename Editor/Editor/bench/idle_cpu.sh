#!/usr/bin/env bash
# The staged mixDeck ZQ640 at rest against a simulated ZQ640: the
# application's CPU time per second of wall time (from /proc), 10 s in each
# state: steady meters, every meter moving, no device; and per thread (by
# the names the threads give themselves) its share of a core and wake-ups.
#   bash Editor/Editor/bench/idle_cpu.sh [BUILD_DIR] [SECONDS] [STATE]
# STATE: steady, moving or unplugged for that state alone; all by default.
# BUILD_DIR defaults to build/ (a build without sanitizers gives the figures
# that count). Without a display it runs itself under xvfb-run.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
source "$ROOT/tools/bench/idle_cpu_lib.sh"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
SECONDS_PER_STATE="${2:-10}"
ONLY="${3:-all}"
STAGE="$BUILD/stage"
DEVSIM="$STAGE/bin/zq640-devsim"
APP="$STAGE/mixDeck ZQ640.app/mixDeck ZQ640"

idle_under_xvfb 1600x1200x24 "${BASH_SOURCE[0]}" "$BUILD" "$SECONDS_PER_STATE" "$ONLY"
idle_need "$DEVSIM" "$APP"
idle_start_sim "$DEVSIM"
"$APP" >"$RUN_DIR/app.log" 2>&1 &
APP_PID=$!
idle_watch "$APP_PID"
meters_on() { ctl status | grep -q '^meters=on'; }
wait_for 60 meters_on || { echo "the application never started the meters" >&2; cat "$RUN_DIR/app.log" >&2; exit 1; }

measure() {  # measure <label>
  sleep 2  # let the change settle
  local t0 t1 w0 w1 th0 th1
  t0="$(cpu_ticks "$APP_PID")"
  th0="$(thread_times "$APP_PID")"
  w0="$(date +%s%N)"
  sleep "$SECONDS_PER_STATE"
  t1="$(cpu_ticks "$APP_PID")"
  th1="$(thread_times "$APP_PID")"
  w1="$(date +%s%N)"
  awk -v label="$1" -v ticks=$(( t1 - t0 )) -v hz="$IDLE_HZ" -v ns=$(( w1 - w0 )) \
    'BEGIN { printf "%-16s %6.2f%% of a core (%.3f s CPU in %.1f s)\n", label, 100 * ticks / hz / (ns / 1e9), ticks / hz, ns / 1e9 }'
  thread_report "$APP_PID" "$th0" "$th1" $(( w1 - w0 ))
}

wanted() { [ "$ONLY" = all ] || [ "$ONLY" = "$1" ]; }
if wanted steady; then
  ctl meter all 4000 steady >/dev/null
  measure "steady meters"
fi
if wanted moving; then
  ctl meter all 4000 >/dev/null
  measure "moving meters"
fi
if wanted unplugged; then
  ctl unplug >/dev/null
  measure "no device"
fi
