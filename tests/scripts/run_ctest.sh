#!/usr/bin/env bash
# scripts/run-ctest against a folder of stand-in tests: a skipped test is reported with its reason,
# and under CI=true a skipped test of the real window (label `window`) fails the run, while a skipped
# test of another label does not.
#   run_ctest.sh RUN_CTEST
set -euo pipefail
run_ctest=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# suite NAME LABEL: a CTest folder with one passing test and one that skips (exit 77) with a reason.
suite() {
  mkdir -p "$work/$1"
  cat >"$work/$1/CTestTestfile.cmake" <<CTEST
add_test(passes "/bin/true")
set_tests_properties(passes PROPERTIES LABELS unit)
add_test($2.skips "/bin/sh" "-c" "echo 'SKIPPED: no namespace of its own here'; exit 77")
set_tests_properties($2.skips PROPERTIES LABELS $2 SKIP_RETURN_CODE 77)
CTEST
}
suite window window
suite other unit

# run FOLDER CI: run-ctest's exit status; its output in $work/out.
run() {
  local status=0
  CI=$2 bash "$run_ctest" "$work/$1" >"$work/out" 2>&1 || status=$?
  echo "$status"
}

[ "$(run window true)" != 0 ] || fail "a skipped window test passed under CI=true: $(cat "$work/out")"
grep -q "CI=true: 1 tests of the real window were skipped" "$work/out" || fail "no reason given: $(cat "$work/out")"
[ "$(run window false)" = 0 ] || fail "a skipped window test failed outside CI: $(cat "$work/out")"
grep -q "== 1 tests skipped" "$work/out" || fail "the skipped test was not counted: $(cat "$work/out")"
grep -q "no namespace of its own here" "$work/out" || fail "the skip's reason was not printed: $(cat "$work/out")"
[ "$(run other true)" = 0 ] || fail "a skipped test that is no window test failed under CI=true: $(cat "$work/out")"
echo "run-ctest: a skipped window test fails under CI=true alone, and every skip is reported with its reason"
