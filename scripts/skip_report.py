#!/usr/bin/python3
"""Counts and shows the tests the test command skipped: C++ tests from Meson's test log (whole
executables that exited as skipped, and GoogleTest cases that called GTEST_SKIP), Python tests from
pytest's JUnit report. With CI set in the environment, a skip whose reason matches none of the
patterns in scripts/allowed_skips.txt (skips that cannot apply on a bootstrapped machine) fails.
Expected failures (tests of a known fault that is not mended yet) ran; they are listed apart.

    skip_report.py <meson build dir> <pytest junit xml>
"""
import json
import os
import re
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

HERE = Path(__file__).resolve().parent


def cpp_skips(build):
    log = Path(build) / "meson-logs" / "testlog.json"
    if not log.exists():
        return []
    skips = []
    for line in log.read_text().splitlines():
        test = json.loads(line)
        if test["result"] == "SKIP":
            skips.append((test["name"], "the test executable reported a skip"))
            continue
        # GoogleTest prints "<file>:<line>: Skipped", the message, then "[  SKIPPED ] Case".
        for m in re.finditer(r": Skipped\n(.*?)\n\[  SKIPPED \] (\S+)", test.get("stdout") or "",
                             re.S):
            skips.append((f"{test['name']}: {m.group(2)}", m.group(1).strip() or "no reason"))
    return skips


def python_outcomes(junit, expected_failures):
    """The skipped cases, or with expected_failures the cases that ran and failed as expected (pytest
    reports both as skipped, the latter with the type pytest.xfail)."""
    path = Path(junit)
    if not path.exists():
        return []
    cases = []
    for case in ET.parse(path).iter("testcase"):
        skipped = case.find("skipped")
        if skipped is not None and (skipped.get("type") == "pytest.xfail") == expected_failures:
            cases.append((f"{case.get('classname')}::{case.get('name')}", skipped.get("message", "")))
    return cases


def main():
    build, junit = sys.argv[1], sys.argv[2]
    skips = [("C++", *s) for s in cpp_skips(build)] + [("Python", *s)
                                                      for s in python_outcomes(junit, False)]
    allowed = [re.compile(p) for p in (HERE / "allowed_skips.txt").read_text().splitlines()
               if p and not p.startswith("#")]
    print(f"skipped tests: {len(skips)}")
    refused = []
    for kind, name, reason in skips:
        print(f"  {kind} {name}: {reason}")
        if not any(p.search(reason) for p in allowed):
            refused.append(name)
    expected = python_outcomes(junit, True)
    if expected:
        print(f"expected failures (known faults): {len(expected)}")
        for name, reason in expected:
            print(f"  Python {name}: {reason}")
    if refused and os.environ.get("CI"):
        print(f"{len(refused)} skipped test(s) can run on a bootstrapped machine; in CI they must")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
