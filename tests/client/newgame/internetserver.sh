#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Stands in for a server opened to the internet: it says it waits for
# players and, with --upnp among its arguments, prints the outcome line it
# is given in CHOMPO_OUTCOME_LINE in two pieces, then waits to be stopped.
upnp=no
for argument in "$@"; do
    [ "$argument" = "--upnp" ] && upnp=yes
done
printf '[Server] Listening on: 0.0.0.0:1\n[Server] Waiting for clients\n'
if [ "$upnp" = yes ]; then
    line="$CHOMPO_OUTCOME_LINE"
    printf '[Internet] Asking the home router to forward the game port\n%s' "$(printf '%s' "$line" | cut -c1-20)"
    sleep 0.3
    printf '%s\n' "$(printf '%s' "$line" | cut -c21-)"
fi
exec sleep 30
