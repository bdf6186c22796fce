#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command in a network namespace of its own whose one network is a
# veth pair (10.9.0.1/24), so that its broadcasts reach nothing outside.
# Exits 77 (skipped) where no namespace can be made.
unshare -n true 2>/dev/null || { echo "no network namespace here: skipped"; exit 77; }
exec unshare -n sh -c '
    ip link set lo up &&
    ip link add v0 type veth peer name v1 &&
    ip addr add 10.9.0.1/24 brd + dev v0 &&
    ip link set v0 up && ip link set v1 up || exit 77
    CHOMPO_PRIVATE_NETWORK=1 exec "$@"' sh "$@"
