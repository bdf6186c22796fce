#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes docs/round-guide.png (a round in play: the food chain above the
# maze, the marks on the own figure, its prey and its hunter) and
# docs/round-card.png (the card of a round's end) from a game against three
# bots on a virtual X display. The server listens on loopback only and the
# client looks for games on loopback only.
#   tools/screenshot-round-guide.sh        (after tools/build.sh)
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
CONF
port=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

"$bin/server" --bind 127.0.0.1 --port "$port" --no-discovery --maxplayers 4 --bots 3 --rounds 3 >"$work/server.log" 2>&1 &
server_pid=$!
client_pid=
# Stops what this script started, however it ends.
trap 'kill $client_pid $server_pid 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
sleep 0.5
QT_QPA_PLATFORM=xcb "$bin/client" --server "127.0.0.1:$port" >"$work/client.log" 2>&1 &
client_pid=$!

# The connect dialog offers the server: accept it, let the bots play a while.
sleep 3
xdotool key Return
sleep 1
window=$(xdotool search --onlyvisible --name Chompo | head -1)
xdotool windowmove --sync "$window" 0 0
xdotool windowsize --sync "$window" 1160 720
sleep 7
eval "$(xdotool getwindowgeometry --shell "$window")"
shoot() { import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$1"; }
shoot docs/round-guide.png
echo "docs/round-guide.png: ${WIDTH}x${HEIGHT}"

# The card is dark where the maze's middle is otherwise mostly points and
# corridors: look at the window until the middle stays dark, up to a minute.
cx=$((WIDTH / 2))
cy=$((HEIGHT / 2 + 40))
for _ in $(seq 240); do
    shoot "$work/frame.png"
    pixel=$(convert "$work/frame.png" -crop "9x9+$((cx - 4))+$((cy - 4))" -scale 1x1\! -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:)
    IFS=, read -r r g b <<<"$pixel"
    if [ "$r" -ge 20 ] && [ "$r" -le 45 ] && [ "$g" -ge 20 ] && [ "$g" -le 45 ] && [ "$b" -ge 30 ] && [ "$b" -le 55 ]; then
        sleep 0.4
        shoot docs/round-card.png
        echo "docs/round-card.png: ${WIDTH}x${HEIGHT}"
        exit 0
    fi
    sleep 0.25
done
echo "No round ended within a minute." >&2
exit 1
