#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test:
#   1. the suite built with AddressSanitizer and UndefinedBehaviorSanitizer,
#   2. the split fuzzer for FUZZ_SECONDS (120 unless set; 0 skips it),
#   3. the suite as released, then the Debian package (scripts/test-deb.sh),
#   4. the Windows program's suite, cross-built and run under Wine (scripts/test-windows.sh).
# Window tests need an X display: without one, they run inside a private Xvfb server.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs="$(nproc)"

run_ctest() {
  local dir=$1
  shift
  if [ -n "${DISPLAY:-}" ]; then
    ctest --test-dir "$dir" --output-on-failure -j"$jobs" "$@"
  else
    xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" ctest --test-dir "$dir" --output-on-failure -j"$jobs" "$@"
  fi
}

echo "== Tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset sanitize >/dev/null
cmake --build build-sanitize -j"$jobs" --target unit_tests window_tests
# Tk, fontconfig and Xlib keep caches for the life of the process; leaks of ours still count.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
run_ctest build-sanitize "$@"

fuzz_seconds="${FUZZ_SECONDS:-120}"
if [ "$fuzz_seconds" -gt 0 ]; then
  echo "== Fuzzing the split for $fuzz_seconds s"
  cmake --preset fuzz >/dev/null
  cmake --build build-fuzz -j"$jobs" --target fuzz_split
  # The corpus grows from run to run in build-fuzz/corpus. A failure leaves the input as
  # build-fuzz/crash-* and names it ("Test unit written to"): keep it in tests/fuzz/regressions.
  mkdir -p build-fuzz/corpus
  build-fuzz/tests/fuzz_split -max_total_time="$fuzz_seconds" -print_final_stats=1 \
    -artifact_prefix=build-fuzz/ build-fuzz/corpus tests/fuzz/seeds 2>&1 |
    grep -E '^(stat::|Done|INFO: Seed)|violated|ERROR|SUMMARY|Test unit written to'
fi

echo "== Tests"
scripts/build.sh all
run_ctest build "$@"

echo "== The Debian package"
scripts/test-deb.sh

echo "== Tests of the Windows program"
scripts/test-windows.sh "$@"
