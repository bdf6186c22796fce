#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that the packages are reproducible: builds them once more with
# tools/package.sh from a second clone of this commit, in another folder and
# with other file times, and compares every .deb with the one of the same
# name in FOLDER (built by tools/package.sh from this tree) byte for byte.
# Both builds take SOURCE_DATE_EPOCH from debian/changelog unless it is set.
# Names the files that differ inside a package that does.
#   tools/check-reproducible.sh [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
folder=$(realpath "${1:-build-deb}")

if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    echo "The tree has changes that are not committed: the second clone would not have them." >&2
    exit 1
fi
ls "$folder"/*.deb >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git clone -q --no-hardlinks . "$work/second clone"
# Every file of the second clone a day older than in the first.
find "$work/second clone" -path "$work/second clone/.git" -prune -o -exec touch -h -d '1 day ago' {} +
"$work/second clone/tools/package.sh" "$work/packages" >/dev/null

differ=0
for deb in "$folder"/*.deb; do
    name=$(basename "$deb")
    other="$work/packages/$name"
    if [ ! -f "$other" ]; then
        echo "$name: not built by the second clone"
        differ=$((differ + 1))
    elif cmp -s "$deb" "$other"; then
        echo "$name: identical ($(stat -c %s "$deb") bytes, sha256 $(sha256sum "$deb" | cut -c1-16))"
    else
        echo "$name: DIFFERS"
        for build in first second; do
            mkdir -p "$work/$build"
            dpkg-deb -R "$([ $build = first ] && echo "$deb" || echo "$other")" "$work/$build/$name"
        done
        diff -rq "$work/first/$name" "$work/second/$name" | sed 's/^/  /' || true
        differ=$((differ + 1))
    fi
done
if [ "$differ" -ne 0 ]; then
    echo "Reproducibility: $differ packages differ between the two builds"
    exit 1
fi
echo "Reproducibility: the packages of two clones are byte for byte the same"
