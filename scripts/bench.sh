#!/bin/sh
# End-to-end conversion speed and memory, side by side in one run: kelvo-convert
# at 2 threads and at 1 (quiet), at 2 with the motion check (not quiet), the
# literal baseline, and a durable copy of the same
# input into the same folder (cp, then fsync: the physical floor), on a
# generated 5-axis file of POINTS points (130 MB at 2M), on a generated file
# of VARIED points that mixes the passes of a whole job (generate-apt
# --varied: 3+2, 3-axis pockets in the spaced "GOTO / x, y, z" form, plunges;
# 130 MB at 2.45M) and on a generated file of BIG points (about 2 GB at 31M;
# made on the fly and deleted after).
#
#   scripts/bench.sh [POINTS] [RUNS] [BIG] [BIG_RUNS] [VARIED]
#        defaults:   2000000   5     31000000  2        2450000   (BIG or VARIED 0: not that file)
#
# Then the memory bounds on inputs made to break them (peak resident memory
# against the README's 64 MiB): -j 64 on both files, one line of 1 GB in
# every reading, a million points alternating rapid and feed drawn, and a
# report of 100,000 distinct unknown words.
#
# Runs alternate, every one after a sync so that none pays for writing back
# another's output; the ratios are taken within this run (the machine may be
# shared). Also converts the small file with kelvo-convert.exe under Wine when
# the windows preset has been built. Every output must be byte-identical.
set -eu
cd "$(dirname "$0")/.."
points=${1:-2000000}
runs=${2:-5}
big=${3:-31000000}
bigRuns=${4:-2}
variedPoints=${5:-2450000}
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target kelvo-convert kelvo-convert-literal generate-apt conversion-bench >/dev/null
work=build/bench
mkdir -p "$work"

# measure NAME CMD...: appends "seconds user system kbytes" of one run to $work/NAME.times.
measure() {
  name=$1; shift
  sync
  /usr/bin/time -f "%e %U %S %M" -o "$work/$name.one" "$@" >/dev/null 2>&1
  cat "$work/$name.one" >> "$work/$name.times"
}
median() { sort -n | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
col() { cut -d' ' -f"$2" "$work/$1.times" | median; }

# bench INPUT RUNS: the table for one input.
bench() {
  input=$1; n=$2
  bytes=$(stat -c %s "$input")
  rm -f "$work"/*.times
  i=0
  while [ "$i" -lt "$n" ]; do
    # The copy replaces an earlier copy, as the conversion replaces its earlier output.
    measure copy sh -c 'cp "$1" "$2" && sync "$2"' sh "$input" "$work/copy.apt"
    measure "kelvo-j2" build/native/cli/kelvo-convert -q -j 2 "$input" -o "$work/product.path"
    measure "kelvo-j1" build/native/cli/kelvo-convert -q -j 1 "$input" -o "$work/product-1t.path"
    # Without --quiet: the first pass is the check for motion the standard reading would lose.
    measure "checked" build/native/cli/kelvo-convert -j 2 "$input" -o "$work/product-checked.path"
    if [ "$i" -lt "$literalRuns" ]; then
      measure literal build/native/bench/kelvo-convert-literal "$input" "$work/literal.path"
    fi
    i=$((i + 1))
  done
  cmp "$work/product.path" "$work/product-1t.path" || { echo "outputs of -j 2 and -j 1 differ" >&2; exit 1; }
  cmp "$work/product.path" "$work/literal.path" || { echo "kelvo-convert and baseline outputs differ" >&2; exit 1; }
  cmp "$work/product.path" "$work/product-checked.path" || { echo "outputs with and without the check differ" >&2; exit 1; }
  copy=$(col copy 1)
  literal=$(col literal 1)
  echo "input: $input, $(awk -v b="$bytes" 'BEGIN {printf "%.1f MB", b / 1e6}'), $n runs ($literalRuns of the baseline), $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)"
  printf '%-9s %8s %8s %9s %10s %7s %7s %9s\n' "" "median s" "MB/s" "x copy" "literal/x" "user s" "sys s" "peak MiB"
  for name in copy kelvo-j2 kelvo-j1 checked literal $extra; do
    [ -f "$work/$name.times" ] || continue
    awk -v n="$name" -v t="$(col "$name" 1)" -v u="$(col "$name" 2)" -v s="$(col "$name" 3)" \
        -v kb="$(cut -d' ' -f4 "$work/$name.times" | sort -n | tail -1)" -v b="$bytes" -v c="$copy" -v l="$literal" 'BEGIN {
      printf "%-9s %8.3f %8.1f %8.2fx %9.1fx %7.2f %7.2f %9.1f\n", n, t, b / t / 1e6, t / c, l / t, u, s, kb / 1024 }'
  done
  rm -f "$work/copy.apt" "$work/product-1t.path" "$work/product-checked.path" "$work/literal.path"
}

small=$work/job-$points.apt
[ -f "$small" ] || build/native/bench/generate-apt "$points" 1 > "$small"
literalRuns=$runs
extra=
exe=build/windows/cli/kelvo-convert.exe
if [ -f "$exe" ]; then
  prefix=$PWD/build/windows/wineprefix
  scripts/wine-prefix.sh "$prefix"
  extra=wine
fi
bench "$small" "$runs"
# bound NAME CMD...: one run's seconds and peak memory, on one line.
bound() {
  name=$1; shift
  sync
  /usr/bin/time -f "%e %M %x" -o "$work/bound.one" "$@" >/dev/null 2>&1 || true
  read -r secs kb status < "$work/bound.one"
  awk -v n="$name" -v s="$secs" -v k="$kb" -v x="$status" 'BEGIN {
    printf "%-34s %8.2f s %9.1f MiB  exit %s%s\n", n, s, k / 1024, x, (k > 65536 ? "  OVER THE BOUND" : "") }'
}
echo
echo "memory bounds (64 MiB)"
bound "-j 64, $points points" build/native/cli/kelvo-convert -q -j 64 "$small" -o "$work/bound.path"
if [ -n "$extra" ]; then
  rm -f "$work/wine.times"
  i=0
  while [ "$i" -lt "$runs" ]; do
    WINEPREFIX=$prefix measure wine scripts/wine-run.sh "$exe" -q "$small" -o "$work/wine.path"
    i=$((i + 1))
  done
  cmp "$work/product.path" "$work/wine.path" || { echo "Windows output differs" >&2; exit 1; }
  awk -v t="$(col wine 1)" -v b="$(stat -c %s "$small")" 'BEGIN {printf "wine      %8.3f %8.1f\n", t, b / t / 1e6}'
fi
extra=
if [ "$variedPoints" -gt 0 ]; then
  varied=$work/job-varied-$variedPoints.apt
  [ -f "$varied" ] || build/native/bench/generate-apt --varied "$variedPoints" 1 > "$varied"
  echo
  bench "$varied" "$runs"
fi

if [ "$big" -gt 0 ]; then
  # About 65 bytes a point; the file and four outputs of about its size must fit.
  need=$((big * 65 * 5 / 1024))
  avail=$(df -k --output=avail "$work" | tail -1)
  if [ "$avail" -lt "$need" ]; then
    echo "big file skipped: $((need / 1048576)) GiB needed, $((avail / 1048576)) GiB free" >&2
  else
    large=$work/job-$big.apt
    trap 'rm -f "$large" "$work"/copy.apt "$work"/*.path' EXIT
    build/native/bench/generate-apt "$big" 1 > "$large"
    literalRuns=1  # the baseline holds the whole toolpath: minutes and gigabytes
    echo
    bench "$large" "$bigRuns"
    bound "-j 64, $big points" build/native/cli/kelvo-convert -q -j 64 "$large" -o "$work/bound.path"
    rm -f "$large"
  fi
fi

# One line of 1 GB between two points, in every reading.
avail=$(df -k --output=avail "$work" | tail -1)
if [ "$avail" -lt 3000000 ]; then
  echo "1 GB line skipped: 3 GB free needed" >&2
else
  line=$work/line.apt
  trap 'rm -f "$line" "$work"/bound.*' EXIT
  { printf 'LOADTL/3\nGOTO/1,2,3\nGOTO/1,'; head -c 1000000000 /dev/zero | tr '\0' '2'; printf ',3\nGOTO/4,5,6\n'; } > "$line"
  bound "1 GB line, -j 2" build/native/cli/kelvo-convert -q -j 2 "$line" -o "$work/bound.path"
  bound "1 GB line, checked" build/native/cli/kelvo-convert -j 2 "$line" -o "$work/bound.path"
  bound "1 GB line, report and preview" build/native/cli/kelvo-convert -q --report=json --preview "$work/bound.svg" "$line" -o "$work/bound.path"
  bound "1 GB line, extended" build/native/cli/kelvo-convert -q --dialect extended --report=json --preview "$work/bound.svg" "$line" -o "$work/bound.path"
  rm -f "$line"
fi

# A million points alternating rapid and feed, drawn; 100,000 distinct unknown words reported.
awk 'BEGIN { print "LOADTL/3"; for (n = 0; n < 500000; n++) printf "RAPID\nGOTO/%d,0,50\nGOTO/%d,0,0\n", n % 100, n % 100 }' > "$work/bound-alternating.apt"
bound "1M alternating points, preview" build/native/cli/kelvo-convert -q --preview "$work/bound.svg" "$work/bound-alternating.apt" -o "$work/bound.path"
echo "  SVG: $(stat -c %s "$work/bound.svg") bytes"
bound "1M alternating points, extended" build/native/cli/kelvo-convert -q --dialect extended --preview "$work/bound.svg" "$work/bound-alternating.apt" -o "$work/bound.path"
awk 'BEGIN { for (n = 0; n < 100000; n++) printf "WORD%d/1\n", n }' > "$work/bound-words.apt"
bound "100k distinct words, JSON report" build/native/cli/kelvo-convert -q --report=json "$work/bound-words.apt" -o "$work/bound.path"
bound "100k distinct words, extended" build/native/cli/kelvo-convert -q --dialect extended --report=json "$work/bound-words.apt" -o "$work/bound.path"
rm -f "$work"/bound*
