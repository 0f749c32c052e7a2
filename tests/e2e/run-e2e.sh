#!/bin/sh
# Runs one end-to-end test program under Wine on an X server of its own, so
# no other test's windows take the focus, with x-input.sh moving the X
# pointer for it; shuts the prefix's Wine down before that server goes.
# Usage: run-e2e.sh PROGRAM.exe [ARGS...]   (WINEPREFIX from the caller)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
export WINEDEBUG=-all
KELVO_E2E_INPUT=$(mktemp -d)
export KELVO_E2E_INPUT
trap 'rm -rf "$KELVO_E2E_INPUT"' EXIT
xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
  "$1" "$KELVO_E2E_INPUT" & helper=$!
  shift
  wine "$@"; status=$?
  wineserver -k 2>/dev/null
  kill $helper
  exit $status' run-e2e "$here/x-input.sh" "$@"
