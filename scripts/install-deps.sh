#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Quillmere need,
# asking apt only when one of them is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  tcl8.6-dev tk8.6-dev libexpat1-dev libutf8proc-dev
  googletest libgtest-dev
  fonts-nanum
  xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
