#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian packages chompo (the game window) and chompo-server from
# the source package of this tree (debian/, dpkg-buildpackage with
# debhelper) in FOLDER (default build-deb/), and checks the source package
# and both packages with lintian --pedantic: an error, a warning or a
# pedantic note fails (notes of information are shown). Prints the paths of
# the two packages, one a line; the build's log is FOLDER/build.log.
#   tools/package.sh [FOLDER]
# The tracked files are built as they are now, as a clone would have them.
# SOURCE_DATE_EPOCH, when unset, is the time of debian/changelog's entry.
set -euo pipefail
cd "$(dirname "$0")/.."

folder=$(realpath -m "${1:-build-deb}")
version=$(dpkg-parsechangelog -S Version)
source_dir="$folder/chompo-$version"
rm -rf "$folder"
mkdir -p "$source_dir"
git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$source_dir"

if ! (cd "$source_dir" && dpkg-buildpackage -us -uc -j"$(nproc)") >"$folder/build.log" 2>&1; then
    tail -n 60 "$folder/build.log" >&2
    echo "The package build failed: $folder/build.log" >&2
    exit 1
fi
grep -E ' warning: ' "$folder/build.log" >&2 || true

changes=$(ls "$folder"/chompo_"$version"_*.changes)
lintian --pedantic --display-info --fail-on error,warning,pedantic --tag-display-limit 0 "$changes" >&2
ls "$folder"/chompo_"$version"_*.deb "$folder"/chompo-server_"$version"_*.deb
