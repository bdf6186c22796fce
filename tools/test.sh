#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what the tests need, builds, and runs every test suite; then
# names the five slowest test entries and the entries' summed time, which
# both bound the run's wall time, and repeats what the fault suites measured.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh --test
tools/build.sh
cd build
status=0
# Only an entry labelled "timing" gets a second try, and is named FLAKY
# when it needs one (tools/run-suites.sh). Most entries wait on real time:
# three jobs a core, an entry that computes weighs three of them
# (PROCESSORS, tests/CMakeLists.txt).
jobs=$((3 * $(nproc)))
../tools/run-suites.sh last-test-run.txt -j"$jobs" 2>&1 | tee last-test-summary.txt || status=$?
echo "Slowest five:"
sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: (.+) \.+.* ([0-9.]+) sec$/\2 s  \1/p' last-test-run.txt \
    | sort -rn | sed -n 1,5p
# CTest runs entries side by side up to their weights' sum, whether they
# wait or work: their times, each by its weight, summed over the jobs bound
# the run's wall time too.
ctest --show-only=json-v1 | python3 -c '
import json, sys
for test in json.load(sys.stdin)["tests"]:
    weights = [p["value"] for p in test.get("properties", []) if p["name"] == "PROCESSORS"]
    print("%s\t%d" % (test["name"], weights[0] if weights else 1))' >entry-weights.txt
sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: (.+) \.+.* ([0-9.]+) sec$/\1\t\2/p' last-test-run.txt \
    | awk -F'\t' -v jobs="$jobs" 'NR == FNR { weight[$1] = $2; next }
        { sum += $2; weighed += $2 * ($1 in weight ? weight[$1] : 1) }
        END { printf "Entries summed: %.0f s, by weight over %d jobs at least %.0f s\n", sum, jobs, weighed / jobs }' \
        entry-weights.txt -
echo "Fault figures:"
grep -h '^FIGURE ' last-test-run.txt.log | sed 's/^FIGURE /  /' || true
# The run's summary closes the output.
tail -1 last-test-summary.txt
exit "$status"
