#!/usr/bin/env bash
# A game played in the real window, under a virtual X server, with real
# keys from xdotool, and recorded with --record; the recording played back
# headless must give the same trace. The times differ (the window's are
# when the game got round to each thing on the real clock, the headless
# ones exact), so the traces are compared without their "ms" fields: every
# screen, whistle, walk and frame of play must be the same, in the same order.
#
#   tests/determinism/window_replay.sh <build-dir>
#
# Needs Xvfb (xvfb-run) and xdotool. The run takes about half a minute of
# real time: the walk-on alone lasts 18 s.
set -u

if [ $# -ne 1 ]; then
  echo "usage: $0 <build-dir>" >&2
  exit 2
fi
build=$(cd "$1" 2>/dev/null && pwd) || { echo "$0: no build folder $1" >&2; exit 2; }
[ -x "$build/fudbal" ] || { echo "$0: $build/fudbal is not built" >&2; exit 2; }
if [ -z "${FUDBAL_XVFB:-}" ]; then
  for tool in xvfb-run xdotool; do
    command -v $tool >/dev/null || { echo "$0: $tool is not installed" >&2; exit 2; }
  done
  # A server of our own, so that a display the user has is left alone.
  exec env -u DISPLAY FUDBAL_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/fudbal-window-XXXXXX")
# No sound device is needed: without one the window plays silently.
export SDL_AUDIODRIVER=dummy
# The window's settings and the libraries' caches stay in the run's folder,
# out of the home of whoever runs the check.
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache

"$build/fudbal" --data "$build/data" --record "$work/window.txt" --trace "$work/window.jsonl" \
  2>"$work/window.err" &
pid=$!
fail() {
  echo "FAILED: $*"
  kill "$pid" 2>/dev/null
  echo "kept in $work"
  exit 1
}
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^fudbal$' | head -n 1)
[ -n "$window" ] || fail "no window appeared"
xdotool windowfocus --sync "$window"

# press <key> <seconds held>; the keys go to the focused window.
press() {
  xdotool keydown "$1"
  sleep "$2"
  xdotool keyup "$1"
}
sleep 0.5
press Return 0.1   # the joystick screen
sleep 0.7
press v 0.1        # VGA
sleep 0.7
press F2 0.1       # team 2 on the letter keys
sleep 0.5
press Return 0.1   # the match
# Team 1 runs during the walk-on and after the kickoff, team 2 now and then,
# and both kick.
sleep 19
press KP_9 1.2
press KP_6 0.8
press Return 0.4
press e 0.5
press a 0.3
press KP_4 0.6
press BackSpace 0.3
press KP_2 0.5
sleep 1
# F10, the window's own quit: the run ends with a quit, recorded in its
# place. (A stop signal would end it too, but as a killed run, with no quit
# for the recording to play back.)
xdotool key F10
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the window did not quit on F10"
wait "$pid"
rc=$?
[ $rc -eq 0 ] || fail "the windowed run ended with $rc: $(head -c 600 "$work/window.err")"
grep -q '"ev":"frame"' "$work/window.jsonl" || fail "the windowed run played no frame"
tail -n 1 "$work/window.txt" | grep -q ' quit$' || fail "the recording does not end with the quit"
for key in Enter V F2 KP9 KP6 E A KP4 Backspace KP2; do
  grep -qE " down $key( |\$)" "$work/window.txt" || fail "the window did not get the key $key"
done

"$build/fudbal" --headless --data "$build/data" --script "$work/window.txt" --trace "$work/headless.jsonl" \
  2>"$work/headless.err" || fail "the recording played back ended with $?: $(head -c 600 "$work/headless.err")"

strip() { sed -E 's/"ms":[-+0-9.eE]+,?//' "$1"; }
if ! diff <(strip "$work/window.jsonl") <(strip "$work/headless.jsonl") >"$work/diff.txt"; then
  head -n 8 "$work/diff.txt" | cut -c 1-300 | sed 's/^/    /'
  fail "the recording played back headless gives another trace"
fi
frames=$(grep -c '"ev":"frame"' "$work/window.jsonl")
echo "same   the window's run and its recording played back headless: $(wc -l <"$work/window.jsonl") trace lines, $frames frames, $(grep -vc '^#' "$work/window.txt") input events"
rm -rf "$work"
