#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Window tests need an X display:
# without one, the suite runs inside a private Xvfb server.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
ctest=(ctest --test-dir build --output-on-failure "$@")
if [ -n "${DISPLAY:-}" ]; then
  "${ctest[@]}"
else
  xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" "${ctest[@]}"
fi
