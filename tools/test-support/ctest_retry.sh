#!/usr/bin/env bash
# ctest_retry.sh BUILD_DIR JOBS: runs every test once. A test whose failure is the leak
# checker's own crash at exit (on a loaded two-core machine it can crash while it stops
# threads, which says nothing about the code under test) is run once more, and passes if
# the second run passes. Any other failure fails the run without a retry. The summary
# names every test that needed a second run, so a test that keeps needing one shows, and
# for each failed test the GoogleTest cases that failed in it (a shard such as e2e_2 holds
# dozens), or the case it was in when it crashed or ran out of time.
set -uo pipefail
build=$1 jobs=$2
here=$(dirname "$0")
first="$(realpath "$build")/Testing/first_run.xml"
again="$(realpath "$build")/Testing/second_run.xml"
rm -f "$first" "$again"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --test-output-truncation middle --output-junit "$first"
status=$?
[ "$status" -eq 0 ] && exit 0
[ -f "$first" ] || exit "$status"

# One test a line: "retry NAME" for the leak checker's crash, "fail NAME: CASES" otherwise.
verdicts=$(python3 "$here/failed_cases.py" "$first") || exit "$status"
failed=$(sed -n 's/^fail //p' <<<"$verdicts")
retried=$(sed -n 's/^retry //p' <<<"$verdicts")

again_failed=""
if [ -n "$retried" ]; then
  pattern="^($(sed 's/[][\\.^$*+?(){}|]/\\&/g' <<<"$retried" | paste -sd'|'))\$"
  echo "Running once more after the leak checker crashed at exit:"
  if ! ctest --test-dir "$build" --output-on-failure -j "$jobs" --test-output-truncation middle \
      --output-junit "$again" -R "$pattern"; then
    again_failed=$(python3 "$here/failed_cases.py" "$again" 2>/dev/null | sed 's/^[a-z]* //')
    [ -n "$again_failed" ] || again_failed="(no JUnit report of the second run)"
  fi
fi

echo "Tests that needed a second run (leak checker crashed at exit):"
if [ -n "$retried" ]; then sed 's/^/  /' <<<"$retried"; else echo "  none"; fi
if [ -n "$again_failed" ]; then
  echo "Tests that failed again on their second run:"
  sed 's/^/  /' <<<"$again_failed"
fi
if [ -n "$failed" ]; then
  echo "Tests that failed (not retried):"
  sed 's/^/  /' <<<"$failed"
fi
[ -z "$failed" ] && [ -z "$again_failed" ]
