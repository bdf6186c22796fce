#!/bin/sh
# Discovery pointed at a network, not at this machine.
printf '[General]\ndiscoveryAddresses=192.168.1.255\n' >"$XDG_CONFIG_HOME/Kestrova/Chompo Client.conf"
build/bin/client
