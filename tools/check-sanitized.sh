#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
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
# VLC are checked for memory errors and undefined behaviour, but not for
# leaks.
# The compact updates suite verifies its recording in its own process, and
# the game's sounds load the plug-in and VLC there.
loads_vlc='_vlc(:|$)|^tst_tunorachatter(:|$)|^tst_servercompactupdates(:|$)'
# The two games played through screenshots of a real window race the bots
# on a wall clock, which the sanitized client cannot keep up with on a busy
# machine; the client code they drive runs sanitized in the offscreen
# client suites and the client's fuzz target.
wall_clock_races='^tst_clientplay(:|$)|^install_play$'
# The same holds for the game played over a lossy link, whose server and
# players are three sanitized processes racing its bots on a wall clock: on
# two busy cores they go silent for seconds and lose their seats. The server
# code it drives runs sanitized in the other server and fault suites.
wall_clock_races="$wall_clock_races|^tst_faultloss(:|$)"
cd build-asan
status=0
# As in the test command, only an entry labelled "timing" gets a second
# try, and is named FLAKY when it needs one.
../tools/run-suites.sh sanitized-run.txt -j"$(nproc)" -E "$loads_vlc|$wall_clock_races" || status=1
ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" \
    ../tools/run-suites.sh sanitized-vlc-run.txt -j"$(nproc)" -R "$loads_vlc" -E "$wall_clock_races" || status=1
echo "Sanitized run: built in $built s, suites ran in $((SECONDS - started - built)) s, $([ $status -eq 0 ] && echo passed || echo FAILED)"
exit $status
