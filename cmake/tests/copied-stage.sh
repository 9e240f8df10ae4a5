#!/usr/bin/env bash
# A stage copied elsewhere runs on its own. Every ELF file of the stage
# finds the libraries of the build relative to where it lies ($ORIGIN,
# inside the stage); a copy, with the build's stage hidden behind an empty
# folder (a mount namespace of its own), loads every bundle, and the
# simulator, the mixer, the DAW host and the tools run from it and map no
# file of the stage but the copy's.
#   copied-stage.sh <stage>
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

if [ "${ZQ_STAGE_HIDDEN:-}" != 1 ]; then
  stage=$(cd "$1" && pwd -P)

  # --- RUNPATH of every ELF file ------------------------------------------------
  elves=0
  while IFS= read -r -d '' f; do
    [ "$(head -c 4 "$f" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
    elves=$((elves + 1))
    dir=$(dirname "$f")
    # Nor does any find a bundle by the build's path.
    ! grep -qF "$stage/" "$f" || fail "${f#"$stage"/}: holds the path of the build's stage"
    while IFS= read -r entry; do
      [ -n "$entry" ] || continue
      case "$entry" in
        '$ORIGIN' | '$ORIGIN/'*) ;;
        *) fail "${f#"$stage"/}: RUNPATH entry $entry is not relative to where the file lies" ;;
      esac
      target=$(cd "$dir" && cd "./${entry#\$ORIGIN}" 2>/dev/null && pwd -P) ||
        fail "${f#"$stage"/}: RUNPATH entry $entry leads nowhere"
      case "$target/" in
        "$stage"/*) ;;
        *) fail "${f#"$stage"/}: RUNPATH entry $entry leaves the stage ($target)" ;;
      esac
    done < <(readelf -d "$f" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]$/\2/p' | tr ':' '\n')
  done < <(find "$stage" -type f -print0)
  [ "$elves" -ge 15 ] || fail "only $elves ELF files on the stage"
  echo "RUNPATH: $elves ELF files, every entry inside the stage"

  # --- the copy, run where the build's stage is an empty folder -----------------
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir "$work/empty" "$work/home"
  # A name with a space: the copy's paths are quoted everywhere.
  cp -a "$stage" "$work/moved stage"
  # A user and mount namespace of its own, then this user again inside it.
  unshare -rm bash -c '
    set -e
    mount --bind "$1" "$2"
    exec unshare --map-user="$3" --map-group="$4" env ZQ_STAGE_HIDDEN=1 bash "$5" "$2" "$6"
  ' hide "$work/empty" "$stage" "$(id -u)" "$(id -g)" "$0" "$work"
  exit $?
fi

stage=$1
work=$2
copy="$work/moved stage"
[ -z "$(ls -A "$stage")" ] || fail "the build's stage is not hidden"

pids=()
cleanup() {
  for p in "${pids[@]}"; do
    kill "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
}
trap cleanup EXIT
# Nothing of the build's environment points at a stage.
unset ZQ640_STAGE_DIR ZQ640_TEST_STAGE_DIR ZQ640_EXTENSIONS_DIR ZQ640_SOURCE_DIR
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export QT_QPA_PLATFORM=offscreen ZQ640_IPC_SUFFIX="copied.$$"
export ZQ640_DEVSIM_SOCKET="$work/devsim.sock"

# Every file of a stage a running program maps is the copy's.
mapsOnlyTheCopy() {
  local pid=$1 what=$2 foreign
  foreign=$(grep -F "$stage/" "/proc/$pid/maps" | grep -vF "$copy/" || true)
  [ -z "$foreign" ] || fail "$what maps files of the build's stage: $foreign"
  grep -qF "$copy/lib/libzq_platform.so" "/proc/$pid/maps" || fail "$what does not map the copy's platform library"
}

# Waits (bounded) until the command succeeds.
until_ok() {
  local tries=3000
  until "$@" >/dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

# The plug-in service loads every bundle of the copy.
out=$("$copy/bin/zq640-stage" "$copy") || fail "zq640-stage: $out"
loaded=$(grep -c ', loaded$' <<<"$out" || true)
[ "$loaded" -ge 8 ] || fail "zq640-stage loaded only $loaded bundles: $out"
echo "zq640-stage: $loaded bundles of the copy loaded"

# The tools.
for tool in zq640-devsim stavio-host qpx3host zq640-handover dodevaz-wav aurel_ir_wav aurel_calibrate; do
  "$copy/bin/$tool" --help >/dev/null 2>&1 || fail "$tool --help"
done
"$copy/bin/qpx3host" list "$copy/QPX3/ZQ640-DoDevaz_s.bundle" >/dev/null || fail "qpx3host list"
"$copy/bin/dodevaz-wav" --help >/dev/null || fail "dodevaz-wav"
echo "tools: run from the copy"

# The simulator, and the mixer on it: it finds its parameter memory and the
# driver in the copy and opens the simulated interface's port.
"$copy/bin/zq640-devsim" --socket "$ZQ640_DEVSIM_SOCKET" >"$work/devsim.log" 2>&1 &
pids+=($!)
until_ok "$copy/bin/zq640-devsim" ctl status || fail "the simulator did not start: $(cat "$work/devsim.log")"
opened() { "$copy/bin/zq640-devsim" ctl status | grep -q '^port-open-messages=[1-9]'; }
"$copy/mixDeck ZQ640.app/mixDeck ZQ640" >"$work/mixer.log" 2>&1 &
mixer=$!
pids+=("$mixer")
until_ok opened || fail "the mixer opened no port: $(cat "$work/mixer.log")"
mapsOnlyTheCopy "$mixer" "the mixer"
grep -qF "$copy/mixDeck ZQ640.app/contents/plugins/MemAPI_ZQ640.bundle/" "/proc/$mixer/maps" ||
  fail "the mixer does not map the copy's parameter memory"
kill -TERM "$mixer"
wait "$mixer" || fail "the mixer ended with $?: $(cat "$work/mixer.log")"
echo "mixer: ran from the copy on the simulator"

# The DAW host with the extension of the copy, on the interface: it maps
# the parameter memory inside the copy's extension while it waits for the
# file "go".
printf 'select-audio-device "Ostrel ZQ640"\nwait-file "%s" 300\nquit\n' "$work/go" >"$work/script"
"$copy/bin/stavio-host" --modules "$copy/HostExtensions" --headless --script "$work/script" >"$work/host.log" 2>&1 &
host=$!
pids+=("$host")
memory="$copy/HostExtensions/zq640_extension.bundle/Contents/PlugIns/MemAPI_ZQ640.bundle/"
until_ok grep -qF "$memory" "/proc/$host/maps" || fail "stavio-host loaded no parameter memory: $(cat "$work/host.log")"
mapsOnlyTheCopy "$host" "stavio-host"
touch "$work/go"
wait "$host" || fail "stavio-host ended with $?: $(cat "$work/host.log")"
echo "stavio-host: ran from the copy"
