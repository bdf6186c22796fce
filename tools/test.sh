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
# when it needs one (tools/run-suites.sh).
../tools/run-suites.sh last-test-run.txt -j"$(nproc)" 2>&1 | tee last-test-summary.txt || status=$?
echo "Slowest five:"
sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: (.+) \.+.* ([0-9.]+) sec$/\2 s  \1/p' last-test-run.txt \
    | sort -rn | sed -n 1,5p
# CTest runs as many entries at once as it is given jobs, whether they wait
# or work: their summed time over the jobs bounds the run's wall time too.
sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: .* ([0-9.]+) sec$/\1/p' last-test-run.txt \
    | awk -v jobs="$(nproc)" '{ sum += $1 } END { printf "Entries summed: %.0f s, over %d jobs at least %.0f s\n", sum, jobs, sum / jobs }'
echo "Fault figures:"
grep -h '^FIGURE ' last-test-run.txt.log | sed 's/^FIGURE /  /' || true
echo "Home hosting figures:"
sed -nE 's/^QINFO +: TestHomeHosting::[^ ]+ /  /p' last-test-run.txt.log || true
# The run's summary closes the output.
tail -1 last-test-summary.txt
exit "$status"
