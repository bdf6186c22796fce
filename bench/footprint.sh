#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Footprint of a game as a player has it: a server with three bots and the
# real client under Xvfb, its sound played into a PulseAudio null sink,
# watched for SECONDS (default 60) of play. Prints the processor share and
# the resident memory (now and at its peak) of both programs.
#
# Run after tools/build.sh:  bench/footprint.sh [SECONDS]
# on the GStreamer back end, or with PHONON_BACKEND=phonon_vlc on VLC;
# with SOUND=off the client starts with its sound switched off.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
bin=build/bin

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    HOME=$work/home XDG_RUNTIME_DIR=$work/run pulseaudio --kill 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A private sound server with a sink that plays into nothing.
mkdir -m 700 "$work/home" "$work/run"
export HOME=$work/home XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/home
pulseaudio -n --daemonize=yes --exit-idle-time=-1 \
    -L 'module-null-sink sink_name=footprint' -L module-native-protocol-unix
export PULSE_SINK=footprint PHONON_BACKEND=${PHONON_BACKEND:-phonon_gstreamer} PHONON_GST_AUDIOSINK=pulsesink

# Xvfb picks a free display and names it.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")

port=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$bin/server" --bind 127.0.0.1 --port "$port" --maxplayers 4 --bots 3 --rounds 0 >/dev/null &
server=$!
pids+=("$server")
sleep 0.5

# Its connect dialog probes this machine only.
mkdir -p "$XDG_CONFIG_HOME/Kestrova"
printf '[General]\ndiscoveryAddresses=127.0.0.1\n' >"$XDG_CONFIG_HOME/Kestrova/Chompo Client.conf"
if [ "${SOUND:-on}" = off ]; then
    printf 'muted=true\n' >>"$XDG_CONFIG_HOME/Kestrova/Chompo Client.conf"
fi
QT_QPA_PLATFORM=xcb "$bin/client" --server "127.0.0.1:$port" >/dev/null 2>&1 &
client=$!
pids+=("$client")
dialog=$(xdotool search --sync --onlyvisible --name '^Connect$' | head -1)
xdotool windowfocus --sync "$dialog" key Return
xdotool search --sync --onlyvisible --name '^Chompo Client$' >/dev/null

cpu_ticks() { awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
status_kib() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"; }

server_before=$(cpu_ticks "$server")
client_before=$(cpu_ticks "$client")
sleep "$seconds"
server_after=$(cpu_ticks "$server")
client_after=$(cpu_ticks "$client")
hz=$(getconf CLK_TCK)

report() {
    awk -v name="$1" -v ticks="$(($3 - $2))" -v hz="$hz" -v s="$seconds" -v rss="$(status_kib "$4" VmRSS)" \
        -v peak="$(status_kib "$4" VmHWM)" \
        'BEGIN { printf "%-7s %.2f %% of one core over %d s, RSS %.1f MiB, peak %.1f MiB\n", name, 100 * ticks / hz / s, s, rss / 1024, peak / 1024 }'
}
report server "$server_before" "$server_after" "$server"
report client "$client_before" "$client_after" "$client"
