#!/usr/bin/env bash
# Installs those of the Debian packages named that are missing, asking apt only then:
#   scripts/install-packages.sh cmake xvfb ...
set -euo pipefail
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
wanted=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || wanted+=("$p")
done
[ ${#wanted[@]} -eq 0 ] && exit 0
echo "Installing: ${wanted[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${wanted[@]}"
