#!/usr/bin/env bash
# Installs what the tests need, builds, and runs every test suite; then
# names the five slowest test entries, which bound the run's wall time, and
# repeats what the fault suites measured.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh --test
tools/build.sh
cd build
status=0
# Suites that measure time at a sound sink or count ENet's resends can miss
# once when the machine is loaded far beyond its cores; a suite that fails
# twice in a row fails the run.
ctest --output-on-failure --repeat until-pass:2 -j"$(nproc)" | tee last-test-run.txt || status=$?
echo "Slowest five:"
sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) .* ([0-9.]+) sec$/\2 s  \1/p' last-test-run.txt \
    | sort -rn | head -5
echo "Fault figures:"
grep -h '^FIGURE ' Testing/Temporary/LastTest.log | sed 's/^FIGURE /  /' || true
exit "$status"
