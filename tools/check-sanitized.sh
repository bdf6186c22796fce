#!/usr/bin/env bash
# Builds everything with address, undefined-behaviour and leak sanitizers
# into build-asan/ and runs the whole test suite there. Any finding fails
# its suite; tools/lsan.supp lists the leaks of other people's code that are
# let through. The last line gives the duration of the build and the run.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/sanitizer-env.sh

started=$SECONDS
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCHOMPO_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$(nproc)" >/dev/null
built=$((SECONDS - started))

# VLC unloads its modules before the leak check at exit, so what they keep
# can be neither attributed to them nor suppressed: the suites that load
# VLC (its own, and those that play with the real client, whose default
# back end it is) are checked for memory errors and undefined behaviour,
# but not for leaks.
loads_vlc='_vlc(:|$)|^tst_clientplay(:|$)|^install_play$|^tst_tunorachatter(:|$)'
cd build-asan
status=0
ctest --output-on-failure -j"$(nproc)" -E "$loads_vlc" || status=1
ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" ctest --output-on-failure -j"$(nproc)" -R "$loads_vlc" || status=1
echo "Sanitized run: built in $built s, suites ran in $((SECONDS - started - built)) s, $([ $status -eq 0 ] && echo passed || echo FAILED)"
exit $status
