#!/usr/bin/env bash
# Builds the Debian package with CPack into build-deb/ and checks it with
# lintian: tools/package.sh prints the path of chompo_VERSION_ARCH.deb.
# The package follows Debian's game layout: the programs in /usr/games, the
# client's private folder /usr/lib/chompo, the service in /lib/systemd/system.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-deb
# Debian's optimisation and hardening flags, as a package build uses them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags() { dpkg-buildflags --get "$1"; }
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF \
    -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" -DCMAKE_SHARED_LINKER_FLAGS="$(flags LDFLAGS)" \
    -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
    -DCHOMPO_SYSTEMD_UNITDIR=/lib/systemd/system >/dev/null
cmake --build "$build" -j"$(nproc)" | { grep -E 'warning|error' || true; }
rm -f "$build"/chompo_*.deb
(cd "$build" && cpack -G DEB >/dev/null)

deb=$(ls "$build"/chompo_*.deb)
# Errors fail the build; warnings are shown.
lintian --fail-on error --tag-display-limit 0 "$deb" >&2
echo "$deb"
