#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when folders of the source tree include each other in a cycle, and
# names the folders of the first cycle found. An include is resolved as the
# compiler does for our targets: beside the including file first, then from
# common/, the tree's root, server/ and client/. Generated headers (the
# protocol's) resolve nowhere and are skipped.
#   tools/check-include-cycles.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

folders=()
for folder in common server client tunora bench; do
    if [ -d "$folder" ]; then
        folders+=("$folder")
    fi
done

edges=$(
    find "${folders[@]}" -name '*.h' -o -name '*.cpp' | sort |
    while read -r file; do
        from=$(dirname "$file")
        sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file" |
        while read -r header; do
            for base in "$from" common . server client; do
                if [ -f "$base/$header" ]; then
                    to=$(dirname "$(realpath -m --relative-to=. "$base/$header")")
                    if [ "$to" != "$from" ]; then
                        echo "$from $to"
                    fi
                    break
                fi
            done
        done
    done | sort -u
)

if ! loop=$(printf '%s\n' "$edges" | tsort 2>&1 >/dev/null); then
    echo "Folders that include each other:"
    printf '%s\n' "$loop" | sed -n 's/^tsort: //p' | grep -v 'input contains a loop'
    exit 1
fi
echo "No include cycle between folders."
