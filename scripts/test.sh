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

# The test preset shows a failing test's output; -j runs one test per core.
run_ctest() {
  local preset=$1
  shift
  if [ -n "${DISPLAY:-}" ]; then
    ctest --preset "$preset" -j"$jobs" "$@"
  else
    xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" ctest --preset "$preset" -j"$jobs" "$@"
  fi
}

echo "== Tests under AddressSanitizer and UndefinedBehaviorSanitizer"
# Its test preset gives LeakSanitizer tests/lsan.supp: Tk, fontconfig and Xlib keep caches for
# the life of the process; leaks of ours still count.
PRESET=sanitize scripts/build.sh
run_ctest sanitize "$@"

fuzz_seconds="${FUZZ_SECONDS:-120}"
if [ "$fuzz_seconds" -gt 0 ]; then
  echo "== Fuzzing the split for $fuzz_seconds s"
  PRESET=fuzz scripts/build.sh
  # The corpus grows from run to run in build-fuzz/corpus. A failure leaves the input as
  # build-fuzz/crash-* and names it ("Test unit written to"): keep it in tests/fuzz/regressions.
  mkdir -p build-fuzz/corpus
  build-fuzz/tests/fuzz_split -max_total_time="$fuzz_seconds" -print_final_stats=1 \
    -artifact_prefix=build-fuzz/ build-fuzz/corpus tests/fuzz/seeds 2>&1 |
    grep -E '^(stat::|Done|INFO: Seed)|violated|ERROR|SUMMARY|Test unit written to'
fi

echo "== Tests"
scripts/build.sh all
run_ctest release "$@"

echo "== The Debian package"
scripts/test-deb.sh

echo "== Tests of the Windows program"
scripts/test-windows.sh "$@"
