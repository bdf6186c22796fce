#!/usr/bin/env bash
# CI, after the test suites: builds the Debian package with tools/package.sh
# (lintian must report no error), installs it with apt-get, checks the
# installed game, and removes the package again.
set -euo pipefail
cd "$(dirname "$0")/.."

deb=$(tools/package.sh)
export DEBIAN_FRONTEND=noninteractive
trap 'apt-get purge -y -q chompo >/dev/null' EXIT
apt-get install -y -q "./$deb"

fail() { echo "FAIL: $*" >&2; exit 1; }

status=0
/usr/games/chompo-server --help >/dev/null || status=$?
[ "$status" -eq 1 ] || fail "chompo-server --help ended with status $status"

# The program-folder suite, run beside the installed client, finds the
# plug-in and the server where the client does.
probe=/usr/games/tst_programfolder
cp build/tests/dist/probe/bin/tst_programfolder "$probe"
CHOMPO_INSTALLED_PROGRAM_FOLDER=/usr/lib/chompo QT_QPA_PLATFORM=offscreen \
    PHONON_BACKEND=phonon_gstreamer PHONON_GST_AUDIOSINK=fake "$probe" installedLayout ||
    { rm -f "$probe"; fail "the installed client does not find its plug-in and server"; }
rm -f "$probe"

# The installed client itself loads its plug-in and keeps running until
# stopped (timeout's status 124). Its connect dialog's broadcasts stay in a
# network namespace of its own.
log=$(mktemp)
status=0
HOME=$(mktemp -d) QT_QPA_PLATFORM=offscreen PHONON_BACKEND=phonon_gstreamer PHONON_GST_AUDIOSINK=fake \
    tests/client/in-private-network.sh timeout 5 /usr/games/chompo >"$log" 2>&1 || status=$?
[ "$status" -eq 124 ] || fail "chompo ended with status $status: $(cat "$log")"
! grep -q "Unable to load audio plugin" "$log" || fail "chompo found no audio plug-in"
rm -f "$log"

desktop-file-validate /usr/share/applications/chompo.desktop
appstreamcli validate --no-net /usr/share/metainfo/org.kestrova.chompo.metainfo.xml
for page in chompo chompo-server; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings 6 "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man $page: $warnings"
done
systemd-analyze verify chompo-server@7321.service
echo "The package installs and checks out: $deb"
