#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes docs/results.png: the results screen of a one-round game that the
# client hosted (File, New Game) against three bots, on a virtual X display.
# A game hosted so listens on loopback only and is not announced.
#   tools/screenshot-results.sh        (after tools/build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "$0" "$@"
fi

bin=build/bin
work=$(mktemp -d)
export HOME=$work XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME/Kestrova"
cat >"$XDG_CONFIG_HOME/Kestrova/Chompo Client.conf" <<CONF
[General]
discoveryAddresses=127.0.0.1
playerName=Anna

[newGame]
seats=4
bots=3
rounds=1
coloredBlocks=true
shared=false
CONF

client_pid=
# Stops what this script started, however it ends; the client stops its server.
trap 'kill $client_pid 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
QT_QPA_PLATFORM=xcb "$bin/client" >"$work/client.log" 2>&1 &
client_pid=$!

sleep 3
window=$(xdotool search --onlyvisible --name Chompo | head -1)
xdotool windowmove "$window" 0 0 windowsize "$window" 1280 720
xdotool windowfocus --sync "$window"
xdotool key ctrl+n
sleep 1
xdotool key Return
# The server the window started ends with its game; the bots end the
# round soon against a player who stands still.
server_pid=
server_program=$(readlink -f "$bin/server")
for _ in $(seq 20); do
    for child in $(pgrep -P "$client_pid" || true); do
        if [ "$(readlink -f "/proc/$child/exe")" = "$server_program" ]; then server_pid=$child; fi
    done
    [ -n "$server_pid" ] && break
    sleep 0.5
done
[ -n "$server_pid" ] || { echo "the client started no server" >&2; exit 1; }
for _ in $(seq 180); do
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 1
done
# Winners dance: a moment later they stand on another foot.
sleep 1.3
eval "$(xdotool getwindowgeometry --shell "$window")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage docs/results.png
echo "docs/results.png: ${WIDTH}x${HEIGHT}"
