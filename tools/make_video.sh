#!/usr/bin/env bash
# A recording (a kept game, or a --record file) as a video: the recording is
# played headless with a snapshot every 40 ms of game time (25 pictures a
# second) and the speaker's sound, and ffmpeg joins them.
#
#   tools/make_video.sh RECORDING OUT.mp4 [FUDBAL] [DATA]
#   fudbal-video RECORDING OUT.mp4 [FUDBAL] [DATA]       (installed)
#
# FUDBAL is the program (default: build/fudbal; installed, the fudbal
# beside it), DATA its data folder (default: the folder data beside the
# program, else the program's own). Needs ffmpeg (apt-get install ffmpeg).
# The pictures are enlarged 3 times at 4:3.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 RECORDING OUT.mp4 [FUDBAL] [DATA]" >&2
  exit 2
fi
recording=$1 out=$2
here=$(cd "$(dirname "$0")" && pwd)
if [ "$(basename "$0")" = fudbal-video ]; then
  fudbal=${3:-$here/fudbal}
else
  fudbal=${3:-$here/../build/fudbal}
fi
data=${4:-$(dirname "$fudbal")/data}
data_option=()
[ -n "${4:-}" ] || [ -d "$data" ] && data_option=(--data "$data")
command -v ffmpeg >/dev/null || { echo "$0: ffmpeg is needed: apt-get install ffmpeg" >&2; exit 1; }
[ -r "$recording" ] || { echo "$0: cannot read $recording" >&2; exit 1; }
# Said before the minutes of playing, not by ffmpeg after them.
[ -d "$(dirname "$out")" ] && [ -w "$(dirname "$out")" ] ||
  { echo "$0: cannot write $out: no folder $(dirname "$out") to write in" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/fudbal-video-XXXXXX")
trap 'rm -rf "$work"' EXIT
# The run's length: the last event's time, and a second more.
last=$(awk '$1 ~ /^[0-9]+$/ { t = $1 } END { print t + 1000 }' "$recording")
# One argument may be at most 128 KiB long, some 13 minutes of snapshot
# times: they go to the program a span at a time, each span a run of the
# recording from its start to the span's end. The last run, to the end,
# writes the sound. ffmpeg takes the pictures from a list, 40 ms each.
span=400000
list=$work/pictures.txt
echo "ffconcat version 1.0" >"$list"
for ((from = 0, run = 0; from <= last; from += span, run++)); do
  to=$((from + span - 40 < last ? from + span - 40 : last))
  end=$((to + 40 < last ? to + 40 : last))
  sound=()
  [ "$to" -lt "$last" ] || sound=(--wav "$work/sound.wav")
  "$fudbal" --headless "${data_option[@]}" --script "$recording" --max-ms "$end" \
    --snap "$work/snap$run" --snap-at "$(seq -s, "$from" 40 "$to")" "${sound[@]}" >/dev/null
  # Snapshots are named by frame number, a second one at the same frame -2,
  # -3, ...: listed in the order they were taken.
  ls "$work/snap$run" | sed 's/\.png$//' | awk -F- '{ print $1, ($2 == "" ? 1 : $2), $0 }' |
    sort -k1,1n -k2,2n | awk -v dir="$work/snap$run" -v q="'" '{ printf "file %s%s/%s.png%s\nduration 0.04\n", q, dir, $3, q }' >>"$list"
done
n=$(grep -c '^file ' "$list")
ffmpeg -loglevel error -y -f concat -safe 0 -i "$list" -i "$work/sound.wav" \
  -vf "fps=25,scale=960:720:flags=neighbor,format=yuv420p" -c:v libx264 -c:a aac -shortest "$out"
echo "$out: $n pictures, $(awk "BEGIN { print $n / 25 }") s"
