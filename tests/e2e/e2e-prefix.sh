#!/bin/sh
# Creates (once) the Wine prefix the end-to-end tests drive Kelvo.exe in: the
# test prefix (CJK font for "MS Shell Dlg") plus a virtual desktop, in which
# Wine draws window frames itself, so captions and size grips can be dragged
# without a window manager.
set -eu
prefix=$1
here=$(dirname "$0")
"$here/../../scripts/wine-prefix.sh" "$prefix"
export WINEPREFIX="$prefix" WINEDEBUG=-all
if [ ! -f "$prefix/.kelvo-e2e-ready" ]; then
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /t REG_SZ /d Default /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /t REG_SZ /d 1280x1024 /f >/dev/null 2>&1
  wineserver -w
  touch "$prefix/.kelvo-e2e-ready"
fi
