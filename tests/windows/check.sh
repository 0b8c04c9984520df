#!/usr/bin/env bash
# The Windows build under Wine plays the same game as the native build:
# the determinism scripts give the same traces, WAV files and snapshots
# byte for byte, and so does a random script of 20 minutes of play; names
# with letters outside ASCII work for every file a run reads and writes;
# the run's files are checked as on Linux; a Linux and a Windows game play
# one network game; the window shows what the Linux window shows and takes
# keys.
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
# A new Wine folder is made by its first program, which says so on stderr:
# made here, so that the runs' stderr holds only the game's.
# (wineboot returns once the folder is made; Wine's own services go on
# running, so that waiting for its server to end would wait for ever.)
wineboot --init >/dev/null 2>&1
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

# The checks of a run's files before it starts, as Windows answers them:
# exit status wanted, then the options. A refused run changes no file.
files=$work/files
mkdir -p "$files"
ln -s "$files/a.jsonl" "$files/link.wav"
refusals=(
  "0 --trace $files/a.jsonl --wav $files/b.wav"
  "2 --trace $files/a.jsonl --wav $files/../files/a.jsonl"
  "2 --trace $files/a.jsonl --wav $files/link.wav"
  "2 --trace $files/none/t.jsonl"
  "2 --trace $native/data/ZAMBRO.SFT"
  "2 --trace $files/a.jsonl --snap $files/a.jsonl"
  "0 --trace NUL --wav NUL"
)
for case in "${refusals[@]}"; do
  read -r want options <<< "$case"
  echo kept > "$files/a.jsonl"
  echo kept > "$files/b.wav"
  # shellcheck disable=SC2086
  "$wined" --headless --data "$native/data" --script "$here/../determinism/two_people.txt" --max-ms 1000 $options \
    >/dev/null 2>"$files/err"
  got=$?
  if [ $got -ne "$want" ] || { [ "$want" -ne 0 ] && [ "$(cat "$files/a.jsonl" "$files/b.wav")" != "$(printf 'kept\nkept')" ]; }; then
    echo "FAILED under Wine: $options: exit status $got, not $want, or a refused run changed a file: $(head -c 300 "$files/err")"
    failed=1
  fi
done
# Without fudbal.exe beside it, the console program says so.
mkdir -p "$work/alone"
cp "$win/fudbal-console.exe" "$work/alone/"
WINEPREFIX=$WINEPREFIX timeout 120 wine "$work/alone/fudbal-console.exe" --data "Z:$native/data" 2>"$work/alone/err"
got=$?
if [ $got -ne 1 ] || ! grep -q "the window program is missing" "$work/alone/err"; then
  echo "FAILED under Wine: without fudbal.exe, exit status $got: $(head -c 300 "$work/alone/err")"
  failed=1
fi
[ $failed -eq 0 ] && echo "same   the run's file checks under Wine (${#refusals[@]} cases) and a missing window program"

# A network game on this machine's loopback: the native build hosts, the
# Windows build under Wine joins; both must play the same match.
net=$work/net
mkdir -p "$net"
printf '500 tap Enter\n1500 tap V\n3000 tap Enter\n25000 tap KP6\n26000 tap Enter\n' > "$net/host.txt"
printf '24000 tap W\n25500 tap A\n' > "$net/guest.txt"
port=$((20000 + $$ % 20000))
timeout 120 "$native/fudbal" --headless --data "$native/data" --host $port --script "$net/host.txt" \
  --trace "$net/host.jsonl" --exit-at-setup 2 >/dev/null 2>"$net/host.err" &
host=$!
for _ in $(seq 100); do grep -q "waiting for the other player" "$net/host.err" && break; sleep 0.1; done
# The host tells the game's code: "fudbal --join ADDRESS:PORT CODE".
code=$(sed -n 's/^ *fudbal --join [^ ]* //p' "$net/host.err")
"$wined" --headless --data "$native/data" --join 127.0.0.1:$port "$code" --script "$net/guest.txt" --trace "$net/guest.jsonl" \
  --exit-at-setup 2 >/dev/null 2>"$net/guest.err"
guest_code=$?
# A host whose guest was turned away waits for another: not for long.
for _ in $(seq 300); do kill -0 $host 2>/dev/null || break; sleep 0.1; done
kill $host 2>/dev/null
wait $host
host_code=$?
if [ $host_code -ne 0 ] || [ $guest_code -ne 0 ] || ! cmp -s "$net/host.jsonl" "$net/guest.jsonl" ||
   ! grep -q '"ev":"walkoff"' "$net/host.jsonl"; then
  echo "FAILED a network game of Linux and Windows: exit status $host_code and $guest_code, or two matches"
  head -c 300 "$net/host.err" "$net/guest.err"
  failed=1
else
  echo "same   a network game, Linux hosting and Windows joining: $(wc -l < "$net/host.jsonl") trace lines on both"
fi

"$here/window_under_wine.sh" "$native" "$win" || failed=1
if [ $failed -eq 0 ]; then rm -rf "$work"; else echo "runs kept in $work"; fi
exit $failed
