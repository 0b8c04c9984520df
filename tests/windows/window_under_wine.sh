#!/usr/bin/env bash
# The Windows build's window under Wine, on a virtual X server: it opens,
# shows the joystick screen pixel for pixel as the Linux window does, and a
# key sent by xdotool reaches the game (Enter leaves the joystick screen:
# the trace says so), F12 takes a screenshot, and F10 ends it with status
# 0, leaving the settings, the kept game and the screenshot in the user's
# Windows folders. It is started as a player in a console starts it:
# fudbal-console.exe without --headless. Ctrl+C in that console ends the
# window game as cleanly as closing its window.
#
#   tests/windows/window_under_wine.sh <native-build> <windows-build>
set -u
if [ $# -ne 2 ]; then
  echo "usage: $0 <native-build> <windows-build>" >&2
  exit 2
fi
native=$(cd "$1" 2>/dev/null && pwd) || { echo "$0: no build folder $1" >&2; exit 2; }
win=$(cd "$2" 2>/dev/null && pwd) || { echo "$0: no build folder $2" >&2; exit 2; }
if [ -z "${FUDBAL_XVFB:-}" ]; then
  for tool in xvfb-run xdotool xwd wine; do
    command -v $tool >/dev/null || { echo "$0: $tool is not installed" >&2; exit 2; }
  done
  exec env -u DISPLAY FUDBAL_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/fudbal-wine-window-XXXXXX")
# SDL's own renderer on both: the graphics cards' (OpenGL here, Direct3D
# under Wine) place the edges of a stretched pixel by their own rules.
export SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
export WINEPREFIX=${WINEPREFIX:-$win/wine} WINEDEBUG=-all WINEARCH=win64
wineboot --init >/dev/null 2>&1
pid=""
fail() {
  echo "FAILED: $*"
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  wineserver -k 2>/dev/null  # and what of Wine's it left
  echo "kept in $work"
  exit 1
}

# shoot <name> <command...>: starts a window game, waits for its window,
# takes its picture once the joystick screen is drawn (its first second
# has passed), sends Enter, then F10, and waits for the end.
shoot() {
  local name=$1
  shift
  "$@" --scale 3 --trace "$work/$name.jsonl" 2>"$work/$name.err" &
  pid=$!
  local window
  window=$(timeout 60 xdotool search --sync --onlyvisible --name '^fudbal$' | head -n 1)
  [ -n "$window" ] || fail "$name: no window appeared"
  sleep 2
  xwd -silent -id "$window" > "$work/$name.xwd" || fail "$name: no screenshot"
  xdotool windowfocus --sync "$window"
  xdotool key F12
  xdotool key Return
  for _ in $(seq 100); do grep -q '"name":"adapter"' "$work/$name.jsonl" 2>/dev/null && break; sleep 0.1; done
  xdotool key F10
  for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "$name: the window did not quit on F10"
  wait "$pid"
  local rc=$?
  pid=""
  [ $rc -eq 0 ] || fail "$name: exit status $rc: $(head -c 500 "$work/$name.err")"
  grep -q '"name":"adapter"' "$work/$name.jsonl" || fail "$name: Enter did not reach the game"
}

shoot linux "$native/fudbal" --data "$native/data"
# The console program hands the window to fudbal.exe and waits for it. The
# window keeps its settings, the game and the screenshot (F12) in the
# user's Windows folders.
user_folder="$WINEPREFIX/drive_c/users/$(id -un)/AppData"
count() { find "$user_folder/Local/fudbal/$1" -name "$2" 2>/dev/null | wc -l; }
games=$(count games 'game-*.txt') shots=$(count screenshots 'fudbal-*.png')
shoot wine wine "$win/fudbal-console.exe" --data "Z:$native/data"
[ -s "$user_folder/Roaming/fudbal/fudbal.conf" ] || fail "no settings in %APPDATA%\\fudbal\\fudbal.conf"
[ "$(count games 'game-*.txt')" -eq $((games + 1)) ] || fail "the game was not kept in %LOCALAPPDATA%\\fudbal\\games"
[ "$(count screenshots 'fudbal-*.png')" -eq $((shots + 1)) ] ||
  fail "F12 put no screenshot in %LOCALAPPDATA%\\fudbal\\screenshots"
# Ctrl+C in the console (SIGINT to Wine, which makes it one) closes the
# window of the program that has no console, and the game ends as a closed
# window does: the trace ends with status 0.
wine "$win/fudbal-console.exe" --data "Z:$native/data" --trace "$work/stop.jsonl" 2>"$work/stop.err" &
pid=$!
[ -n "$(timeout 60 xdotool search --sync --onlyvisible --name '^fudbal$' | head -n 1)" ] || fail "stop: no window appeared"
kill -INT $pid
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "Ctrl+C did not end the window game"
wait "$pid"
rc=$?
pid=""
[ $rc -eq 0 ] && tail -n 1 "$work/stop.jsonl" | grep -q '"ev":"end".*"code":0' ||
  fail "after Ctrl+C: exit status $rc, trace ending $(tail -n 1 "$work/stop.jsonl")"

# The pixels are the last width x height x 4 bytes of each XWD file (the
# header before them names the window and its place); of each pixel's four
# bytes, one is padding.
same_pixels() {
  perl -e 'local $/; my @p; for my $f (@ARGV[0, 1]) { open(my $h, "<", $f) or exit 2; push @p, substr(<$h>, -$ARGV[2]) }
           my $x = $p[0] ^ $p[1]; $x =~ s/(...)./$1/gs; exit($x =~ /[^\0]/ ? 1 : 0)' "$1" "$2" $((960 * 720 * 4))
}
same_pixels "$work/linux.xwd" "$work/wine.xwd" ||
  fail "the joystick screen under Wine differs from the Linux window's (linux.xwd, wine.xwd)"
wineserver -k 2>/dev/null
echo "same   joystick screen in the Linux window and under Wine; F12, Enter and F10 reached the game under Wine;"
echo "       settings, the kept game and the screenshot in the user's Windows folders; Ctrl+C ended it cleanly"
rm -rf "$work"
