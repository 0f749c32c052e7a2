#!/bin/sh
# Converts the example and every shared sample with the native and the Windows
# kelvo-convert and fails when any output differs by a byte.
# Usage: compare-native-windows.sh WINDOWS_EXE NATIVE_EXE FILE...
set -eu
exe=$1 native=$2
shift 2
if [ ! -x "$native" ]; then
  echo "native kelvo-convert not built ($native); build the native preset first" >&2
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0 count=0
for f in "$@"; do
  [ -f "$f" ] || continue
  case "$f" in *.md) continue ;; esac
  "$native" -q "$f" -o "$work/native.path" || { echo "native failed: $f" >&2; status=1; continue; }
  "$(dirname "$0")/wine-run.sh" "$exe" -q "$f" -o "$work/windows.path" || { echo "windows failed: $f" >&2; status=1; continue; }
  if cmp -s "$work/native.path" "$work/windows.path"; then
    count=$((count + 1))
  else
    echo "outputs differ: $f" >&2
    status=1
  fi
done
echo "$count files converted to identical bytes"
exit $status
