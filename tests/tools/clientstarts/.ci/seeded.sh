#!/bin/sh
# Discovery probes this machine only.
printf '[General]\ndiscoveryAddresses=127.0.0.1\n' >"$XDG_CONFIG_HOME/Kestrova/Chompo Client.conf"
build/bin/client
