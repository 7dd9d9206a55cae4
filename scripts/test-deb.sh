#!/usr/bin/env bash
# Builds the Debian package (scripts/build-deb.sh) and checks it as a person installing it
# would meet it: lintian finds no error and no warning; its files unpacked by dpkg into an
# empty root are the program, its desktop entry (valid, opening GPX files), the GPX MIME
# type (which makes a .GPX file application/gpx+xml), its icon, its manual page in
# English and in Korean, its copyright and changelog, and nothing else; every dependency
# and recommendation resolves from the archive for a system that has nothing installed; and the unpacked program, with only Debian's
# libraries beside it, opens its window in a private Xvfb server.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh xvfb xauth x11-utils desktop-file-utils shared-mime-info libglib2.0-bin lintian
# apt resolves the package's dependencies from its lists, which a fresh machine may lack.
if ! compgen -G '/var/lib/apt/lists/*_Packages*' >/dev/null; then
  if [ "$(id -u)" -ne 0 ]; then sudo apt-get update -qq; else apt-get update -qq; fi
fi

deb=$(scripts/build-deb.sh | tail -n1)
echo "== Checking $deb"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "test-deb: $*" >&2; exit 1; }

findings=$(lintian --fail-on error,warning "$deb" 2>&1) || fail "lintian finds:"$'\n'"$findings"

mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --unpack "$deb" >/dev/null
expected="/usr/bin/quillmere
/usr/share/applications/quillmere.desktop
/usr/share/doc/quillmere/changelog.gz
/usr/share/doc/quillmere/copyright
/usr/share/icons/hicolor/256x256/apps/quillmere.png
/usr/share/icons/hicolor/48x48/apps/quillmere.png
/usr/share/man/ko/man1/quillmere.1.gz
/usr/share/man/man1/quillmere.1.gz
/usr/share/mime/packages/quillmere.xml"
files=$(cd "$root" && find usr -not -type d | sed 's|^|/|' | sort)
[ "$files" = "$expected" ] || fail "the package holds"$'\n'"$files"$'\n'"instead of"$'\n'"$expected"
entry="$root/usr/share/applications/quillmere.desktop"
desktop-file-validate "$entry" || fail "the desktop entry is not valid"
# A file manager offers the program for a GPX file and hands it the files chosen.
grep -qx 'MimeType=application/gpx+xml;' "$entry" && grep -qx 'Exec=quillmere %F' "$entry" ||
  fail "the desktop entry does not open GPX files"
# The package's MIME type alone, in a database of its own, names an upper-case .GPX (as GPS
# devices write it) application/gpx+xml; an empty database would leave it text/plain.
mkdir -p "$root/mime/packages"
cp "$root/usr/share/mime/packages/quillmere.xml" "$root/mime/packages/"
own_mime=(env XDG_DATA_HOME="$root" XDG_DATA_DIRS="$root")
"${own_mime[@]}" update-mime-database "$root/mime"
printf '<?xml version="1.0"?>\n<gpx xmlns="http://www.topografix.com/GPX/1/1" version="1.1"/>\n' >"$root/TRACKS.GPX"
type=$("${own_mime[@]}" gio info -a standard::content-type "$root/TRACKS.GPX" |
  sed -n 's/^ *standard::content-type: //p')
[ "$type" = application/gpx+xml ] || fail "the package's MIME type names TRACKS.GPX $type"
cmp -s res/quillmere.png "$root/usr/share/icons/hicolor/256x256/apps/quillmere.png" &&
  cmp -s res/quillmere-48.png "$root/usr/share/icons/hicolor/48x48/apps/quillmere.png" || fail "the icons differ from res/"

# An empty status file stands for a system with nothing installed: apt must find every
# dependency, and the recommended tkdnd and xdg-utils, in the archive.
simulated=$(apt-get install --simulate -o Dir::State::status=/dev/null "./$deb" 2>&1) ||
  fail "the dependencies do not resolve:"$'\n'"$simulated"
for recommended in tkdnd xdg-utils; do
  grep -q "^Inst $recommended " <<<"$simulated" || fail "$recommended is not recommended or not in the archive"
done
echo "dependencies: $(dpkg-deb -f "$deb" Depends); recommended: $(dpkg-deb -f "$deb" Recommends)"

# The window appears, with its title and the class that the desktop entry names, or the
# test fails when the program ends or 20 s have passed.
xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" bash -euo pipefail -c '
  cd "$1"
  "$1/usr/bin/quillmere" &
  program=$!
  for _ in $(seq 200); do
    if xwininfo -root -tree | grep -qF "\"Quillmere (퀼미어)\": (\"quillmere\" \"Quillmere\")"; then
      kill "$program"
      wait "$program" || true
      echo "the installed program opened its window"
      exit 0
    fi
    kill -0 "$program" 2>/dev/null || { wait "$program" || true; echo "test-deb: the program ended" >&2; exit 1; }
    sleep 0.1
  done
  kill "$program"
  echo "test-deb: no window after 20 s" >&2
  exit 1
' test-deb "$root"
