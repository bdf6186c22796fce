#!/usr/bin/env bash
# Builds the Debian package with CPack into build-deb/ and checks it with
# lintian: tools/package.sh prints the path of chompo_VERSION_ARCH.deb.
# The package follows Debian's game layout: the programs in /usr/games, the
# client's private folder /usr/lib/chompo, the service in /lib/systemd/system.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-deb
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
    -DCHOMPO_SYSTEMD_UNITDIR=/lib/systemd/system >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
rm -f "$build"/chompo_*.deb
(cd "$build" && cpack -G DEB >/dev/null)

deb=$(ls "$build"/chompo_*.deb)
# Errors fail the build; warnings are shown.
lintian --fail-on error --tag-display-limit 0 "$deb" >&2
echo "$deb"
