# What the idle-cost scripts share (sourced, bash): a display of their own,
# a simulated ZQ640 on a private socket in a folder of the run, clean-up on
# exit, and a process's CPU time read from /proc.
#   idle_under_xvfb SCREEN SCRIPT ARGS...  re-runs SCRIPT under xvfb-run when
#                                          there is no display
#   idle_need FILE...                      fails unless each is executable
#   idle_start_sim DEVSIM                  RUN_DIR, HOME and the simulator
#   idle_watch PID                         killed at exit along with the sim
#   idle_stop PID                          kills it now
#   ctl ARGS...                            a control command to the simulator
#   wait_for SECONDS COMMAND...            polls COMMAND every 0.1 s
#   cpu_ticks PID                          user + system clock ticks
#   thread_times PID                       a line a thread: tid name ns switches
#   thread_report PID BEFORE AFTER NS      each thread's share of a core and
#                                          wake-ups a second between two
#                                          thread_times taken NS apart
#   idle_floor SECONDS RATE                a process that wakes RATE times a
#                                          second and does nothing: its share
#                                          of a core, about the least that
#                                          any program woken so often costs
#                                          on this machine now
#   idle_click X Y                         a click of the first button at
#                                          X, Y of the screen (XTest)
#   IDLE_HZ                                clock ticks per second

IDLE_HZ="$(getconf CLK_TCK)"
IDLE_DEVSIM=""
IDLE_SIM_PID=""
IDLE_PIDS=()

idle_under_xvfb() {
  local screen="$1"
  shift
  [ -n "${DISPLAY:-}" ] && return 0
  exec xvfb-run -a -s "-screen 0 $screen" bash "$@"
}

idle_need() {
  local f
  for f in "$@"; do
    [ -x "$f" ] || { echo "missing: $f (build the stage first)" >&2; exit 1; }
  done
}

ctl() { "$IDLE_DEVSIM" ctl --socket "$ZQ640_DEVSIM_SOCKET" "$@"; }

wait_for() {
  local tries=$(( $1 * 10 ))
  shift
  for _ in $(seq 1 "$tries"); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

idle_stop() {
  kill "$1" 2>/dev/null && wait "$1" 2>/dev/null || true
}

idle_watch() { IDLE_PIDS+=("$1"); }

idle_finish() {
  local p
  for p in "${IDLE_PIDS[@]}"; do idle_stop "$p"; done
  if [ -n "$IDLE_SIM_PID" ]; then
    ctl stop >/dev/null 2>&1 || kill "$IDLE_SIM_PID" 2>/dev/null || true
    wait "$IDLE_SIM_PID" 2>/dev/null || true
  fi
  [ -n "${RUN_DIR:-}" ] && rm -rf "$RUN_DIR"
}

# Settings and documents of this run only, and hand-over names of its own:
# another program of the machine that takes the device would stop the meters.
idle_start_sim() {
  IDLE_DEVSIM="$1"
  RUN_DIR="$(mktemp -d "${TMPDIR:-/tmp}/zq640-idle.XXXXXX")"
  export ZQ640_DEVSIM_SOCKET="$RUN_DIR/devsim.sock"
  export HOME="$RUN_DIR/home"
  export ZQ640_IPC_SUFFIX="idle$$"
  mkdir -p "$HOME"
  trap idle_finish EXIT
  "$IDLE_DEVSIM" --socket "$ZQ640_DEVSIM_SOCKET" >"$RUN_DIR/devsim.log" 2>&1 &
  IDLE_SIM_PID=$!
  wait_for 10 ctl status || { echo "the simulator did not start" >&2; cat "$RUN_DIR/devsim.log" >&2; exit 1; }
}

cpu_ticks() {
  # Field 2 (the name) may hold spaces: count from after its closing ')'.
  local rest
  rest="$(sed 's/^.*) //' "/proc/$1/stat")"
  set -- $rest
  echo $(( ${12} + ${13} ))
}

thread_times() {
  local t name ns sw
  for t in /proc/"$1"/task/*; do
    # schedstat's first field is the thread's time on a CPU in ns: exact,
    # where stat's ticks are too coarse for a thread that runs for
    # microseconds at a time.
    read -r ns _ < "$t/schedstat" 2>/dev/null || continue
    name="$(tr ' ' '_' < "$t/comm" 2>/dev/null)" || continue
    sw="$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$t/status" 2>/dev/null)" || continue
    echo "${t##*/} $name $ns $sw"
  done | sort
}

# Threads alive at both ends; the GUI thread is the process's own id.
thread_report() {
  join <(echo "$2") <(echo "$3") | awk -v pid="$1" -v ns="$4" '
    BEGIN { printf "    %-8s %-18s %8s %9s\n", "tid", "thread", "% core", "wakes/s" }
    $6 > $3 { printf "    %-8s %-18s %7.3f%% %9.1f\n", $1, ($1 == pid ? "(main) " $2 : $2), 100 * ($6 - $3) / ns, ($7 - $4) / (ns / 1e9) }'
}

idle_floor() {
  python3 - "$1" "$2" <<'PY'
import os, select, sys, time
seconds, rate = float(sys.argv[1]), float(sys.argv[2])
r, _ = os.pipe()
p = select.poll()
p.register(r, select.POLLIN)
ms = int(1000 / rate)
c0, w0 = time.process_time(), time.monotonic()
while time.monotonic() - w0 < seconds:
    p.poll(ms)
print("%.2f" % (100 * (time.process_time() - c0) / (time.monotonic() - w0)))
PY
}

idle_click() {
  python3 - "$1" "$2" <<'PY'
import ctypes, sys, time
x11 = ctypes.CDLL("libX11.so.6")
xtest = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
for f in (x11.XFlush, x11.XCloseDisplay):
    f.argtypes = [ctypes.c_void_p]
xtest.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
xtest.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
d = x11.XOpenDisplay(None)
if not d:
    sys.exit("no display")
xtest.XTestFakeMotionEvent(d, -1, int(sys.argv[1]), int(sys.argv[2]), 0)
x11.XFlush(d)
time.sleep(0.2)
for down in (1, 0):
    xtest.XTestFakeButtonEvent(d, 1, down, 0)
    x11.XFlush(d)
    time.sleep(0.1)
x11.XCloseDisplay(d)
PY
}
