#!/usr/bin/env bash
# A recording (a kept game, or a --record file) as a video: the recording is
# played headless with a snapshot every 40 ms of game time (25 pictures a
# second) and the speaker's sound, and ffmpeg joins them.
#
#   tools/make_video.sh RECORDING OUT.mp4 [FUDBAL] [DATA]
#
# FUDBAL is the program (default: build/fudbal), DATA its data folder
# (default: the program's data folder beside it). Needs ffmpeg
# (apt-get install ffmpeg). The pictures are enlarged 3 times at 4:3.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 RECORDING OUT.mp4 [FUDBAL] [DATA]" >&2
  exit 2
fi
recording=$1 out=$2
here=$(cd "$(dirname "$0")/.." && pwd)
fudbal=${3:-$here/build/fudbal}
data=${4:-$(dirname "$fudbal")/data}
command -v ffmpeg >/dev/null || { echo "$0: ffmpeg is needed: apt-get install ffmpeg" >&2; exit 1; }
[ -r "$recording" ] || { echo "$0: cannot read $recording" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/fudbal-video-XXXXXX")
trap 'rm -rf "$work"' EXIT
# The run's length: the last event's time, and a second more.
last=$(awk '$1 ~ /^[0-9]+$/ { t = $1 } END { print t + 1000 }' "$recording")
times=$(seq -s, 0 40 "$last")
"$fudbal" --headless --data "$data" --script "$recording" --max-ms "$last" \
  --snap "$work/snap" --snap-at "$times" --wav "$work/sound.wav" >/dev/null
# Snapshots are named by frame number, a second one at the same frame -2,
# -3, ...: put them in the order they were taken.
n=0
for f in $(ls "$work/snap" | sed 's/\.png$//' | awk -F- '{ print $1, ($2 == "" ? 1 : $2), $0 }' |
           sort -k1,1n -k2,2n | awk '{ print $3 }'); do
  mv "$work/snap/$f.png" "$(printf '%s/frame%06d.png' "$work" "$n")"
  n=$((n + 1))
done
ffmpeg -loglevel error -y -framerate 25 -i "$work/frame%06d.png" -i "$work/sound.wav" \
  -vf "scale=960:720:flags=neighbor,format=yuv420p" -c:v libx264 -c:a aac -shortest "$out"
echo "$out: $n pictures, $(awk "BEGIN { print $n / 25 }") s"
