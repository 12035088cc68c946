#!/usr/bin/env bash
# ctest_retry.sh BUILD_DIR JOBS: runs every test once. A test whose failure is the leak
# checker's own crash at exit (on a loaded two-core machine it can crash while it stops
# threads, which says nothing about the code under test) is run once more, and passes if
# the second run passes. Any other failure fails the run without a retry. The summary
# names every test that needed a second run, so a test that keeps needing one shows.
set -uo pipefail
build=$1 jobs=$2
first="$(realpath "$build")/Testing/first_run.xml"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --test-output-truncation middle --output-junit "$first"
status=$?
[ "$status" -eq 0 ] && exit 0
[ -f "$first" ] || exit "$status"

# One name per line: "retry NAME" for the leak checker's crash, "fail NAME" otherwise.
verdicts=$(python3 - "$first" <<'PY'
import sys, xml.etree.ElementTree as ET
for case in ET.parse(sys.argv[1]).getroot().iter("testcase"):
    if case.get("status") != "fail":
        continue
    out = case.findtext("system-out") or ""
    crashed = "LeakSanitizer has encountered a fatal error" in out
    print(("retry " if crashed else "fail ") + case.get("name"))
PY
) || exit "$status"
failed=$(sed -n 's/^fail //p' <<<"$verdicts")
retried=$(sed -n 's/^retry //p' <<<"$verdicts")

again_failed=""
if [ -n "$retried" ]; then
  pattern="^($(sed 's/[][\\.^$*+?(){}|]/\\&/g' <<<"$retried" | paste -sd'|'))\$"
  echo "Running once more after the leak checker crashed at exit:"
  ctest --test-dir "$build" --output-on-failure -j "$jobs" -R "$pattern" || again_failed=1
fi

echo "Tests that needed a second run (leak checker crashed at exit):"
if [ -n "$retried" ]; then sed 's/^/  /' <<<"$retried"; else echo "  none"; fi
if [ -n "$failed" ]; then
  echo "Tests that failed (not retried):"
  sed 's/^/  /' <<<"$failed"
fi
[ -z "$failed" ] && [ -z "$again_failed" ]
