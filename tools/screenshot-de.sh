#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes docs/screenshot-de.png: the German client in a game against three
# bots on a virtual X display, its File menu open. The server listens on
# loopback only and the client looks for games on loopback only.
#   tools/screenshot-de.sh        (after tools/build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 800x600x24" "$0" "$@"
fi

bin=build/bin
work=$(mktemp -d)
export HOME=$work XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME/Kestrova"
cat >"$XDG_CONFIG_HOME/Kestrova/Chompo Client.conf" <<CONF
[General]
discoveryAddresses=127.0.0.1
playerName=Anna
CONF
port=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

"$bin/server" --bind 127.0.0.1 --port "$port" --no-discovery --maxplayers 4 --bots 3 --rounds 3 >"$work/server.log" 2>&1 &
server_pid=$!
client_pid=
# Stops what this script started, however it ends.
trap 'kill $client_pid $server_pid 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
sleep 0.5
LANGUAGE=de LANG=de_DE.UTF-8 QT_QPA_PLATFORM=xcb "$bin/client" --server "127.0.0.1:$port" >"$work/client.log" 2>&1 &
client_pid=$!

# The connect dialog offers the server: accept it, let the bots play a while.
sleep 3
xdotool key Return
sleep 10
window=$(xdotool search --onlyvisible --name Chompo | head -1)
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + 27)) $((Y + 10)) click 1
sleep 0.7
# The menu is a window of its own: cut the window's place out of the screen.
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage docs/screenshot-de.png
echo "docs/screenshot-de.png: ${WIDTH}x${HEIGHT}"
