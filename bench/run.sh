#!/usr/bin/env bash
# Generates the benchmark sources (once) and times the split of each against the floor, in
# alternating rounds (ROUNDS, 3 by default); with LIST=1 it times the list of each source's
# tracks instead.
#   bench/run.sh [a] [b] [c] [d] [e]     (default: all five cases)
# a: 400 tracks x 10,000 points (about 1.1 GB)   b: 10,000 tracks named "Morning Ride", 20 points each
# c: 100 tracks x 4,000 points (about 110 MB)    d: 100,000 tracks of two points
# e: c as other exporters write it (CR LF, single quotes, <x/>)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
PRESET=bench scripts/build.sh generate_gpx split_benchmark
data="${BENCH_DATA:-build/bench-data}"
mkdir -p "$data"
cases=("${@:-a b c d e}")
for c in ${cases[*]}; do
  flags=()
  case "$c" in
    a) args=(400 10000) ;;
    b) args=(10000 20 "Morning Ride") ;;
    c) args=(100 4000) ;;
    d) args=(100000 2) ;;
    e) args=(100 4000) flags=(--exporter) ;;
    *) echo "unknown case $c" >&2; exit 2 ;;
  esac
  source="$data/case-$c-$(printf '%s' "${flags[*]} ${args[*]}" | tr -c 'A-Za-z0-9-' '_').gpx"
  [ -f "$source" ] || build/bench/generate_gpx "${flags[@]}" "$source" "${args[@]}"
  run=(build/bench/split_benchmark --rounds "${ROUNDS:-3}")
  if [ -n "${LIST:-}" ]; then run+=(--list "$source"); else run+=("$source" "$data/out-$c"); fi
  if [ -n "${DISPLAY:-}" ]; then "${run[@]}"; else xvfb-run --auto-servernum "${run[@]}"; fi
  rm -rf "$data/out-$c"
done
