#!/usr/bin/env python3
"""failed_cases.py JUNIT_XML: one line for each failed test of a ctest JUnit report.

"retry NAME" when the failure is the leak checker's own crash at exit, else
"fail NAME: CASES" with the GoogleTest cases that failed in it, read from the test's
output: those GoogleTest lists as failed, or the case that was running when the output
stops (a crash, or ctest's time-out), or "no GoogleTest case named" (a script test).
"""
import re
import sys
import xml.etree.ElementTree as ET

RUN = re.compile(r"^\[ RUN      \] (\S+)")
ENDED = re.compile(r"^\[ +(?:OK|FAILED|SKIPPED) +\] (\S+?)(?:,| \(|$)")


def failed_cases(output):
    """The failed GoogleTest cases of one test's output, in order, each once."""
    cases, running = [], None
    for line in output.splitlines():
        if m := RUN.match(line):
            running = m.group(1)
        elif m := ENDED.match(line):
            if m.group(1) == running:
                running = None
            if line.startswith("[  FAILED  ]") and m.group(1) not in cases:
                cases.append(m.group(1))
    if running:
        cases.append(running + " (output stops inside it: crashed or timed out)")
    return cases


def main():
    for case in ET.parse(sys.argv[1]).getroot().iter("testcase"):
        if case.get("status") != "fail":
            continue
        out = case.findtext("system-out") or ""
        name = case.get("name")
        if "LeakSanitizer has encountered a fatal error" in out:
            print("retry " + name)
            continue
        cases = failed_cases(out)
        print("fail " + name + ": " + (", ".join(cases) if cases else "no GoogleTest case named"))


if __name__ == "__main__":
    main()
