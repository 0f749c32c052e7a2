#!/bin/sh
# Renders the import dialog with its Japanese texts into docs/screenshot.png:
# Kelvo.exe under Wine with a Japanese interface language, in a prefix with a
# CJK font for "MS Shell Dlg" and a virtual desktop (so the window has its
# caption), on Xvfb, captured with ImageMagick. With --preview, the preview
# window of examples/extended-dialect.apt (F5) into docs/preview-window.png.
# Usage: scripts/screenshot.sh [--preview] [KELVO_EXE [OUTPUT.png]]
set -eu
cd "$(dirname "$0")/.."
preview=0
if [ "${1:-}" = "--preview" ]; then preview=1; shift; fi
exe=$(realpath "${1:-build/windows/app/Kelvo.exe}")
if [ $preview = 1 ]; then
  out=${2:-docs/preview-window.png}
  job="Z:$(realpath examples/extended-dialect.apt | tr / '\\\\')"
else
  out=${2:-docs/screenshot.png}
  job='C:\users\Public\Documents\jobs\five-axis.apt'
fi
[ -f "$exe" ] || { echo "screenshot: $exe not built (cmake --build --preset windows)" >&2; exit 1; }
prefix=$(pwd)/build/screenshot-wineprefix
tests/e2e/e2e-prefix.sh "$prefix"
export WINEPREFIX="$prefix" WINEDEBUG=-all LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
wine reg delete 'HKCU\Software\Torvix' /f >/dev/null 2>&1 || true
wineserver -w  # the desktop must start on the X server below
shot=$(mktemp -d)
trap 'rm -rf "$shot"' EXIT
xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
  wine "$1" "$3" & kelvo=$!
  # The desktop is one colour until the window is drawn; wait until the
  # trimmed picture stops changing.
  settle() {
    last=""
    for i in $(seq 1 120); do
      sleep 0.5
      import -window root "$2/root.png"
      size=$(convert "$2/root.png" -fuzz 2% -trim -format "%wx%h%O" info: 2>/dev/null)
      width=${size%%x*}
      [ "$size" = "$last" ] && [ "$width" -gt 200 ] && [ "$width" -lt 1280 ] && break
      last=$size
    done
  }
  settle
  if [ "$4" = 1 ]; then  # F5 in the dialog, then the preview once it has read the file
    xdotool key F5
    sleep 2
    settle
    sleep 3
    import -window root "$2/root.png"
  fi
  wineserver -k
  wait $kelvo 2>/dev/null || true' screenshot "$exe" "$shot" "$job" "$preview"
convert "$shot/root.png" -fuzz 2% -trim +repage -bordercolor "$(convert "$shot/root.png" -format '%[pixel:p{0,0}]' info:)" \
  -border 16 "$out"
echo "screenshot: $out ($(identify -format '%wx%h' "$out"))"
