#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What the server package pulls in on a bare system: apt-get's simulation of
# installing it on a system that holds only the packages of priority
# required (and the essential ones), as debootstrap's minbase has them, with
# and without the recommended packages. Prints the number of packages and
# their installed size; fails when Phonon, VLC or GStreamer is among them.
# More packages given are installed along with it.
#   tools/check-server-pulls.sh chompo-server_VERSION_ARCH.deb [DEB...]
set -euo pipefail
debs=()
for deb in "$@"; do
    debs+=("$(realpath "$deb")")
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/status"

mapfile -t base < <(apt-cache dumpavail |
    awk -v RS= '/\nPriority: required\n|\nEssential: yes\n/ { sub(/^Package: /, ""); sub(/\n.*/, ""); print }' |
    sort -u)
[ ${#base[@]} -gt 0 ] || { echo "apt knows no packages: run apt-get update" >&2; exit 1; }
# The packages a simulated install from nothing brings, one a line.
installed() {
    apt-get -s -q -o Dir::State::status="$work/status" -o APT::Install-Recommends="$1" install "${@:2}" \
        >"$work/simulation" || { cat "$work/simulation" >&2; exit 1; }
    sed -n 's/^Inst \([^ ]*\) .*/\1/p' "$work/simulation" | sort
}
installed false "${base[@]}" >"$work/bare"

status=0
for recommends in false true; do
    installed "$recommends" "${base[@]}" "${debs[@]}" >"$work/with"
    comm -13 "$work/bare" "$work/with" | grep -vxE 'chompo|chompo-server' >"$work/pulled" || true
    count=$(wc -l <"$work/pulled")
    kib=0
    if [ "$count" -gt 0 ]; then
        kib=$(xargs apt-cache show --no-all-versions <"$work/pulled" |
            awk '/^Installed-Size:/ { sum += $2 } END { print sum }')
    fi
    with=$([ "$recommends" = true ] && echo "with" || echo "without")
    echo "$(basename -a "${debs[@]}" | sed 's/_.*//' | paste -sd+) on a bare system, $with recommended packages:" \
        "$count packages, $((kib / 1024)) MiB"
    sound=$(grep -E '^(lib)?(phonon|vlc|gstreamer)|^libav(codec|format|filter|device)[0-9]' "$work/pulled" || true)
    if [ -n "$sound" ]; then
        echo "FAIL: the server pulls in sound packages:" $sound >&2
        status=1
    fi
done
exit $status
