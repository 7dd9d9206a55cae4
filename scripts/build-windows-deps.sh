#!/usr/bin/env bash
# Builds the libraries of the Windows program from Debian's own source packages, static,
# with mingw-w64: Tcl/Tk 8.6 (with their script libraries), expat, utf8proc and GoogleTest.
# They go to a cache outside the clone, one folder per set of versions, built once.
#   scripts/build-windows-deps.sh      prints the folder (the prefix to build against)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache="${QUILLMERE_WINDOWS_CACHE:-/var/cache/quillmere-windows}"
host=x86_64-w64-mingw32
jobs=$(nproc)

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
# Source packages come from the archive the machine already uses.
if ! apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -q '^Sources$'; then
  # A machine may have either file, or neither.
  uris=$({ grep -hs '^URIs:' /etc/apt/sources.list.d/*.sources || true; } | head -n1 | awk '{print $2}')
  [ -n "$uris" ] || uris=$({ grep -hs '^deb ' /etc/apt/sources.list || true; } | head -n1 |
                           sed 's/^deb \(\[[^]]*\] \)\{0,1\}\([^ ]*\).*/\2/')
  printf 'Types: deb-src\nURIs: %s\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "${uris:-http://deb.debian.org/debian}" | $sudo tee /etc/apt/sources.list.d/quillmere-src.sources >/dev/null
  $sudo apt-get update -qq
fi

packages=(tcl8.6 tk8.6 expat utf8proc googletest)
# One folder per recipe (this script and the toolchain file) and set of versions.
recipe=$(cat "$0" "$root/cmake/mingw-w64.cmake")
for p in "${packages[@]}"; do
  recipe+="$p=$(apt-cache showsrc "$p" | sed -n 's/^Version: //p' | sort -V | tail -n1);"
done
prefix="$cache/$(printf '%s' "$recipe" | sha256sum | cut -c1-12)"
# Two builds at once (two clones, a helper beside the test command) build it once.
mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9
if [ -f "$prefix/.complete" ]; then echo "$prefix"; exit 0; fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$prefix"
(
  cd "$work"
  apt-get source -qq "${packages[@]}" 2>&1 | grep -v '^W: Download is performed unsandboxed' || true

  # Tcl and Tk: their own Windows build, static; Tcl's install runs a native tclsh.
  (cd tcl8.6-*/win && ./configure -q --host=$host --enable-64bit --disable-shared --prefix="$prefix" \
     && make -s -j"$jobs" && make -s install)
  (cd tk8.6-*/win && ./configure -q --host=$host --enable-64bit --disable-shared --prefix="$prefix" \
     --with-tcl="$(ls -d "$work"/tcl8.6-*/win)" && make -s -j"$jobs" && make -s install)

  cmake_static() {
    local source=$1
    shift
    cmake -S "$source" -B "$source/build-windows" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
    cmake --build "$source/build-windows" -j"$jobs" >/dev/null
    cmake --install "$source/build-windows" >/dev/null
  }
  # Debian's expat tests "#if XML_DTD == 1"; its CMake header defines the name empty.
  sed -i 's/#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/; s/#cmakedefine XML_NS$/#cmakedefine XML_NS 1/' \
    expat-*/expat/expat_config.h.cmake
  # Byte offsets of 64 bits: sources past 2 GiB.
  cmake_static "$(ls -d expat-*/expat)" -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
    -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_LARGE_SIZE=ON
  cmake_static "$(ls -d utf8proc-*)" -DUTF8PROC_ENABLE_TESTING=OFF
  cmake_static "$(ls -d googletest-*)" -Dgtest_disable_pthreads=OFF
) >&2
touch "$prefix/.complete"
echo "$prefix"
