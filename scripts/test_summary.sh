#!/usr/bin/env bash
# The last line of ./test, made from what ctest printed:
#   test_summary.sh LOG RC MORE_FAILED SKIPPED_LIST
# prints "N passed, N failed, N skipped". LOG is ctest's output and RC its
# exit status; MORE_FAILED is 1 when something besides ctest failed the run
# (a sanitizer report in a passing test's output), so that at least one
# failure is counted. A test that did not run (it skipped itself, or is
# disabled) is counted as skipped, not passed; SKIPPED_LIST gets their names,
# one a line.
set -uo pipefail
log=${1:?ctest output} rc=${2:?ctest exit status} more=${3:?0 or 1} list=${4:?file for the skipped tests}
total=$(sed -n 's/.*tests failed out of \([0-9][0-9]*\).*/\1/p' "$log" | tail -n 1)
failed=$(sed -n 's/.* \([0-9][0-9]*\) tests failed out of.*/\1/p' "$log" | tail -n 1)
total=${total:-0}
failed=${failed:-0}
# No count at all but a failure: the run itself failed.
if [ "$total" -eq 0 ] && [ "$rc" -ne 0 ]; then failed=1; fi
if [ "$more" -ne 0 ] && [ "$failed" -eq 0 ]; then failed=1; fi
# ctest lists the tests that did not run, each as "  77 - Name (Skipped)".
sed -n 's/^[[:space:]]*[0-9][0-9]* - \(.*\) (\(Skipped\|Disabled\))$/\1/p' "$log" | sort -u >"$list"
skipped=$(wc -l <"$list")
passed=$((total - failed - skipped))
if [ "$passed" -lt 0 ]; then passed=0; fi
echo "${passed} passed, ${failed} failed, ${skipped} skipped"
