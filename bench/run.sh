#!/usr/bin/env bash
# Generates the benchmark sources (once) and splits each three times, printing every run;
# with LIST=1 it times the list of each source's tracks instead.
#   bench/run.sh [a] [b] [c] [d]     (default: all four cases)
# a: 400 tracks x 10,000 points (about 1 GiB)   b: 10,000 tracks named "Morning Ride", 20 points each
# c: 100 tracks x 4,000 points (about 110 MB)   d: 100,000 tracks of one point (what flushing files costs)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
PRESET=bench scripts/build.sh generate_gpx split_benchmark
data="${BENCH_DATA:-build/bench-data}"
mkdir -p "$data"
cases=("${@:-a b c d}")
for c in ${cases[*]}; do
  case "$c" in
    a) args=(400 10000) ;;
    b) args=(10000 20 "Morning Ride") ;;
    c) args=(100 4000) ;;
    d) args=(100000 1) ;;
    *) echo "unknown case $c" >&2; exit 2 ;;
  esac
  source="$data/case-$c.gpx"
  [ -f "$source" ] || build/bench/generate_gpx "$source" "${args[@]}"
  for run in 1 2 3; do
    out="$data/out-$c"
    rm -rf "$out" && mkdir -p "$out"
    run=(build/bench/split_benchmark "$source" "$out")
    [ -z "${LIST:-}" ] || run=(build/bench/split_benchmark --list "$source")
    if [ -n "${DISPLAY:-}" ]; then "${run[@]}"; else xvfb-run --auto-servernum "${run[@]}"; fi
  done
  rm -rf "$data/out-$c"
done
