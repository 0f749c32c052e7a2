#!/usr/bin/env python3
"""Counts the skipped tests of a ctest JUnit log by the reason each gave.

usage: skipped-tests.py LABEL JUNIT.xml

GoogleTest prints a skip as "<file>:<line>: Skipped" followed by the reason
given to GTEST_SKIP(); a test skipped without one is counted as "(no reason
given)", so that a skip nobody explains still shows.
"""
import collections
import sys
import xml.etree.ElementTree as ET


def reason(output):
    marker = ": Skipped\n"
    at = output.find(marker)
    if at < 0:
        return "(no reason given)"
    text = output[at + len(marker):].split("\n", 1)[0].strip()
    return text if text and not text.startswith("[") else "(no reason given)"


def main():
    label, log = sys.argv[1], sys.argv[2]
    counts = collections.Counter()
    for case in ET.parse(log).iter("testcase"):
        if case.find("skipped") is not None:
            out = case.find("system-out")
            counts[reason(out.text if out is not None and out.text else "")] += 1
    print(f"{label}: {sum(counts.values())} tests skipped")
    for text, n in counts.most_common():
        print(f"  {n:4d}  {text}")


if __name__ == "__main__":
    main()
