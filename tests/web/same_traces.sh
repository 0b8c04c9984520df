#!/usr/bin/env bash
# The browser build compiles, and run by node it gives the native headless
# traces of every determinism script, byte for byte: a check of the browser
# build that needs no browser (tests/web/browser_test.mjs plays the page
# itself in chromium).
#
#   tests/web/same_traces.sh <source> <work folder> <native fudbal> <native data>
set -u
source=$1 work=$2 fudbal=$3 data=$4
export NODE_PATH=/usr/share/nodejs  # Emscripten's optimiser needs Debian's acorn
mkdir -p "$work"
if ! { emcmake cmake -S "$source" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFUDBAL_WEB_DATA="$data" &&
       cmake --build "$work/build" -j 2; } >"$work/build.log" 2>&1; then
  echo "FAILED: the browser build; the end of $work/build.log:"
  tail -n 30 "$work/build.log"
  exit 1
fi
failed=0
for script in "$source"/tests/determinism/*.txt; do
  name=$(basename "$script" .txt)
  "$fudbal" --headless --data "$data" --script "$script" --trace "$work/$name.native.jsonl" || failed=1
  node "$work/build/fudbal_node.js" --headless --data "$data" --script "$script" --trace "$work/$name.web.jsonl" ||
    { echo "FAILED $name: the browser build's run ended with $?"; failed=1; continue; }
  if cmp -s "$work/$name.native.jsonl" "$work/$name.web.jsonl"; then
    echo "same   $name ($(wc -l <"$work/$name.native.jsonl") trace lines)"
  else
    echo "FAILED $name: the browser build's trace differs"
    diff "$work/$name.native.jsonl" "$work/$name.web.jsonl" | head -n 4 | cut -c 1-200
    failed=1
  fi
done
exit $failed
