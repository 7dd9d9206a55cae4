#!/usr/bin/env bash
# Cross-builds the Windows program on Debian and leaves it ready to ship:
#   build-windows/dist/Quillmere/       bin/quillmere.exe and bin/quillmere-cli.exe (the command line)
#                                       with Tcl/Tk's script libraries in lib/
#   build-windows/Quillmere-windows-x64.zip
#   build-windows/Quillmere-setup.exe   the installer (packaging/NSIS.template.in)
# With --tests it builds the unit and window tests too (scripts/test-windows.sh runs them
# under Wine).
set -euo pipefail
cd "$(dirname "$0")/.."
targets=()  # the preset's own: the program and the command line
[ "${1:-}" = --tests ] && targets=(--target all)

scripts/install-packages.sh g++-mingw-w64-x86-64-posix cmake dpkg-dev tcl8.6 nsis
deps=$(scripts/build-windows-deps.sh)
cmake --preset windows -DQUILLMERE_WINDOWS_DEPS="$deps" >/dev/null
cmake --build --preset windows -j"$(nproc)" "${targets[@]}"

# strip writes the time into a program's header: the time of the last commit makes the
# folder, the zip and the installer hold the same program.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || date +%s)
export SOURCE_DATE_EPOCH
dist=build-windows/dist/Quillmere
rm -rf "$dist" build-windows/Quillmere-windows-x64.zip build-windows/Quillmere-setup.exe
cmake --install build-windows --prefix "$dist" --strip >/dev/null
(cd build-windows && cpack >/dev/null)
echo "$dist, build-windows/Quillmere-windows-x64.zip and build-windows/Quillmere-setup.exe"
