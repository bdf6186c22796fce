#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a staging folder, moves the installed tree to
# another prefix (the install must be relocatable), and checks it: the
# layout, the installed server's --help, the client's program folder seen
# from the installed programs, and the validators of the desktop entry, the
# AppStream data, the manual pages and the service unit. Leaves links to the
# moved programs under the names the game test expects in STAGE/programs.
#
# Usage: check-install.sh BUILD_DIR STAGE_DIR PREFIX BINDIR PRIVATEDIR DATADIR MANDIR UNIT_FILE PROBE
# (the folders and the unit as absolute paths of the configured install)
set -euo pipefail
build=$1 stage=$2 prefix=$3 probe=$9

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$stage"
DESTDIR="$stage" cmake --install "$build" >/dev/null
moved="$stage/moved"
mv "$stage$prefix" "$moved"
# Where an installed path is now: moved with the prefix, or staged outside it.
now() { case "$1" in "$prefix"/*) echo "$moved${1#"$prefix"}" ;; *) echo "$stage$1" ;; esac; }

bin=$(now "$4") private=$(now "$5") data=$(now "$6") man=$(now "$7") unit=$(now "$8")
for program in chompo chompo-server; do
    [ -x "$bin/$program" ] || fail "$bin/$program is not installed"
done
ls "$private"/libtunora.so.0 >/dev/null || fail "no audio plug-in in $private"
[ "$(readlink -f "$private/server")" = "$(readlink -f "$bin/chompo-server")" ] ||
    fail "$private/server does not lead to the installed server"

# The help request ends with status 1 by design.
status=0
help=$("$bin/chompo-server" --help) || status=$?
[ "$status" -eq 1 ] || fail "chompo-server --help ended with status $status"
grep -q '^Usage: chompo-server \[OPTION\]' <<<"$help" || fail "unexpected help text: $help"
echo "installed chompo-server --help: ok"

# A copy of the program-folder suite beside the installed client sees what
# the client sees.
cp "$probe" "$bin/"
CHOMPO_INSTALLED_PROGRAM_FOLDER="$private" QT_QPA_PLATFORM=offscreen \
    PHONON_BACKEND=phonon_gstreamer PHONON_GST_AUDIOSINK=fake \
    "$bin/$(basename "$probe")" installedLayout || fail "the installed client's program folder"
rm "$bin/$(basename "$probe")"

desktop-file-validate "$data/applications/chompo.desktop"
appstreamcli validate --no-net "$data/metainfo/org.kestrova.chompo.metainfo.xml"
# The type of recordings: the shared database built from the installed
# package alone knows the name and the content of a recording.
mime="$(mktemp -d)"
cp -r "$data/mime" "$mime/"
update-mime-database "$mime/mime"
grep -q '^application/x-chompo-recording:\*\.chompo$' "$mime/mime/globs" || fail "no glob for recordings"
grep -qa 'CHOMPREC' "$mime/mime/magic" || fail "no magic for recordings"
grep -q 'application/x-chompo-recording' "$data/applications/chompo.desktop" || fail "the desktop entry opens no recordings"
rm -r "$mime"
for size in 16x16 22x22 24x24 32x32 48x48 64x64 128x128 256x256; do
    [ -f "$data/icons/hicolor/$size/apps/chompo.png" ] || fail "no $size icon"
done
[ -f "$data/icons/hicolor/scalable/apps/chompo.svg" ] || fail "no scalable icon"

for page in chompo chompo-server; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man/man6/$page.6.gz" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man $page: $warnings"
done
echo "manual pages: ok"

# The unit as installed, with its program where the staging put it; the
# manual page is checked above.
units="$stage/units"
mkdir -p "$units"
sed "s|^ExecStart=$4/chompo-server|ExecStart=$bin/chompo-server|" "$unit" >"$units/chompo-server@7321.service"
systemd-analyze verify --man=no "$units/chompo-server@7321.service"
echo "systemd-analyze verify: ok"

mkdir -p "$stage/programs"
ln -s "$bin/chompo-server" "$stage/programs/server"
ln -s "$bin/chompo" "$stage/programs/client"
