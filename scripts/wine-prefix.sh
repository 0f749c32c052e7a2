#!/bin/sh
# Creates (once) the private Wine prefix the Windows tests run in, with a CJK
# font standing in for "MS Shell Dlg" so Japanese dialog texts have glyphs.
set -eu
prefix=$1
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$prefix/.kelvo-ready" ]; then
  mkdir -p "$prefix"
  wineboot --init >/dev/null 2>&1 || true
  wineserver -w
  for face in "MS Shell Dlg" "MS Shell Dlg 2" "MS UI Gothic" "MS Gothic" "Meiryo UI"; do
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ /d "Noto Sans CJK JP" /f >/dev/null 2>&1 || true
  done
  wineserver -w
  touch "$prefix/.kelvo-ready"
fi
# Without a window manager, Wine waits two seconds for one to withdraw each
# window that closes; windows it does not hand to a window manager close at once.
if [ ! -f "$prefix/.kelvo-unmanaged" ]; then
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  wineserver -w
  touch "$prefix/.kelvo-unmanaged"
fi
