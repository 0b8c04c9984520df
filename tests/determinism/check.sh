#!/usr/bin/env bash
# The same input gives the same match whatever built the program: every
# script of this folder is played headless by the fudbal of each build
# given, and the traces, the speaker's WAV files and snapshots of the
# screen must be the same byte for byte. Give builds that differ in
# compiler and in optimisation (gcc and clang, a debug build and an
# optimised one).
#
#   tests/determinism/check.sh <build-dir> <build-dir>...
#
# Each script says on a "# needs:" line what its first build's run must
# show, so that a script that no longer reaches a goal or a restart is
# noticed: team2=N (team 2's control in the first match), event names
# (goal, replay) and restart kinds (throwIn, corner, goalKick, freeKick,
# penalty). The first build also plays back the recording of its own run,
# which must give the same trace again.
set -u

if [ $# -lt 2 ]; then
  echo "usage: $0 <build-dir> <build-dir>..." >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
builds=()
for b in "$@"; do
  d=$(cd "$b" 2>/dev/null && pwd) || { echo "$0: no build folder $b" >&2; exit 2; }
  [ -x "$d/fudbal" ] || { echo "$0: $d/fudbal is not built" >&2; exit 2; }
  builds+=("$d")
done
work=$(mktemp -d "${TMPDIR:-/tmp}/fudbal-determinism-XXXXXX")
failed=0

# play <build> <script> <out-prefix> [options]: one headless run; its exit
# code must be 0 and its stderr empty.
play() {
  local build=$1 script=$2 out=$3
  shift 3
  "$build/fudbal" --headless --data "$build/data" --script "$script" --trace "$out.jsonl" "$@" \
    >/dev/null 2>"$out.err"
  local rc=$?
  if [ $rc -ne 0 ] || [ -s "$out.err" ]; then
    echo "FAILED $(basename "$script") with $build: exit code $rc"
    head -n 20 "$out.err" | sed 's/^/    /'
    return 1
  fi
}

# needs <trace> <script>: what the script's "# needs:" line asks of the trace.
needs() {
  local trace=$1 script=$2 missing=()
  local want
  for want in $(sed -n 's/^# needs: *//p' "$script"); do
    case $want in
      team2=*)
        grep -m 1 '"name":"match"' "$trace" | grep -q "\"controls\":\[1,${want#team2=}\]" || missing+=("$want") ;;
      throwIn|corner|goalKick|freeKick|penalty)
        grep -qE "\"$want\":-?1[,}]" "$trace" || missing+=("$want") ;;
      *)
        grep -q "\"ev\":\"$want\"" "$trace" || missing+=("$want") ;;
    esac
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "FAILED $(basename "$script"): the run shows no ${missing[*]}"
    return 1
  fi
}

for script in "$here"/*.txt; do
  name=$(basename "$script" .txt)
  ref=""
  bad=0
  for i in "${!builds[@]}"; do
    b=${builds[$i]}
    out=$work/$name.$i
    mkdir -p "$out.snap"
    play "$b" "$script" "$out" --wav "$out.wav" --snap "$out.snap" --snap-every 40 || { bad=1; continue; }
    if [ -z "$ref" ]; then
      ref=$out
      refbuild=$b
      needs "$out.jsonl" "$script" || bad=1
      if play "$b" "$script" "$out.rec" --record "$out.rec.txt" && play "$b" "$out.rec.txt" "$out.back"; then
        cmp -s "$out.rec.jsonl" "$out.back.jsonl" ||
          { echo "FAILED $name: its recording played back gives another trace"; bad=1; }
      else
        bad=1
      fi
      continue
    fi
    for kind in jsonl wav; do
      if ! cmp -s "$ref.$kind" "$out.$kind"; then
        echo "FAILED $name: the $kind of $b differs from that of $refbuild"
        [ $kind = jsonl ] && diff "$ref.jsonl" "$out.jsonl" | head -n 6 | cut -c 1-300 | sed 's/^/    /'
        bad=1
      fi
    done
    if ! diff -rq "$ref.snap" "$out.snap" >/dev/null; then
      echo "FAILED $name: the snapshots of $b differ from those of $refbuild"
      diff -rq "$ref.snap" "$out.snap" | head -n 4 | sed 's/^/    /'
      bad=1
    fi
  done
  if [ $bad -eq 0 ]; then
    printf 'same   %-20s %s trace lines, %s snapshots, %s bytes of sound, in %s builds\n' "$name" \
      "$(wc -l <"$ref.jsonl")" "$(ls "$ref.snap" | wc -l)" "$(wc -c <"$ref.wav")" "${#builds[@]}"
  fi
  failed=$((failed | bad))
done
if [ $failed -eq 0 ]; then rm -rf "$work"; else echo "runs kept in $work"; fi
exit $failed
