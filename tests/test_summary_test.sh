#!/usr/bin/env bash
# scripts/test_summary.sh, the last line of ./test, on ctest outputs of its
# own: a test that skipped itself is counted as skipped, never as passed,
# and its name is listed.
set -u
summary=${1:?path of scripts/test_summary.sh}
work=$(mktemp -d "${TMPDIR:-/tmp}/kvn-summary-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
fail=0

# check NAME RC MORE WANT LISTED < ctest output
check() {
  local name=$1 rc=$2 more=$3 want=$4 listed=$5 got list
  cat >"$work/log"
  got=$("$summary" "$work/log" "$rc" "$more" "$work/list")
  list=$(tr '\n' ' ' <"$work/list")
  if [ "$got" != "$want" ]; then echo "$name: said \"$got\", not \"$want\""; fail=1; fi
  if [ "$list" != "$listed" ]; then echo "$name: listed \"$list\", not \"$listed\""; fail=1; fi
}

check "two skipped" 0 0 "7 passed, 0 failed, 2 skipped" "B.Two C.Three " <<'LOG'
100% tests passed, 0 tests failed out of 9

Total Test time (real) =   0.46 sec

The following tests did not run:
	 77 - C.Three (Skipped)
	289 - B.Two (Skipped)
LOG

check "one failed, one skipped, one disabled" 8 0 "7 passed, 1 failed, 2 skipped" "A.Off B.Two " <<'LOG'
90% tests passed, 1 tests failed out of 10

The following tests did not run:
	  3 - A.Off (Disabled)
	  4 - B.Two (Skipped)

The following tests FAILED:
	  5 - D.Four (Failed)
LOG

check "all passed" 0 0 "5 passed, 0 failed, 0 skipped" "" <<'LOG'
100% tests passed, 0 tests failed out of 5
LOG

check "a sanitizer report in a passing test" 1 1 "4 passed, 1 failed, 0 skipped" "" <<'LOG'
100% tests passed, 0 tests failed out of 5
LOG

check "no test ran" 8 0 "0 passed, 1 failed, 0 skipped" "" <<'LOG'
No tests were found!!!
LOG
exit $fail
