#!/usr/bin/env bash
# Generates the ko_KR.UTF-8 locale where it is missing (Debian's locales package, which
# must be installed).
set -euo pipefail
locale -a | grep -qix 'ko_KR.utf8' && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo sed -i 's/^# *\(ko_KR.UTF-8 UTF-8\)/\1/' /etc/locale.gen
grep -qx 'ko_KR.UTF-8 UTF-8' /etc/locale.gen || echo 'ko_KR.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
$sudo locale-gen >/dev/null
