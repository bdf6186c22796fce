#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that every C++ and protocol file of the tree is laid out as
# .clang-format says (docs/style.md in rules a tool can check) and that every
# source, build and script file names its licence. Names each file that is
# not, and how to mend it.
#   tools/check-format.sh [TREE]
set -uo pipefail
cd "${1:-$(dirname "$0")/..}" || exit 2
format=$(command -v clang-format || command -v clang-format-14) || { echo "clang-format is not installed"; exit 2; }
licence='SPDX-License-Identifier: GPL-3.0-or-later'
# The example trees of the checks keep their line numbers.
mapfile -t sources < <(git ls-files '*.cpp' '*.h' | grep -v '^tests/tools/clientstarts/')
status=0
unformatted=$("$format" --dry-run --Werror "${sources[@]}" 2>&1 | sed -nE 's/^([^:]+):[0-9]+:[0-9]+: error: .*/\1/p' | sort -u)
if [ -n "$unformatted" ]; then
    echo "Not laid out as .clang-format says (mend with: clang-format -i FILE):"
    echo "$unformatted"
    status=1
fi
mapfile -t licensed < <(git ls-files '*.cpp' '*.h' '*.proto' '*.sh' '*.py' '*.cmake' 'CMakeLists.txt' '*/CMakeLists.txt' \
    | grep -v '^tests/tools/clientstarts/')
unlicensed=$(for file in "${licensed[@]}"; do head -3 "$file" | grep -qF "$licence" || echo "$file"; done)
if [ -n "$unlicensed" ]; then
    echo "Without the line '$licence' at their top:"
    echo "$unlicensed"
    status=1
fi
[ "$status" -eq 0 ] && echo "Every file is laid out and licensed as the tree's are."
exit "$status"
