#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Plays Chompo on this machine: installs the packages, builds the programs
# of a game, starts a local server with three bots on port 7321 and opens
# the client, whose connect dialog offers that server. Closing the client
# stops the server.
set -euo pipefail
cd "$(dirname "$0")/.."

PORT=7321
tools/install-deps.sh
# Only what a game needs: the client, its audio plug-in and the server.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target client tunora server

build/bin/server --port "$PORT" --maxplayers 4 --bots 3 &
server_pid=$!
# Stop the server we started, however the client ends.
trap 'kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true' EXIT
sleep 0.5
if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "The server did not start (is port $PORT taken?)." >&2
    exit 1
fi

build/bin/client --server "127.0.0.1:$PORT" "$@"
