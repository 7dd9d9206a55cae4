#!/usr/bin/env bash
# Installs what is missing, builds, and opens the Quillmere window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
exec build/quillmere
