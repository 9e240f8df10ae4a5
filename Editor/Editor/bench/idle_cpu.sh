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
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
SECONDS_PER_STATE="${2:-10}"
ONLY="${3:-all}"
STAGE="$BUILD/stage"
DEVSIM="$STAGE/bin/zq640-devsim"
APP="$STAGE/mixDeck ZQ640.app/mixDeck ZQ640"

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x1200x24" bash "${BASH_SOURCE[0]}" "$BUILD" "$SECONDS_PER_STATE" "$ONLY"
fi
for f in "$DEVSIM" "$APP"; do
  [ -x "$f" ] || { echo "missing: $f (build the stage first)" >&2; exit 1; }
done

RUN_DIR="$(mktemp -d "${TMPDIR:-/tmp}/zq640-idle.XXXXXX")"
export ZQ640_DEVSIM_SOCKET="$RUN_DIR/devsim.sock"
# Settings and documents of this run only.
export HOME="$RUN_DIR/home"
# Hand-over names of this run only: another program of the machine that
# takes the device would stop the meters.
export ZQ640_IPC_SUFFIX="idle$$"
mkdir -p "$HOME"
"$DEVSIM" --socket "$ZQ640_DEVSIM_SOCKET" >"$RUN_DIR/devsim.log" 2>&1 &
SIM_PID=$!
APP_PID=""

ctl() { "$DEVSIM" ctl --socket "$ZQ640_DEVSIM_SOCKET" "$@"; }

finish() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null && wait "$APP_PID" 2>/dev/null || true
  ctl stop >/dev/null 2>&1 || kill "$SIM_PID" 2>/dev/null || true
  wait "$SIM_PID" 2>/dev/null || true
  rm -rf "$RUN_DIR"
}
trap finish EXIT

wait_for() {  # wait_for <seconds> <command...>
  local tries=$(( $1 * 10 ))
  shift
  for _ in $(seq 1 "$tries"); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

wait_for 10 ctl status || { echo "the simulator did not start" >&2; cat "$RUN_DIR/devsim.log" >&2; exit 1; }
"$APP" >"$RUN_DIR/app.log" 2>&1 &
APP_PID=$!
meters_on() { ctl status | grep -q '^meters=on'; }
wait_for 60 meters_on || { echo "the application never started the meters" >&2; cat "$RUN_DIR/app.log" >&2; exit 1; }

TICKS="$(getconf CLK_TCK)"
cpu_ticks() {  # utime + stime of the application, in clock ticks
  # Field 2 (the name) may hold spaces: count from after its closing ')'.
  local rest
  rest="$(sed 's/^.*) //' "/proc/$APP_PID/stat")"
  set -- $rest
  echo $(( ${12} + ${13} ))
}

thread_times() {  # one line per thread: tid name cpu-ns voluntary-switches
  local t name ns sw
  for t in /proc/"$APP_PID"/task/*; do
    # schedstat's first field is the thread's time on a CPU in ns: exact,
    # where stat's ticks are too coarse for a thread that runs for
    # microseconds at a time.
    read -r ns _ < "$t/schedstat" 2>/dev/null || continue
    name="$(tr ' ' '_' < "$t/comm" 2>/dev/null)" || continue
    sw="$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$t/status" 2>/dev/null)" || continue
    echo "${t##*/} $name $ns $sw"
  done | sort
}

measure() {  # measure <label>
  sleep 2  # let the change settle
  local t0 t1 w0 w1 th0 th1
  t0="$(cpu_ticks)"
  th0="$(thread_times)"
  w0="$(date +%s%N)"
  sleep "$SECONDS_PER_STATE"
  t1="$(cpu_ticks)"
  th1="$(thread_times)"
  w1="$(date +%s%N)"
  awk -v label="$1" -v ticks=$(( t1 - t0 )) -v hz="$TICKS" -v ns=$(( w1 - w0 )) \
    'BEGIN { printf "%-16s %6.2f%% of a core (%.3f s CPU in %.1f s)\n", label, 100 * ticks / hz / (ns / 1e9), ticks / hz, ns / 1e9 }'
  # Where it went, by thread (threads alive at both ends; the GUI thread is
  # the process's own id), with its wake-ups per second.
  join <(echo "$th0") <(echo "$th1") | awk -v pid="$APP_PID" -v ns=$(( w1 - w0 )) '
    BEGIN { printf "    %-8s %-18s %8s %9s\n", "tid", "thread", "% core", "wakes/s" }
    $6 > $3 { printf "    %-8s %-18s %7.3f%% %9.1f\n", $1, ($1 == pid ? "(GUI) " $2 : $2), 100 * ($6 - $3) / ns, ($7 - $4) / (ns / 1e9) }'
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
