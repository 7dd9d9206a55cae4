#!/usr/bin/env bash
# Cross-builds the Windows program and its tests on Debian (scripts/test-windows.sh runs
# them under Wine) and leaves the program ready to ship:
#   build-windows/dist/Quillmere/       bin/quillmere.exe with Tcl/Tk's script libraries in lib/
#   build-windows/Quillmere-windows-x64.zip
#   build-windows/Quillmere-setup.exe   the installer (packaging/installer.nsi)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh g++-mingw-w64-x86-64-posix cmake dpkg-dev tcl8.6 zip nsis

deps=$(scripts/build-windows-deps.sh)
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" -DQUILLMERE_WINDOWS_DEPS="$deps" \
  -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_TESTS=ON >/dev/null
cmake --build build-windows -j"$(nproc)"

# Tcl looks for its scripts in <program folder>/../lib/tcl8.6.
dist=build-windows/dist/Quillmere
rm -rf "$dist"
mkdir -p "$dist/bin" "$dist/lib"
x86_64-w64-mingw32-strip -o "$dist/bin/quillmere.exe" build-windows/quillmere.exe
cp -r "$deps/lib/tcl8.6" "$deps/lib/tk8.6" "$dist/lib/"
rm -f build-windows/Quillmere-windows-x64.zip
(cd build-windows/dist && zip -qr ../Quillmere-windows-x64.zip Quillmere)

# The uninstaller removes exactly what the installer wrote: each file, then each folder,
# deepest first.
installed=build-windows/installed-files.nsh
(cd "$dist" && find . -type f | sort | sed 's|^\./||; s|/|\\|g; s|.*|  Delete "$INSTDIR\\&"|' \
   && find . -mindepth 1 -type d | sort -r | sed 's|^\./||; s|/|\\|g; s|.*|  RMDir "$INSTDIR\\&"|') >"$installed"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows/CMakeCache.txt)
makensis -V2 -DVERSION="$version" -DDIST="$PWD/$dist" -DINSTALLED="$PWD/$installed" \
  -DOUTFILE="$PWD/build-windows/Quillmere-setup.exe" packaging/installer.nsi
echo "build-windows/dist/Quillmere, build-windows/Quillmere-windows-x64.zip and build-windows/Quillmere-setup.exe"
