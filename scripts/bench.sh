#!/bin/sh
# End-to-end conversion speed: kelvo-convert against the literal baseline on a
# generated 5-axis file, alternating runs, medians and peak memory.
#
#   scripts/bench.sh [POINTS] [RUNS]      (defaults: 2000000 points, 5 runs each)
#
# "product" uses every core, "product-1t" one thread (-j 1).
# Also converts the file with kelvo-convert.exe under Wine when the windows
# preset has been built, and checks that every output is byte-identical.
set -eu
cd "$(dirname "$0")/.."
points=${1:-2000000}
runs=${2:-5}
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target kelvo-convert kelvo-convert-literal generate-apt conversion-bench >/dev/null
work=build/bench
mkdir -p "$work"
input=$work/job-$points.apt
[ -f "$input" ] || build/native/bench/generate-apt "$points" 1 > "$input"
bytes=$(stat -c %s "$input")

# measure NAME CMD...: appends "seconds kbytes" of one run to $work/NAME.times.
# Every run starts with the earlier runs' output on the disk, so that none is
# slowed by writing back another's.
measure() {
  name=$1; shift
  sync
  /usr/bin/time -f "%e %M" -o "$work/$name.one" "$@" >/dev/null 2>&1
  cat "$work/$name.one" >> "$work/$name.times"
}
rm -f "$work"/*.times
i=0
while [ "$i" -lt "$runs" ]; do
  measure product build/native/cli/kelvo-convert -q "$input" -o "$work/product.path"
  measure product-1t build/native/cli/kelvo-convert -q -j 1 "$input" -o "$work/product-1t.path"
  measure literal build/native/bench/kelvo-convert-literal "$input" "$work/literal.path"
  i=$((i + 1))
done
for out in product product-1t; do
  cmp "$work/$out.path" "$work/literal.path" || { echo "$out and baseline outputs differ" >&2; exit 1; }
done

median() { sort -n | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
report() {
  name=$1
  t=$(cut -d' ' -f1 "$work/$name.times" | median)
  kb=$(cut -d' ' -f2 "$work/$name.times" | sort -n | tail -1)
  awk -v n="$name" -v t="$t" -v b="$bytes" -v p="$points" -v kb="$kb" 'BEGIN {
    printf "%-10s median %7.3f s  %8.1f MB/s  %6.2f M points/s  peak %7.1f MiB (%.1f bytes/point)\n",
           n, t, b / t / 1e6, p / t / 1e6, kb / 1024, kb * 1024 / p }'
}
echo "input: $input, $points points, $(awk -v b="$bytes" 'BEGIN {printf "%.1f MB", b / 1e6}'), $runs runs each, $(nproc) cores"
report product
report product-1t
report literal
literal=$(cut -d' ' -f1 "$work/literal.times" | median)
for name in product product-1t; do
  awk -v n="$name" -v a="$(cut -d' ' -f1 "$work/$name.times" | median)" -v b="$literal" \
    'BEGIN {printf "ratio: %s is %.1fx faster than the literal baseline\n", n, b / a}'
done
awk -v p="$points" 'BEGIN {printf "memory bound: %.1f MiB (72 bytes/point + 32 MiB)\n", (72 * p + 32 * 1048576) / 1048576}'

exe=build/windows/cli/kelvo-convert.exe
if [ -f "$exe" ]; then
  prefix=$PWD/build/windows/wineprefix
  scripts/wine-prefix.sh "$prefix"
  rm -f "$work/wine.times"
  i=0
  while [ "$i" -lt "$runs" ]; do
    WINEPREFIX=$prefix measure wine scripts/wine-run.sh "$exe" -q "$input" -o "$work/wine.path"
    i=$((i + 1))
  done
  cmp "$work/product.path" "$work/wine.path" || { echo "Windows output differs" >&2; exit 1; }
  report wine
fi
