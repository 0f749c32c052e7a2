#!/bin/sh
# Runs every test: native (with and without sanitizers), Windows under Wine,
# and a short run of every fuzz target (KELVO_FUZZ_SECONDS each, default 60).
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
for preset in native sanitize windows; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
# Skipped tests are counted by the reason each gives: those of the external
# sample folder skip without it (our own fixtures in tests/data still run), and
# a few checks of our own fixtures skip by design (only the real samples
# settle them).
junit=$(mktemp)
trap 'rm -f "$junit"' EXIT
for preset in native sanitize; do
  echo "== test $preset"
  ctest --preset "$preset" --output-junit "$junit"
  scripts/skipped-tests.py "$preset" "$junit"
done
echo "== test windows (Wine, Xvfb)"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset windows
echo "== fuzz (a short run of every target)"
scripts/fuzz.sh "${KELVO_FUZZ_SECONDS:-60}"
