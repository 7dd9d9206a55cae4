#!/usr/bin/env bash
# Tests build-windows/Quillmere-setup.exe under Wine as a person would meet it: its window
# named in Korean, a silent install, the installed files, the Start-menu shortcut, the
# Apps & features entry, .gpx offered to the program (in "연결 프로그램", Explorer's menu and
# "보내기") without taking the user's default for it, the program started from the shortcut
# showing its window and closing on request, a silent uninstall while the program runs that removes nothing and
# says so in its status, then one that removes all of it but a file of the user's own and
# the user's default for .gpx.
# The caller gives the Wine prefix (WINEPREFIX) and an X display (DISPLAY), as
# scripts/test-windows.sh does; x11-utils gives xwininfo.
set -euo pipefail
cd "$(dirname "$0")/.."
: "${WINEPREFIX:?the Wine prefix to install into}" "${DISPLAY:?the X display for the program}"
export WINEDEBUG=-all
# No desktop entries for the shortcut on the machine that runs the test.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winemenubuilder.exe=d"

setup=build-windows/Quillmere-setup.exe
dist=build-windows/dist/Quillmere
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillmere'
classes='HKCU\Software\Classes'
progid="$classes\\Quillmere.gpx"
gpx="$classes\\.gpx"
menu_entry="$classes\\SystemFileAssociations\\.gpx"
# A default for .gpx that the user chose before: the installer must leave it.
users_default=Notepad.gpx
version=$(cat build-windows/version.txt)

fail() {
  echo "installer test: $*" >&2
  exit 1
}
# Runs the command until it succeeds, for at most 30 seconds.
within_30_seconds() {
  for _ in $(seq 150); do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}
windows_variable() { wine cmd /c echo "%$1%" | tr -d '\r'; }
# A registry key with its subkeys as text, or nothing when there is none. Exported, as
# UTF-16: reg query writes to a pipe in the console's code page and names the default value
# in the user's language.
registry_key() {
  local exported="$WINEPREFIX/drive_c/quillmere-key.reg"
  rm -f "$exported"
  wine reg export "$1" 'C:\quillmere-key.reg' /y >/dev/null 2>&1 || return 0
  iconv -f UTF-16LE -t UTF-8 "$exported" | tr -d '\r'
  rm -f "$exported"
}
uninstall_entry() { registry_key "$key"; }
# Fails unless the text holds each of the lines after the name it goes by.
holds_lines() {
  local name=$1 text=$2 line
  shift 2
  for line in "$@"; do
    grep -qxF -- "$line" <<<"$text" || fail "$name lacks $line; it holds:"$'\n'"$text"
  done
}
# Fails unless the shortcut names the text. Its texts are UTF-16: both sides lose their
# zero bytes before the comparison.
shortcut_names() {
  tr -d '\000' <"$1" | LC_ALL=C grep -qaF -- "$(printf '%s' "$2" | iconv -t UTF-16LE | tr -d '\000')" ||
    fail "the shortcut $1 does not name $2"
}
# Korean NSIS ends its caption with a space.
setup_window() { xwininfo -root -tree | grep -qE '"퀼미어 설치 ?": \('; }
window_of_program() { xwininfo -root -tree | grep -q '"Quillmere (퀼미어)": ("quillmere.exe"'; }
no_window_of_program() { ! xwininfo -root -tree | grep -q '("quillmere.exe"'; }
uninstaller_done() { [ ! -e "$installed/uninstall.exe" ]; }

[ -f "$setup" ] || fail "no $setup: run scripts/build-windows.sh"
local_app_data=$(windows_variable LOCALAPPDATA)
installed=$(winepath -u "$local_app_data\\Programs\\Quillmere")
shortcut=$(winepath -u "$(windows_variable APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs\\Quillmere.lnk")
documents="$(windows_variable USERPROFILE)\\Documents"
# What a run that stopped half-way left in the prefix, which the test command keeps.
send_to="$(winepath -u "$(windows_variable APPDATA)\\Microsoft\\Windows\\SendTo")/퀼미어.lnk"
rm -rf "$installed" "$shortcut" "$send_to"
for stale in "$key" "$progid" "$gpx" "$menu_entry"; do
  wine reg delete "$stale" /f >/dev/null 2>&1 || true
done
wine reg add "$gpx" /ve /d "$users_default" /f >/dev/null

echo "== installer: its window"
wine start /unix "$setup" </dev/null >/dev/null 2>&1
within_30_seconds setup_window || fail "the installer showed no window named 퀼미어 설치"
wine taskkill /f /im Quillmere-setup.exe >/dev/null  # before it installs anything

echo "== installer: silent install"
wine "$setup" /S || fail "the installer failed with status $?"
diff -r -x uninstall.exe "$dist" "$installed" || fail "the installed files differ from $dist"
[ -f "$installed/uninstall.exe" ] || fail "no uninstaller"
[ -f "$shortcut" ] || fail "no Start-menu shortcut at $shortcut"
install_location="$local_app_data\\Programs\\Quillmere"
program="$install_location\\bin\\quillmere.exe"
# As exported, with the backslashes of a .reg file.
reg_program=${program//\\/\\\\}
shortcut_names "$shortcut" "$program"
shortcut_names "$shortcut" "$documents"
holds_lines "the Apps & features entry" "$(uninstall_entry)" \
  "\"DisplayName\"=\"Quillmere (퀼미어)\"" \
  "\"DisplayIcon\"=\"$reg_program,0\"" \
  "\"DisplayVersion\"=\"$version\"" \
  "\"Publisher\"=\"Quillmere\"" \
  "\"InstallLocation\"=\"${install_location//\\/\\\\}\"" \
  "\"UninstallString\"=\"\\\"${install_location//\\/\\\\}\\\\uninstall.exe\\\"\"" \
  "\"QuietUninstallString\"=\"\\\"${install_location//\\/\\\\}\\\\uninstall.exe\\\" /S\"" \
  "\"NoModify\"=dword:00000001" \
  "\"NoRepair\"=dword:00000001"
size=$(uninstall_entry | sed -n 's/^"EstimatedSize"=dword://p')
[ -n "$size" ] && [ $((16#$size)) -ge $(($(du -sk "$dist" | cut -f1) / 2)) ] ||
  fail "the Apps & features entry's size is not that of the program: ${size:-none}"

echo "== installer: .gpx offered to the program"
open_file="@=\"\\\"$reg_program\\\" \\\"%1\\\"\""
holds_lines "the file type" "$(registry_key "$progid")" '@="GPX 트랙 파일"'
holds_lines "the file type's icon" "$(registry_key "$progid\\DefaultIcon")" "@=\"$reg_program,0\""
holds_lines "the file type's command" "$(registry_key "$progid\\shell\\open\\command")" "$open_file"
holds_lines "연결 프로그램" "$(registry_key "$gpx\\OpenWithProgids")" '"Quillmere.gpx"=hex(0):'
holds_lines "the user's .gpx" "$(registry_key "$gpx")" "@=\"$users_default\""
holds_lines "Explorer's menu entry" "$(registry_key "$menu_entry\\shell\\Quillmere.split")" \
  '@="퀼미어로 트랙 분리"' "\"Icon\"=\"$reg_program,0\""
holds_lines "Explorer's menu command" "$(registry_key "$menu_entry\\shell\\Quillmere.split\\command")" "$open_file"
[ -f "$send_to" ] || fail "no 보내기 shortcut at $send_to"
shortcut_names "$send_to" "$program"

echo "== installer: the program started from its shortcut"
# Its output goes nowhere: a program that hangs must not hold the caller's pipes open.
wine start /unix "$shortcut" </dev/null >/dev/null 2>&1
if ! within_30_seconds window_of_program; then
  wine taskkill /f /im quillmere.exe >/dev/null 2>&1 || true  # a box saying why it could not start
  fail "the installed program showed no window"
fi
wine taskkill /im quillmere.exe >/dev/null  # the close request the window's close button sends
within_30_seconds no_window_of_program || fail "the installed program did not end when asked to close"

echo "== installer: silent uninstall while the program runs"
wine start /unix "$shortcut" </dev/null >/dev/null 2>&1
within_30_seconds window_of_program || fail "the installed program showed no window"
before=$(cd "$installed" && find . | sort)
# _?= keeps the uninstaller from running a copy of itself, so that its status is this one's.
status=0
wine "$installed/uninstall.exe" /S "_?=$(winepath -w "$installed")" || status=$?
[ "$status" -eq 2 ] || fail "the uninstaller ended with status $status, not 2, while the program ran"
[ "$(cd "$installed" && find . | sort)" = "$before" ] || fail "the uninstaller removed files while the program ran"
[ -f "$shortcut" ] && [ -f "$send_to" ] && [ -n "$(uninstall_entry)" ] && [ -n "$(registry_key "$progid")" ] ||
  fail "the uninstaller removed a shortcut or a registry entry while the program ran"
wine taskkill /im quillmere.exe >/dev/null
within_30_seconds no_window_of_program || fail "the installed program did not end when asked to close"

echo "== installer: silent uninstall"
echo "mine" >"$installed/lib/notes.txt"
# The uninstaller runs from a copy of itself and returns at once; it removes its own file
# last but for the folder.
wine "$installed/uninstall.exe" /S || fail "the uninstaller failed with status $?"
within_30_seconds uninstaller_done || fail "the uninstaller did not finish"
left=$(cd "$installed" && find . | sort | tr '\n' ' ')
[ "$left" = ". ./lib ./lib/notes.txt " ] || fail "the uninstaller left more or less than the user's file: $left"
[ ! -e "$shortcut" ] || fail "the uninstaller left the shortcut"
[ -z "$(uninstall_entry)" ] || fail "the uninstaller left the Apps & features entry"
[ ! -e "$send_to" ] || fail "the uninstaller left the 보내기 shortcut"
[ -z "$(registry_key "$progid")" ] || fail "the uninstaller left the file type"
[ -z "$(registry_key "$menu_entry")" ] || fail "the uninstaller left Explorer's menu entry"
users_gpx=$(registry_key "$gpx")
holds_lines "the user's .gpx" "$users_gpx" "@=\"$users_default\""
! grep -q Quillmere <<<"$users_gpx" || fail "the uninstaller left the program in the user's .gpx:"$'\n'"$users_gpx"
rm -r "$installed"
wine reg delete "$gpx" /f >/dev/null
echo "== installer: all well"
