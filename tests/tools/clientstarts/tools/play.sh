#!/bin/sh
# The player's game lists the games of the player's networks.
build/bin/client --server "127.0.0.1:7321"
