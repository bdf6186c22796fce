#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# CI, after the test suites: builds the packages chompo and chompo-server
# from the source package with tools/package.sh (lintian --pedantic finds
# nothing), builds them again from a second clone and compares them byte for
# byte, checks what the server package pulls in on a bare system, installs
# the server package alone and checks it, then the game window's package,
# starts the installed client, and purges both again, leaving nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() { echo "FAIL: $*" >&2; exit 1; }

mapfile -t debs < <(tools/package.sh)
server_deb=$(printf '%s\n' "${debs[@]}" | grep '/chompo-server_')
client_deb=$(printf '%s\n' "${debs[@]}" | grep '/chompo_')
ls -l "$server_deb" "$client_deb"
tools/check-reproducible.sh build-deb
# No Phonon, VLC or GStreamer for the server, even where they are installed
# already, as on this machine.
tools/check-server-pulls.sh "$server_deb"

export DEBIAN_FRONTEND=noninteractive
trap 'apt-get purge -y -q chompo chompo-server >/dev/null 2>&1 || true' EXIT
apt-get install -y -q "$server_deb"
! dpkg-query -W -f='${Status}' chompo 2>/dev/null | grep -q "install ok installed" ||
    fail "installing chompo-server installed chompo too"

status=0
/usr/games/chompo-server --help >/dev/null || status=$?
[ "$status" -eq 1 ] || fail "chompo-server --help ended with status $status"
version=$(/usr/games/chompo-server --version) || fail "chompo-server --version failed"
[[ "$version" == "Chompo Server "* ]] || fail "chompo-server --version printed: $version"
unit=/usr/lib/systemd/system/chompo-server@.service
[ -f "$unit" ] || fail "no unit $unit"
systemd-analyze verify chompo-server@7321.service
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings 6 chompo-server 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man chompo-server: $warnings"

apt-get install -y -q "$client_deb"

# The program-folder suite, run beside the installed client, finds the
# plug-in and the server where the client does.
probe=/usr/games/tst_programfolder
cp build/tests/dist/probe/bin/tst_programfolder "$probe"
CHOMPO_INSTALLED_PROGRAM_FOLDER=/usr/lib/chompo QT_QPA_PLATFORM=offscreen \
    PHONON_BACKEND=phonon_gstreamer PHONON_GST_AUDIOSINK=fake "$probe" installedLayout ||
    { rm -f "$probe"; fail "the installed client does not find its plug-in and server"; }
rm -f "$probe"

# The installed client answers --version without a display.
version=$(env -u DISPLAY -u WAYLAND_DISPLAY /usr/games/chompo --version) || fail "chompo --version failed"
[[ "$version" == "Chompo Client "* ]] || fail "chompo --version printed: $version"

# The installed client itself, on a display of Xvfb, loads its plug-in and
# keeps running until stopped (timeout's status 124). Its connect dialog's
# broadcasts stay in a network namespace of its own.
log=$(mktemp)
status=0
HOME=$(mktemp -d) PHONON_BACKEND=phonon_gstreamer PHONON_GST_AUDIOSINK=fake \
    tests/client/in-private-network.sh xvfb-run -a -s "-nolisten tcp" \
    timeout 5 /usr/games/chompo >"$log" 2>&1 || status=$?
[ "$status" -eq 124 ] || fail "chompo ended with status $status: $(cat "$log")"
! grep -q "Unable to load audio plugin" "$log" || fail "chompo found no audio plug-in"
rm -f "$log"

desktop-file-validate /usr/share/applications/chompo.desktop
appstreamcli validate --no-net /usr/share/metainfo/org.kestrova.chompo.metainfo.xml
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings 6 chompo 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man chompo: $warnings"

# Purged, the packages leave none of their files, folders or settings.
files=$(dpkg-query -L chompo chompo-server)
apt-get purge -y -q chompo chompo-server
for package in chompo chompo-server; do
    state=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
    [ -z "$state" ] || [ "$state" = "not-installed" ] || fail "$package is still $state"
done
left=$(grep -vx '/\.' <<<"$files" | while read -r path; do
    if [ -L "$path" ] || [ -f "$path" ]; then
        echo "$path"
    elif [ -d "$path" ] && ! dpkg-query -S "$path" >/dev/null 2>&1; then
        echo "$path/"
    fi
done)
[ -z "$left" ] || fail "left after the purge: $left"
echo "The packages build alike twice, install, check out and purge without a trace: ${debs[*]}"
