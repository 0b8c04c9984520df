#!/usr/bin/env bash
# The Windows build under Wine plays the same game as the native build:
# the determinism scripts give the same traces, WAV files and snapshots
# byte for byte, and so does a random script of 20 minutes of play; names
# with letters outside ASCII work for every file a run reads and writes;
# the window shows what the Linux window shows and takes keys.
#
#   tests/windows/check.sh <native-build> <windows-build>
#
# Wine's files stay in <windows-build>/wine; its server is ended at the end.
set -u
if [ $# -ne 2 ]; then
  echo "usage: $0 <native-build> <windows-build>" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
native=$(cd "$1" 2>/dev/null && pwd) || { echo "$0: no build folder $1" >&2; exit 2; }
win=$(cd "$2" 2>/dev/null && pwd) || { echo "$0: no build folder $2" >&2; exit 2; }
export WINEPREFIX=${WINEPREFIX:-$win/wine} WINEDEBUG=-all WINEARCH=win64
trap 'wineserver -k 2>/dev/null' EXIT
work=$(mktemp -d "${TMPDIR:-/tmp}/fudbal-windows-XXXXXX")
failed=0
"$here/wine_build.sh" "$win" "$work/under-wine"
wined=$work/under-wine/fudbal

"$here/../determinism/check.sh" "$native" "$work/under-wine" || failed=1

# play <fudbal> <script> <out-prefix>: trace, WAV and snapshots of one run.
play() {
  mkdir -p "$3.snap"
  "$1" --headless --data "$native/data" --script "$2" --trace "$3.jsonl" --wav "$3.wav" --snap "$3.snap" \
    --snap-every 500 >/dev/null 2>"$3.err" || { echo "FAILED $(basename "$3"): exit code $?: $(head -c 300 "$3.err")"; return 1; }
}
# same <a> <b> <what>
same() {
  cmp -s "$1.jsonl" "$2.jsonl" && cmp -s "$1.wav" "$2.wav" && diff -rq "$1.snap" "$2.snap" >/dev/null && return 0
  echo "FAILED $3: the run under Wine differs from the native one"
  diff "$1.jsonl" "$2.jsonl" | head -n 6 | cut -c 1-300 | sed 's/^/    /'
  return 1
}

"$native/random_script" random 28 3 v 20 > "$work/random.txt"
if play "$native/fudbal" "$work/random.txt" "$work/random.native" && play "$wined" "$work/random.txt" "$work/random.wine" &&
   same "$work/random.native" "$work/random.wine" "a random script of 20 minutes"; then
  echo "same   random, 20 minutes    $(wc -l < "$work/random.native.jsonl") trace lines, $(ls "$work/random.native.snap" | wc -l) snapshots"
else
  failed=1
fi

# Every file of a run named outside ASCII: the script, the trace, the WAV
# file and the snapshot folder.
odd="$work/Šiška čćž ü"
mkdir -p "$odd"
cp "$here/../determinism/two_people.txt" "$odd/skripta ž.txt"
if play "$native/fudbal" "$odd/skripta ž.txt" "$work/odd.native" && play "$wined" "$odd/skripta ž.txt" "$odd/trag č" &&
   same "$work/odd.native" "$odd/trag č" "names outside ASCII"; then
  echo "same   names outside ASCII   $(ls "$odd" | tr "\n" " ")"
else
  failed=1
fi

"$here/window_under_wine.sh" "$native" "$win" || failed=1
if [ $failed -eq 0 ]; then rm -rf "$work"; else echo "runs kept in $work"; fi
exit $failed
