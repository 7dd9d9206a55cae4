#!/usr/bin/env bash
# Builds the Debian package of the program (Release, without the tests) in build-deb/ and
# prints its path: build-deb/quillmere_<version>_amd64.deb. Install it with
#   apt install ./build-deb/quillmere_<version>_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
# dpkg-shlibdeps (dpkg-dev), helped by file, names the packages of the libraries linked.
wanted=()
for p in build-essential cmake pkg-config tcl8.6-dev tk8.6-dev tcl-dev tk-dev libexpat1-dev libutf8proc-dev \
         dpkg-dev file; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || wanted+=("$p")
done
if [ ${#wanted[@]} -gt 0 ]; then
  echo "Installing: ${wanted[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${wanted[@]}"
fi

cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_TESTS=OFF >/dev/null
cmake --build build-deb -j"$(nproc)"
rm -f build-deb/*.deb
(cd build-deb && cpack >/dev/null)
ls build-deb/*.deb
