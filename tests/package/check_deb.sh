#!/usr/bin/env bash
# The Debian package on this machine, as a player gets it: installed with
# apt-get, a scripted match played headless by the installed program from
# an empty folder (so that it must find its installed data), a windowed run
# handed to the installed window program, then removed
# with apt-get purge, leaving not one of its files behind. Given a built
# fudbal as well, the installed program's trace must be that program's,
# byte for byte.
#
#   tests/package/check_deb.sh <fudbal_VERSION_ARCH.deb> [<build-dir>]
#
# Run as root on a machine where fudbal is not installed yet.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 <package.deb> [<build-dir>]" >&2
  exit 2
fi
deb=$(realpath "$1")
reference=${2:+$(realpath "$2")}
here=$(cd "$(dirname "$0")/.." && pwd)
script=$here/determinism/two_people.txt
name=$(dpkg-deb -f "$deb" Package)
version=$(dpkg-deb -f "$deb" Version)
if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'install ok installed'; then
  echo "$0: $name is installed already; this check would remove it" >&2
  exit 2
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/fudbal-package-XXXXXX")
fail() { echo "FAILED: $*"; echo "kept in $work"; exit 1; }

# Every file and link of the package, as installed paths ("./usr/x" -> "/usr/x").
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -n 's|^\./|/|; /[^/]$/p' >"$work/files"
[ -s "$work/files" ] || fail "$deb holds no files"

apt-get install -y "$deb" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "apt-get install"; }
program=$(grep -m 1 '^/usr/games/' "$work/files") || fail "no program in /usr/games"
echo "installed $name $version: $(wc -l <"$work/files") files, the program $program"

[ "$("$program" --version)" = "fudbal $version" ] || fail "$program --version says $("$program" --version)"

# For software centres: the AppStream file, valid to the letter and naming
# the package's version; the icon at every size and as SVG; the video tool
# beside the program, with its manual page.
metainfo=$(grep -m 1 '^/usr/share/metainfo/.*\.metainfo\.xml$' "$work/files") || fail "no AppStream file"
appstreamcli validate --pedantic --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log"; fail "appstreamcli validate --pedantic $metainfo"; }
grep -q "<release version=\"${version%%-*}\"" "$metainfo" || fail "$metainfo names no release $version"
for icon in 32x32/apps/fudbal.png 48x48/apps/fudbal.png 64x64/apps/fudbal.png 128x128/apps/fudbal.png \
  256x256/apps/fudbal.png scalable/apps/fudbal.svg; do
  [ -s "/usr/share/icons/hicolor/$icon" ] || fail "no icon $icon"
done
[ -x "$(dirname "$program")/fudbal-video" ] || fail "no fudbal-video beside $program"
[ -s /usr/share/man/man6/fudbal-video.6.gz ] || fail "no manual page for fudbal-video"
echo "AppStream file valid, icons at 32 to 256 pixels and SVG, fudbal-video"

# Without a display the installed window program must be reached, and say so
# (its settings folders are the check's, not root's).
set +e
(cd /tmp && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 XDG_CONFIG_HOME="$work/config" \
  XDG_DATA_HOME="$work/data" "$program" >/dev/null 2>"$work/window.err")
code=$?
set -e
[ $code -eq 1 ] && grep -q '^fudbal: cannot open a window' "$work/window.err" ||
  fail "a windowed run did not reach the window program: code $code, $(head -c 300 "$work/window.err")"

mkdir "$work/empty"
(cd "$work/empty" && "$program" --headless --script "$script" --trace "$work/installed.jsonl" \
  >/dev/null 2>"$work/installed.err") || fail "the match ended with code $? ($(head -c 300 "$work/installed.err"))"
[ -z "$(ls -A "$work/empty")" ] || fail "the run wrote into the folder it was started in"
trace=$work/installed.jsonl
tail -n 1 "$trace" | grep -q '"ev":"end".*"code":0' || fail "the trace does not end with code 0: $(tail -n 1 "$trace")"
grep -q '"ev":"screen".*"name":"match"' "$trace" || fail "no match was started"
[ "$(grep -c '"ev":"walkon"' "$trace")" -ge 2 ] || fail "the match has no second half"
grep -q '"ev":"goal"' "$trace" || fail "the match has no goal"
echo "played: $(grep -c '"ev":"frame"' "$trace") frames, $(grep -c '"ev":"goal"' "$trace") goals, end code 0"
if [ -n "$reference" ]; then
  "$reference/fudbal" --headless --data "$reference/data" --script "$script" --trace "$work/built.jsonl" \
    >/dev/null 2>&1 || fail "$reference/fudbal could not play the match"
  cmp -s "$trace" "$work/built.jsonl" || fail "the installed program's trace differs from $reference/fudbal's"
  echo "the same trace as $reference/fudbal"
fi

apt-get purge -y "$name" >"$work/purge.log" 2>&1 || { cat "$work/purge.log"; fail "apt-get purge"; }
! dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'installed' || fail "$name is still installed"
left=$(while read -r f; do if [ -e "$f" ] || [ -L "$f" ]; then echo "$f"; fi; done <"$work/files")
[ -z "$left" ] || fail "files left after the purge: $left"
for dir in /usr/share/games/"$name" /usr/share/doc/"$name"; do
  [ ! -e "$dir" ] || fail "$dir is left after the purge"
done
echo "purged: no file of $name is left"
rm -rf "$work"
