#!/usr/bin/env bash
# The whole suite on one simulated studio, for a person: the simulator daemon serves the built-in studio on a
# socket in a private folder, and the connection manager starts on it with TARN_SIM_SOCKET set, so the patchbay
# and the menu application it launches join the same studio. Closing the connection manager ("Quit Tarn
# Connection Manager" in its status menu) or Ctrl-C stops the daemon and removes the folder.
#
#   tools/studio.sh [BUILD]        BUILD: the build folder (default: build), already built (`make studio` does that)
#   tools/studio.sh --check-display   only says whether there is a display to run on (exit 2 when not)
#   tools/studio.sh --prepare-home [BUILD]   only gives a new user the studio's last configuration (below)
#
# TARN_SIM_SCENARIO names another studio for the daemon, as for every program.
set -euo pipefail

has_display() {
  [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] || [ -n "${QT_QPA_PLATFORM:-}" ]
}

check_display() {
  if ! has_display; then
    echo "studio: no display (set DISPLAY, e.g. after 'Xvfb :1 &' with DISPLAY=:1)" >&2
    exit 2
  fi
}

# The menu application restores the enabler's last configuration when it starts ("PersistenceEnabled" is "1" in
# the staged application properties), after starting from a clean network. A new user of the built-in studio has no
# last configuration yet: they get the studio's 48 kHz preset, the network the connection manager restores for a
# new user (its sample rate starts at 48000), so that "Open TarnCoupla" brings the studio back as the manager had it.
# A user who has one keeps it; so does a studio of one's own (TARN_SIM_SCENARIO).
prepare_home() {
  local folder preset
  [ -n "${HOME:-}" ] && [ -z "${TARN_SIM_SCENARIO:-}" ] || return 0
  folder="$HOME/Tarn"
  preset="$stage/Library/Application Support/Tarn/Presets/Studio 48000.tnx"
  [ -f "$preset" ] || return 0
  if [ ! -e "$folder/mainsave.tnc" ] && [ ! -e "$folder/backupsave.tnc" ]; then
    mkdir -p "$folder"
    cp "$preset" "$folder/mainsave.tnc"
    cp "$preset" "$folder/backupsave.tnc"
    echo "studio: a new user: the menu application starts from the studio's 48 kHz preset ($folder/mainsave.tnc)"
  fi
}

case "${1:-}" in
  --check-display)
    check_display
    exit 0
    ;;
  --prepare-home)
    shift
    mode=prepare-home
    ;;
  *)
    mode=run
    ;;
esac

build=${1:-build}
if [ ! -d "$build/stage" ]; then
  echo "studio: $build/stage is missing; build first (make studio)" >&2
  exit 2
fi
# Absolute, since the programs the connection manager launches inherit it.
stage=$(cd "$build/stage" && pwd)
if [ "$mode" = prepare-home ]; then
  prepare_home
  exit 0
fi
simd="$build/fwsim/daemon/tarn-simd"
manager="$stage/Applications/Tarn Tools/TarnManager.app/Contents/MacOS/TarnManager"
# The daemon says where it serves once it does; it has that long to build the studio and open the socket.
start_bound_s=20

for program in "$simd" "$manager"; do
  if [ ! -x "$program" ]; then
    echo "studio: $program is missing; build first (make studio)" >&2
    exit 2
  fi
done
check_display
prepare_home

# mktemp makes the folder the user's own, mode 0700, as the daemon requires of its socket's folder.
folder=$(mktemp -d "${TMPDIR:-/tmp}/tarn-studio-XXXXXX")
socket="$folder/simd.sock"
simd_pid=""
manager_pid=""

# shellcheck disable=SC2317  # called by the trap below
stop() {
  local pid
  for pid in "$manager_pid" "$simd_pid"; do
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
      kill -TERM "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  rm -rf "$folder"
}
# Both programs run in the background, where a terminal's Ctrl-C does not reach them: the script stops them.
trap stop EXIT
trap 'exit 130' INT TERM

# The daemon's output comes through a pipe: its first line says where it serves, or why it cannot; the rest
# follows on the terminal.
mkfifo "$folder/simd.out"
TARN_SIM_SOCKET="$socket" "$simd" >"$folder/simd.out" 2>&1 &
simd_pid=$!
exec 3<"$folder/simd.out"
if ! IFS= read -r -t "$start_bound_s" -u 3 line; then
  echo "studio: tarn-simd did not start within ${start_bound_s} s" >&2
  exit 1
fi
echo "$line"
case "$line" in
  "tarn-simd: serving "*) ;;
  *) exit 1 ;;
esac
cat <&3 &
exec 3<&-

echo "studio: starting the connection manager; quit it from its status menu (top right) or press Ctrl-C"
TARN_SIM_SOCKET="$socket" TARN_SYSTEM_ROOT="$stage" "$manager" &
manager_pid=$!
status=0
wait "$manager_pid" || status=$?
manager_pid=""
exit "$status"
