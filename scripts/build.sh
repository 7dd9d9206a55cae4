#!/usr/bin/env bash
# Configures Quillmere in build/ (the release preset) and builds the program, or the targets
# named: scripts/build.sh [target ...]; scripts/build.sh all builds the tests too.
# PRESET picks another configure preset of CMakePresets.json (bench/run.sh: bench).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset "${PRESET:-release}" >/dev/null
targets=("${@:-quillmere}")
cmake --build build -j"$(nproc)" --target "${targets[@]}"
