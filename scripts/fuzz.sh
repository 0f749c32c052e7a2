#!/bin/sh
# Builds the libFuzzer targets and runs each for SECONDS (default 60) on a copy
# of its seed corpus. Findings land in build/fuzz/findings/<target>/.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-60}
[ $# -gt 0 ] && shift
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
targets=${*:-$(ls tests/fuzz/corpus)}
# The extended reading holds the statement at hand, the report's lists and
# the drawn points: far less than this, the sanitizers' own memory included
# (about 110 MB with a small quarantine), so that anything that grows with
# the input ends the run.
rss_limit() { case $1 in extended) echo 256 ;; *) echo 2048 ;; esac; }
status=0
for t in $targets; do
  work=build/fuzz/work/$t findings=build/fuzz/findings/$t
  mkdir -p "$work" "$findings"
  cp -n tests/fuzz/corpus/"$t"/* "$work"/ 2>/dev/null || true
  echo "== $t: $seconds s"
  if ! ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=32} build/fuzz/tests/fuzz/"${t}_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb="$(rss_limit "$t")" \
       -artifact_prefix="$findings/" -print_final_stats=1 "$work" 2>"build/fuzz/$t.log"; then
    status=1
    tail -40 "build/fuzz/$t.log"
  fi
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "build/fuzz/$t.log" || true
done
exit $status
