#!/bin/sh
# kelvo-convert.exe under Wine with stdout and stderr redirected to files, as
# a script on a Japanese system (code page 932) and on an English one would
# run it: the messages arrive as UTF-8 bytes in the user's language, and the
# console's code page is the same before and after the run.
# Usage: console-redirect.sh KELVO-CONVERT.EXE   (WINEPREFIX from the caller)
set -eu
exe=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WINEDEBUG=-all
status=0

# run LOCALE: one Wine start; cmd shows the code page, runs the command, shows the code page again.
run() {
  LANG=$1 LC_ALL=$1 wine cmd /c "chcp & $(winepath -w "$exe") Z:\\no\\such.apt -o Z:\\no\\such.path & chcp" \
    >"$work/out" 2>"$work/err" || true
}

expect() {  # expect WHAT FILE EXPECTED-BYTES-FILE
  if ! cmp -s "$2" "$3"; then
    echo "$1 differs; got:" >&2
    od -c "$2" | head -20 >&2
    status=1
  fi
}

run ja_JP.UTF-8
printf 'Active code page: 932\r\nActive code page: 932\r\n' >"$work/want"
expect "code page (Japanese)" "$work/out" "$work/want"
printf 'kelvo-convert: 指定されたファイルを開くことができません。\r\nkelvo-convert: パスの生成に問題が発生しました。\r\n' >"$work/want"
expect "stderr (Japanese)" "$work/err" "$work/want"

run en_US.UTF-8
printf 'kelvo-convert: The specified file cannot be opened.\r\nkelvo-convert: A problem occurred while generating the path.\r\n' >"$work/want"
expect "stderr (English)" "$work/err" "$work/want"
exit $status
