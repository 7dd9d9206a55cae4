#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Quillmere need,
# asking apt only when one of them is missing.
set -euo pipefail

# tcl-dev and tk-dev give pkg-config the names tcl and tk that CMakeLists.txt asks for.
packages=(
  build-essential cmake pkg-config
  tcl8.6-dev tk8.6-dev tcl-dev tk-dev libexpat1-dev libutf8proc-dev
  googletest libgtest-dev
  fonts-nanum tkdnd
  xvfb xauth
  # A window test places the window under a window manager that frames it, as desktops do.
  openbox
  # A window test drags files onto the window through XDND as a file manager does
  # (tests/window/xdnd_drag.py, run by Debian's /usr/bin/python3).
  python3-xlib
  # A window test reads its source from a file system that stops answering on demand
  # (tests/support/stall_fs.cpp on libfuse3, unmounted with fusermount3).
  libfuse3-dev fuse3
  clang
  # The tests split onto FAT32 and exFAT mounted through FUSE, as desktops mount cards,
  # and onto NTFS mounted by ntfs-3g with windows_names, as desktops mount Windows disks.
  dosfstools exfatprogs fusefat exfat-fuse ntfs-3g
  # And onto a Samba share on the loopback address, mounted through FUSE as desktops mount smb://.
  samba smbnetfs iproute2
  # The package's test validates its desktop entry and reads a .GPX file's type through the
  # package's MIME type alone (update-mime-database, and gio asking for the type).
  desktop-file-utils shared-mime-info libglib2.0-bin
  # A test reads glibc's messages in Korean: the ko_KR.UTF-8 locale (generated below), the
  # charmaps that make a Korean locale in EUC-KR, and glibc's Korean catalogue.
  locales libc-l10n
)

cd "$(dirname "$0")/.."
scripts/install-packages.sh "${packages[@]}"
scripts/generate-korean-locale.sh
# libFuzzer and the sanitizer runtimes come with the runtime package of clang's version.
clang_major=$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n1)
scripts/install-packages.sh "libclang-rt-${clang_major}-dev"
