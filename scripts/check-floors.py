#!/usr/bin/env python3
"""Checks every #include "..." of the source tree against cmake/floors.txt.

usage: check-floors.py [SOURCE_DIR]

A file's floor is the longest floor in the table that its path starts with;
a file in a tests/ folder stands on that folder's floor and on tests/support.
An include names a floor the same way; it must be the file's own floor or one
below it. Includes that name no floor (a header beside the file, a generated
one, a library's) are not checked. Prints each include that reaches up and
exits 1 if there is one.
"""
import os
import re
import sys

SOURCES = (".cpp", ".h", ".rc", ".in")
SKIP = {".git", "build", "dist"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def read_floors(path):
    below = {}
    for line in open(path, encoding="utf-8"):
        line = line.split("#", 1)[0].strip()
        if line:
            name, _, rest = line.partition(":")
            below[name.strip()] = rest.split()
    return below


def closure(below, floors):
    seen, pending = set(), list(floors)
    while pending:
        floor = pending.pop()
        if floor not in seen:
            seen.add(floor)
            pending.extend(below[floor])
    return seen


def floor_of(below, path):
    best = None
    for floor in below:
        if (path == floor or path.startswith(floor + "/")) and (best is None or len(floor) > len(best)):
            best = floor
    return best


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    below = read_floors(os.path.join(root, "cmake", "floors.txt"))
    faults = 0
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIP and not d.startswith("build"))
        for name in sorted(files):
            if not name.endswith(SOURCES):
                continue
            path = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
            tests = re.match(r"^(.+?)/tests/", path)
            if tests and not path.startswith("tests/"):
                allowed = closure(below, [tests.group(1), "tests/support", "tests/support/win"])
            else:
                own = floor_of(below, path)
                if own is None:
                    continue
                allowed = closure(below, [own])
            text = open(os.path.join(root, path), encoding="utf-8", errors="replace").read()
            for included in INCLUDE.findall(text):
                target = floor_of(below, included)
                if target is not None and target not in allowed:
                    print(f"{path}: includes {included}, which is on floor {target}, above or beside this one")
                    faults += 1
    if faults:
        print(f"{faults} includes against the floors in cmake/floors.txt")
        return 1
    print("every include stands on its own floor or one below")
    return 0


if __name__ == "__main__":
    sys.exit(main())
