#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang (libFuzzer, address and undefined-
# behaviour sanitizers) into build-fuzz/ (or $CHOMPO_FUZZ_BUILD) and runs them.
#   tools/fuzz.sh --ci                  every target for 60 s, side by side
#   tools/fuzz.sh TARGET [SECONDS [LIBFUZZER OPTION...]]
#                                       one target, 600 s unless told
# Targets: fuzz_server fuzz_client fuzz_mapcodec fuzz_options fuzz_verifier
# fuzz_recordedgame fuzz_seats fuzz_discovery fuzz_discoveryresponder. New inputs
# collect in build-fuzz/corpus/TARGET, findings in build-fuzz/artifacts/.
# The last lines give the executions and the duration of each run.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/sanitizer-env.sh
build="${CHOMPO_FUZZ_BUILD:-build-fuzz}"

targets=(fuzz_server fuzz_client fuzz_mapcodec fuzz_options)
targets+=(fuzz_verifier fuzz_recordedgame)
targets+=(fuzz_seats)
targets+=(fuzz_discovery fuzz_discoveryresponder)
if [ "${1:-}" = "--ci" ]; then
    run_targets=("${targets[@]}")
    seconds=60
    extra=()
elif [ $# -ge 1 ]; then
    run_targets=("$1")
    seconds="${2:-600}"
    extra=("${@:3}")
else
    sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
    exit 1
fi

# The longest input worth trying: a server script of a hundred actions or
# more, a client script with a few whole updates and many built ones.
max_len() {
    case "$1" in
        fuzz_server) echo 256 ;;
        fuzz_seats) echo 256 ;;
        fuzz_client) echo 2048 ;;
        fuzz_options) echo 512 ;;
        # A recording of a round's opening pause and a few ticks of play.
        fuzz_verifier | fuzz_recordedgame) echo 16384 ;;
        fuzz_discovery) echo 600 ;;
        fuzz_discoveryresponder) echo 256 ;;
        *) echo 4096 ;;
    esac
}

started=$SECONDS
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCHOMPO_FUZZ=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${run_targets[@]}" >/dev/null
echo "Fuzz targets built in $((SECONDS - started)) s"

mkdir -p "$build"/artifacts "$build"/logs
run_target() {
    local target="$1" inputs=(tests/fuzz/corpus/"$1")
    [ -d tests/fuzz/crashes/"$target" ] && inputs+=(tests/fuzz/crashes/"$target")
    mkdir -p "$build"/corpus/"$target"
    QT_QPA_PLATFORM=offscreen "$build"/bin/fuzz/"$target" \
        -max_total_time="$seconds" -max_len="$(max_len "$target")" -print_final_stats=1 \
        -artifact_prefix="$build"/artifacts/"$target"- "${extra[@]}" \
        "$build"/corpus/"$target" "${inputs[@]}" >"$build"/logs/"$target".log 2>&1
}

# The executions of a finished run: libFuzzer's final count, or in fork
# mode the last progress line's.
executions() {
    local log="$build"/logs/"$1".log count
    count=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    [ -n "$count" ] || count=$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#')
    echo "${count:-0}"
}

fuzz_started=$SECONDS
pids=()
for target in "${run_targets[@]}"; do
    run_target "$target" &
    pids+=($!)
done
failed=0
total=0
for i in "${!run_targets[@]}"; do
    target="${run_targets[$i]}"
    if wait "${pids[$i]}"; then
        verdict="no finding"
    else
        verdict="FAILED ($build/logs/$target.log)"
        failed=$((failed + 1))
        tail -n 40 "$build"/logs/"$target".log
    fi
    count=$(executions "$target")
    total=$((total + count))
    echo "$target: $count executions in $seconds s ($((count / seconds))/s), $verdict"
done
echo "Fuzzing: ${#run_targets[@]} targets, $total executions, $((SECONDS - fuzz_started)) s, $failed failed"
[ "$failed" -eq 0 ]
