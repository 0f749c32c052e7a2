#!/bin/sh
# Runs a Windows program under Wine for ctest and the scripts.
# WINEPREFIX comes from the caller (ctest sets the build tree's private prefix).
: "${WINEDEBUG:=-all}"
export WINEDEBUG
exec wine "$@"
