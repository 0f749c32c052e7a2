#!/bin/sh
# Moves and clicks the X pointer for the end-to-end driver, which runs under
# Wine: it drops numbered "*.cmd" files (xdotool arguments) into FOLDER; each
# is carried out in order and answered with a "*.done" file. Input that comes
# through the X server reaches Wine the way a person's does.
# Usage: x-input.sh FOLDER   (runs until killed)
set -u
folder=$1
while :; do
  for cmd in "$folder"/*.cmd; do
    [ -e "$cmd" ] || break
    # shellcheck disable=SC2046
    xdotool $(cat "$cmd")
    mv "$cmd" "${cmd%.cmd}.done"
  done
  sleep 0.01
done
