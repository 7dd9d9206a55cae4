#!/usr/bin/env bash
# Builds the Debian package of the program in build/ (the release preset; the program and
# its documents only, not the tests) and prints its path: build/quillmere_<version>_amd64.deb.
# Install it with
#   apt install ./build/quillmere_<version>_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."

# dpkg-shlibdeps (dpkg-dev), helped by file, names the packages of the libraries linked.
scripts/install-packages.sh build-essential cmake pkg-config tcl8.6-dev tk8.6-dev tcl-dev tk-dev libexpat1-dev \
  libutf8proc-dev dpkg-dev file

scripts/build.sh quillmere debian_docs >/dev/null
rm -f build/*.deb
(cd build && cpack -G DEB >/dev/null)
ls build/*.deb
