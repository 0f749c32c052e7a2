#!/bin/sh
# Runs the installer test in a Wine prefix made afresh for it; the prefix
# (some 700 MB) stays behind only when the test fails, for a look inside.
# Usage: run-installer-test.sh PREFIX PROGRAM.exe
set -eu
prefix=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$prefix"
mkdir -p "$prefix"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot --init >/dev/null 2>&1 || true
wineserver -w
status=0
"$here/../e2e/run-e2e.sh" "$@" || status=$?
[ "$status" -ne 0 ] || rm -rf "$prefix"
exit "$status"
