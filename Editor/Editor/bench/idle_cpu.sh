#!/usr/bin/env bash
# The staged mixDeck ZQ640 at rest against a simulated ZQ640: the
# application's CPU time per second of wall time (from /proc), 10 s in each
# state: steady meters, steady meters with a channel-strip and the hall
# editor open (a hand clicks them open), every meter moving, no device; and
# per thread (by the names the threads give themselves) its share of a core
# and wake-ups. The device has S/PDIF on both digital ports (12 strips) and
# the hall reverb.
#   bash Editor/Editor/bench/idle_cpu.sh [BUILD_DIR] [SECONDS] [STATE]
# STATE: steady, editors, moving or unplugged for that state alone; all by
# default.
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
ctl set 77 0 3 >/dev/null   # SysDigitalMode: S/PDIF on both ports
ctl set 105 0 0 >/dev/null  # FxRevType: hall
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
if wanted editors; then
  # The main window's place and width; the buttons are where its layout
  # puts them: strip 3's effect on/off and edit, the master's effect edit.
  geometry() { xwininfo -name "mixDeck ZQ640" 2>/dev/null | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } /Width:/ { w = $NF } END { if (w) print x, y, w }'; }
  twelve_strips() { [ "$(geometry | awk '{ print $3 }')" = 791 ]; }
  wait_for 30 twelve_strips || { echo "the main window never showed 12 strips" >&2; exit 1; }
  sleep 3
  read -r wx wy ww <<<"$(geometry)"
  ctl meter all 4000 steady >/dev/null
  strip_on() { [ "$(ctl get 5 2 0)" != 0 ]; }  # ChFxInsPrePatch of strip 3
  strip_on || idle_click $((wx + 116)) $((wy + 187))
  wait_for 20 strip_on || { echo "the strip's effect did not go on" >&2; exit 1; }
  sleep 1
  idle_click $((wx + 138)) $((wy + 187))
  idle_click $((wx + ww - 78)) $((wy + 189))
  opened() { xwininfo -name "Focus Blend Ch.Strip" && xwininfo -name "Aurel"; }
  wait_for 20 opened || { echo "the effect windows did not open" >&2; exit 1; }
  idle_click 1599 1199  # the pointer off every window
  sleep 3
  measure "steady, 2 editors"
fi
if wanted moving; then
  ctl meter all 4000 >/dev/null
  measure "moving meters"
fi
if wanted unplugged; then
  ctl unplug >/dev/null
  measure "no device"
fi
