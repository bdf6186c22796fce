#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the test suites of the build folder it is started in: ctest with the
# options given, its output also kept in OUTPUT (and ctest's detailed log
# in OUTPUT.log). A failing entry labelled "timing" (sound at the sink, tick
# pace, real-time games) gets one more try, and a line "FLAKY: NAME" when
# that try passes; any other failure, or a second one, fails the run. The
# last line sums the run up, the flaky entries counted apart.
#   tools/run-suites.sh OUTPUT [CTEST OPTION...]
set -uo pipefail
output=$1
shift

ctest --output-on-failure "$@" | tee "$output"
first=${PIPESTATUS[0]}
cp Testing/Temporary/LastTest.log "$output.log" 2>/dev/null || : >"$output.log"

# One entry per line: N/TOTAL Test #INDEX: NAME ... VERDICT  SECONDS sec
count() { grep -cE "^ *[0-9]+/[0-9]+ +Test +#[0-9]+: .*$1" "$output"; }
total=$(count '')
passed=$(count ' Passed +[0-9.]+ sec$')
skipped=$(count '\*\*\*Skipped +[0-9.]+ sec$')

failed=()
if [ "$first" -ne 0 ] && [ -f Testing/Temporary/LastTestsFailed.log ]; then
    mapfile -t failed < <(cut -d: -f2- Testing/Temporary/LastTestsFailed.log)
fi
mapfile -t timing < <(ctest -N -L '^timing$' | sed -nE 's/^ *Test +#[0-9]+: (.*)$/\1/p')

retried=()
for name in "${failed[@]}"; do
    for labelled in "${timing[@]}"; do
        [ "$name" = "$labelled" ] && retried+=("$name") && break
    done
done

flaky=0
status=$first
if [ ${#failed[@]} -gt 0 ] && [ ${#retried[@]} -eq ${#failed[@]} ]; then
    echo "A second try of the failed timing entries: ${retried[*]}"
    pattern=$(printf '%s\n' "${retried[@]}" | sed 's/[][\.^$*+?(){}|/]/\\&/g' | paste -sd'|')
    ctest --output-on-failure -R "^($pattern)\$" | tee "$output.retry"
    retry=${PIPESTATUS[0]}
    cat Testing/Temporary/LastTest.log >>"$output.log" 2>/dev/null
    again=()
    if [ "$retry" -ne 0 ] && [ -f Testing/Temporary/LastTestsFailed.log ]; then
        mapfile -t again < <(cut -d: -f2- Testing/Temporary/LastTestsFailed.log)
    fi
    for name in "${retried[@]}"; do
        if ! printf '%s\n' "${again[@]}" | grep -qxF -- "$name" &&
            grep -qE "Test +#[0-9]+: $(sed 's/[][\.^$*+?(){}|/]/\\&/g' <<<"$name") .* Passed" "$output.retry"; then
            echo "FLAKY: $name"
            flaky=$((flaky + 1))
        fi
    done
    [ "$flaky" -eq ${#retried[@]} ] && status=0
elif [ ${#retried[@]} -gt 0 ]; then
    echo "No second try: entries without the timing label failed."
fi

passed=$((passed + flaky))
echo "Suites: $passed passed, $((total - passed - skipped)) failed, $skipped skipped, $flaky flaky"
exit "$status"
