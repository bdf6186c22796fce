#!/usr/bin/env bash
# Starts of the client, in a network of their own or not.
HOME=$(mktemp -d) QT_QPA_PLATFORM=offscreen timeout 5 /usr/games/chompo >"$log" 2>&1 || status=$?
tests/client/in-private-network.sh timeout 5 /usr/games/chompo
unshare -n sh -c 'ip link set lo up && build/bin/client'
unshare --net build/bin/client --server 127.0.0.1:7321
ip netns exec game build/bin/client
/usr/games/chompo --help
build/bin/client --version
ln -s "$bin/chompo" "$stage/programs/client"
if true; then
    build/bin/client \
        --server 127.0.0.1:7321 &
fi
