#!/usr/bin/env bash
# Installs what is missing, builds the system, and runs it from the stage: a
# simulated ZQ640 on a socket of its own and mixDeck ZQ640 talking to it.
# Arguments go to the application (a scene file to open, Qt options).
# Without a display it says so and shows the stage and its bundles instead.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

zq_install_packages
BUILD="$ZQ_ROOT/build"
zq_build "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQ_BUILD_TESTS=OFF
STAGE="$BUILD/stage"
DEVSIM="$STAGE/bin/zq640-devsim"
APP="$STAGE/mixDeck ZQ640.app/mixDeck ZQ640"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: mixDeck ZQ640 needs one (DISPLAY is not set)." >&2
  echo "Showing the stage and loading every bundle through the plug-in service instead." >&2
  exec "$STAGE/bin/zq640-stage" "$STAGE"
fi

# The simulator's socket lies in a folder of this run only.
RUN_DIR="$(mktemp -d "${TMPDIR:-/tmp}/zq640-run.XXXXXX")"
export ZQ640_DEVSIM_SOCKET="$RUN_DIR/devsim.sock"
"$DEVSIM" --socket "$ZQ640_DEVSIM_SOCKET" >"$RUN_DIR/devsim.log" 2>&1 &
SIM_PID=$!

stop_simulator() {
  if kill -0 "$SIM_PID" 2>/dev/null; then
    "$DEVSIM" ctl --socket "$ZQ640_DEVSIM_SOCKET" stop >/dev/null 2>&1 || kill "$SIM_PID" 2>/dev/null || true
    for _ in $(seq 1 50); do
      kill -0 "$SIM_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$SIM_PID" 2>/dev/null || true
  fi
  wait "$SIM_PID" 2>/dev/null || true
  rm -rf "$RUN_DIR"
}
trap stop_simulator EXIT
trap 'exit 130' INT TERM

for _ in $(seq 1 100); do
  "$DEVSIM" ctl --socket "$ZQ640_DEVSIM_SOCKET" status >/dev/null 2>&1 && break
  if ! kill -0 "$SIM_PID" 2>/dev/null; then
    echo "The simulated ZQ640 did not start:" >&2
    cat "$RUN_DIR/devsim.log" >&2
    exit 1
  fi
  sleep 0.1
done

cat <<MSG
The simulated ZQ640 runs on $ZQ640_DEVSIM_SOCKET.
Its front panel, from another terminal:
  ZQ640_DEVSIM_SOCKET='$ZQ640_DEVSIM_SOCKET' '$DEVSIM' ctl help
Starting mixDeck ZQ640; the simulator stops when it closes.
MSG
"$APP" "$@"
