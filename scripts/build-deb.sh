#!/usr/bin/env bash
# Builds the Debian package of the program (Release, without the tests) in build-deb/ and
# prints its path: build-deb/quillmere_<version>_amd64.deb. Install it with
#   apt install ./build-deb/quillmere_<version>_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."

# dpkg-shlibdeps (dpkg-dev), helped by file, names the packages of the libraries linked.
scripts/install-packages.sh build-essential cmake pkg-config tcl8.6-dev tk8.6-dev tcl-dev tk-dev libexpat1-dev \
  libutf8proc-dev dpkg-dev file

cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_TESTS=OFF >/dev/null
cmake --build build-deb -j"$(nproc)"
rm -f build-deb/*.deb
(cd build-deb && cpack >/dev/null)
ls build-deb/*.deb
