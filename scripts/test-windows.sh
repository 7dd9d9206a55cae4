#!/usr/bin/env bash
# Builds the Windows program and its tests (scripts/build-windows.sh) and runs them under
# Wine in a private prefix and a private Xvfb server, as on a Korean Windows at 150 %: the
# unit tests, the window tests and the installer. Arguments go to ctest, as with
# scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

# A prefix of the project's own, without the Mono and Gecko installers that would ask.
export WINEPREFIX="$PWD/build-windows/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

if [ "${1:-}" != --in-display ]; then
  scripts/install-packages.sh wine wine64 xvfb xauth x11-utils fonts-nanum locales
  # Wine takes the user's language and code page (949) from the Unix locale.
  scripts/generate-korean-locale.sh
  scripts/build-windows.sh --tests
  echo "== Windows tests under $(wine --version)"
  exec xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" "$0" --in-display "$@"
fi
shift
# The Windows most users have: Korean, at 150 % (144 dpi).
export LANG=ko_KR.UTF-8 LC_ALL=ko_KR.UTF-8

if [ ! -f "$WINEPREFIX/.made-korean-144dpi" ]; then
  rm -rf "$WINEPREFIX"
  wine wineboot -i
  # Wine finds the Nanum fonts through fontconfig, but its own dialogs and message boxes
  # ask for Windows fonts by name and show empty boxes for Korean without these.
  key='HKCU\Software\Wine\Fonts\Replacements'
  for font in "Malgun Gothic" "Tahoma" "MS Shell Dlg" "MS Shell Dlg 2" "Segoe UI"; do
    wine reg add "$key" /v "$font" /t REG_SZ /d NanumGothic /f >/dev/null
  done
  wine reg add "$key" /v Consolas /t REG_SZ /d NanumGothicCoding /f >/dev/null
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null
  wineserver -w
  touch "$WINEPREFIX/.made-korean-144dpi"
fi

# One Wine server for the whole run, on this display, its services started before the
# tests start side by side: no test shares its first moments with Wine's own start-up.
# It holds none of the caller's output and ends however the tests end.
wineserver -k 2>/dev/null || true
trap 'wineserver -k 2>/dev/null || true' EXIT
wineserver -p >/dev/null 2>&1
wine cmd /c exit >/dev/null 2>&1
ctest --preset windows -j"$(nproc)" "$@"
scripts/test-windows-installer.sh
