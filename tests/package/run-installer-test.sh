#!/bin/sh
# Runs the installer test in a Wine prefix made afresh for it.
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
exec "$here/../e2e/run-e2e.sh" "$@"
