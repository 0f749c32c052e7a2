#!/bin/sh
# Runs every test: native (with and without sanitizers) and Windows under Wine.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
for preset in native sanitize windows; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
for preset in native sanitize; do
  echo "== test $preset"
  ctest --preset "$preset"
done
echo "== test windows (Wine, Xvfb)"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset windows
