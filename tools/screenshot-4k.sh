#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes docs/maze-4k.png: the client in full screen on a virtual 3840 x 2160
# X display, in a game against three bots whose coloured blocks are
# announced. The server listens on loopback only, the client looks for
# games on loopback only.
#   tools/screenshot-4k.sh        (after tools/build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 3840x2160x24" "$0" "$@"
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

"$bin/server" --bind 127.0.0.1 --port "$port" --no-discovery --maxplayers 4 --bots 3 --rounds 3 --block-warnings \
    --seed "${SEED:-4}" >"$work/server.log" 2>&1 &
server_pid=$!
client_pid=
# Stops what this script started, however it ends.
trap 'kill $client_pid $server_pid 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
sleep 0.5
QT_QPA_PLATFORM=xcb "$bin/client" --server "127.0.0.1:$port" >"$work/client.log" 2>&1 &
client_pid=$!

# The connect dialog offers the server: accept it, let the window fill the
# screen (a display without a window manager has no full screen to give),
# let the bots play a while.
sleep 3
xdotool key Return
sleep 1
window=$(xdotool search --onlyvisible --name Chompo | head -1)
xdotool windowmove "$window" 0 0 windowsize "$window" 3840 2160
sleep "${PLAY_SECONDS:-9}"
import -window root docs/maze-4k.png
echo "docs/maze-4k.png: $(identify -format '%wx%h' docs/maze-4k.png)"
