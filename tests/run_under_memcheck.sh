#!/usr/bin/env bash
# run_under_memcheck.sh FILTER PROGRAM VALGRIND [VALGRIND_OPTION...]: runs the GoogleTest
# program PROGRAM under VALGRIND on the tests that FILTER (a --gtest_filter of patterns joined
# by ':') selects. GoogleTest passes a run that selects nothing, so this fails when any one
# pattern selects no test (a suite renamed would otherwise drop out of the run unseen), and
# when fewer tests pass than were selected; otherwise it passes with valgrind's exit status.
set -uo pipefail
filter="$1"
program="$2"
shift 2

# The tests a filter selects, as GoogleTest lists them: one indented line each.
count_selected() {
    "$program" --gtest_list_tests --gtest_filter="$1" | grep -c '^  '
}

IFS=':' read -r -a patterns <<<"$filter"
for pattern in "${patterns[@]}"; do
    if [[ "$(count_selected "$pattern")" -eq 0 ]]; then
        echo "memcheck run: no test matches '$pattern' in $filter" >&2
        exit 1
    fi
done
selected="$(count_selected "$filter")"

log="$(mktemp)"
trap 'rm -f "$log"' EXIT
"$@" "$program" --gtest_filter="$filter" 2>&1 | tee "$log"
status="${PIPESTATUS[0]}"
if [[ "$status" -ne 0 ]]; then
    exit "$status"
fi
passed="$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\.$/\1/p' "$log" | tail -n 1)"
if [[ "${passed:-0}" -ne "$selected" ]]; then
    echo "memcheck run: ${passed:-0} tests passed of the $selected that $filter selects" >&2
    exit 1
fi
