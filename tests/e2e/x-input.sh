#!/bin/sh
# Moves and clicks the X pointer for the end-to-end driver, which runs under
# Wine: it drops numbered "*.cmd" files (xdotool arguments) into FOLDER; each
# is carried out in order and answered with a "*.done" file. A file whose
# first line is "drop" drops files on a window instead (x-drop.py; x, y and
# the files follow, a line each). Input that comes through the X server
# reaches Wine the way a person's does.
# Usage: x-input.sh FOLDER   (runs until killed)
set -u
folder=$1
here=$(dirname "$0")
while :; do
  for cmd in "$folder"/*.cmd; do
    [ -e "$cmd" ] || break
    if [ "$(head -n 1 "$cmd")" = drop ]; then
      # drop, x, y and the files, one a line
      tail -n +2 "$cmd" | tr '\n' '\0' | xargs -0 python3 "$here/x-drop.py"
    else
      # shellcheck disable=SC2046
      xdotool $(cat "$cmd")
    fi
    mv "$cmd" "${cmd%.cmd}.done"
  done
  sleep 0.01
done
