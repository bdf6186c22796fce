#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes docs/block-warning.png: a block about to take a colour flashes in
# it, in a game against three bots whose coloured blocks are announced
# (--block-warnings), on a virtual X display. Of a burst of frames it takes
# the first that shows a block in its colour, faint in the next frame and
# coloured for good a second later; below the window the block is enlarged
# in those three frames. The server listens on loopback only, the client
# looks for games on loopback only.
#   tools/screenshot-block-warning.sh        (after tools/build.sh)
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

"$bin/server" --bind 127.0.0.1 --port "$port" --no-discovery --maxplayers 4 --bots 3 --rounds 3 --block-warnings \
    --seed "${SEED:-4}" >"$work/server.log" 2>&1 &
server_pid=$!
client_pid=
# Stops what this script started, however it ends.
trap 'kill $client_pid $server_pid 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
sleep 0.5
QT_QPA_PLATFORM=xcb "$bin/client" --server "127.0.0.1:$port" >"$work/client.log" 2>&1 &
client_pid=$!

sleep 3
xdotool key Return
sleep 1
window=$(xdotool search --onlyvisible --name Chompo | head -1)
xdotool windowmove --sync "$window" 0 0
xdotool windowsize --sync "$window" 1160 720
eval "$(xdotool getwindowgeometry --shell "$window")"
shoot() { import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$1"; }
# A burst of frames from the end of the opening pause on, about 30 s.
sleep 4
for i in $(seq -w 0 79); do
    shoot "$work/frame-$i.png"
    sleep 0.2
done

# Each frame's cells, as the share of strongly coloured pixels in them: a
# flashing block is coloured in one frame, faint in the next, and for good
# a second later, when it has taken its colour.
# The maze is the black area below the food chain bar.
maze=$(convert "$work/frame-00.png" -crop +0+150 +repage -fuzz 5% -fill white -opaque black -fill black +opaque white \
    -format '%@' info:)
found=$(python3 - "$work" "$maze" <<'PYTHON'
import glob, re, subprocess, sys
work, maze = sys.argv[1], sys.argv[2]
w, h, x, y = map(int, re.match(r'(\d+)x(\d+)\+(-?\d+)\+(-?\d+)', maze).groups())
rect = '%dx%d+%d+%d' % (w, h, x, y + 150)
def coloured(path):
    out = subprocess.run(['convert', path, '-crop', rect, '+repage', '-colorspace', 'HSL', '-channel', 'G',
                          '-separate', '+channel', '-threshold', '55%', '-scale', '35x17!', '-depth', '8', 'txt:-'],
                         capture_output=True, text=True, check=True).stdout
    cells = {}
    for line in out.splitlines()[1:]:
        m = re.match(r'(\d+),(\d+):\s*\(\s*([\d.]+)', line)
        cells[(int(m.group(1)), int(m.group(2)))] = float(m.group(3))
    return cells
frames = sorted(glob.glob(work + '/frame-*.png'))
shares = [coloured(f) for f in frames]
for n in range(len(frames) - 8):
    for cell, share in sorted(shares[n].items()):
        if share > 60 and shares[n + 1][cell] < 20 and all(shares[m][cell] > 60 for m in range(n + 4, n + 8)):
            cx, cy = x + cell[0] * w // 35, y + 150 + cell[1] * h // 17
            print(frames[n], frames[n + 1], frames[n + 5], cx - 2 * w // 35, cy - h // 17, 5 * w // 35, 3 * h // 17)
            sys.exit(0)
sys.exit(1)
PYTHON
) || { echo "No block flashed in the frames taken." >&2; exit 1; }
read -r on off coloured cx cy cw ch <<<"$found"

# The window with the block flashing, and below it the block enlarged: in
# its colour, faint, and deadly a second later.
zoom() { convert "$1" -crop "${cw}x${ch}+${cx}+${cy}" +repage -scale 200% -bordercolor '#404040' -border 4 "$2"; }
zoom "$on" "$work/on.png"
zoom "$off" "$work/off.png"
zoom "$coloured" "$work/coloured.png"
convert "$work/on.png" "$work/off.png" "$work/coloured.png" -background '#efefef' -splice 12x0 +append "$work/strip.png"
convert "$on" "$work/strip.png" -background '#efefef' -gravity center -append docs/block-warning.png
echo "docs/block-warning.png: $(identify -format '%wx%h' docs/block-warning.png)"
