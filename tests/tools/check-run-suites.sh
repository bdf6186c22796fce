#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs tools/run-suites.sh on the small suite of retries/ for each case and
# checks its verdict, its FLAKY lines and its summary.
#   check-run-suites.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# CASE STATUS SUMMARY [FLAKY NAME...]
check() {
    local case=$1 want=$2 summary=$3
    shift 3
    local build=$work/$case status=0
    cmake -S "$source_dir/tests/tools/retries" -B "$build" -DCASE="$case" >/dev/null
    (cd "$build" && "$source_dir/tools/run-suites.sh" output.txt) >"$build/run.txt" 2>&1 || status=$?
    if [ "$want" = 0 ]; then
        [ "$status" -eq 0 ] || fail "$case: the run failed: $(cat "$build/run.txt")"
    else
        [ "$status" -ne 0 ] || fail "$case: the run passed: $(cat "$build/run.txt")"
    fi
    [ "$(tail -1 "$build/run.txt")" = "$summary" ] || fail "$case: summary $(tail -1 "$build/run.txt")"
    [ "$(grep '^FLAKY: ' "$build/run.txt" || true)" = "$(printf 'FLAKY: %s\n' "$@" | sed '/^FLAKY: $/d')" ] ||
        fail "$case: FLAKY lines $(grep '^FLAKY' "$build/run.txt")"
    echo "$case: ok"
}

check once 0 "Suites: 2 passed, 0 failed, 1 skipped, 1 flaky" "sound:atTheSink"
check plain 1 "Suites: 1 passed, 2 failed, 1 skipped, 0 flaky"
check twice 1 "Suites: 2 passed, 1 failed, 1 skipped, 1 flaky" "sound:atTheSink"
