#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes docs/two-players.png: two players at one computer (the first with
# the arrow keys, the second with W, A, S, D) in a game of three seats with
# one bot, on a virtual X display. The server listens on loopback only and
# the client looks for games on loopback only.
#   tools/screenshot-two-players.sh        (after tools/build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi

bin=build/bin
work=$(mktemp -d)
export HOME=$work XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME/Kestrova"
cat >"$XDG_CONFIG_HOME/Kestrova/Chompo Client.conf" <<CONF
[General]
discoveryAddresses=127.0.0.1
playerName=Anna
newGame\\localPlayers=2
newGame\\partnerName=Ben
CONF
port=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

"$bin/server" --bind 127.0.0.1 --port "$port" --no-discovery --maxplayers 3 --bots 1 --rounds 3 >"$work/server.log" 2>&1 &
server_pid=$!
client_pid=
# Stops what this script started, however it ends.
trap 'kill $client_pid $server_pid 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
sleep 0.5
QT_QPA_PLATFORM=xcb "$bin/client" --server "127.0.0.1:$port" >"$work/client.log" 2>&1 &
client_pid=$!

# The connect dialog offers the server: accept it; both players join.
sleep 3
xdotool key Return
sleep 1
window=$(xdotool search --onlyvisible --name Chompo | head -1)
xdotool windowmove --sync "$window" 0 0
xdotool windowsize --sync "$window" 1160 720
# Past the opening pause, each player sets off with its own keys.
sleep 4
xdotool key --window "$window" Right d
sleep 1.2
xdotool key --window "$window" Down s
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage docs/two-players.png
echo "docs/two-players.png: ${WIDTH}x${HEIGHT}"
