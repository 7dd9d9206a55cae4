#!/usr/bin/env bash
# Configures Quillmere with a preset of CMakePresets.json (PRESET, release unless set: build/)
# and builds it in that preset's folder: the preset's own targets (release: the program), or
# the targets named: scripts/build.sh [target ...]; scripts/build.sh all builds the tests too.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${PRESET:-release}"
cmake --preset "$preset" >/dev/null
targets=()
[ $# -gt 0 ] && targets=(--target "$@")
cmake --build --preset "$preset" -j"$(nproc)" "${targets[@]}"
