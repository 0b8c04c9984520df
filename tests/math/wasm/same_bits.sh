#!/usr/bin/env bash
# same_bits.sh <native-digest> <work-dir> <fmt-include>: builds the digest
# of the exact functions and the decimal texts for WebAssembly with em++
# ({fmt} from the include folder that holds only fmt/), runs it under node
# and compares its printout with the native digest's, line for line.
#
# Debian's em++ runs its JavaScript optimiser under node, which finds the
# acorn module only through NODE_PATH.
set -eu
native=$1 work=$2 fmt=$3
src=$(cd "$(dirname "$0")/../../.." && pwd)
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
mkdir -p "$work"
em++ -std=c++20 -O2 -ffp-contract=off -I"$src/src" -I"$src/tests" -isystem "$fmt" -DFMT_HEADER_ONLY \
  "$src/src/math/exact.cpp" "$src/src/math/decimal.cpp" "$src/tests/math/sweeps.cpp" "$src/tests/math/wasm/digest.cpp" \
  -sENVIRONMENT=node -sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1 -o "$work/digest.js"
"$native" >"$work/native.txt"
node "$work/digest.js" >"$work/wasm.txt"
if diff "$work/native.txt" "$work/wasm.txt"; then
  echo "same bits natively and under WebAssembly: $(wc -l <"$work/native.txt") sweeps"
else
  echo "the WebAssembly build gives other bits (above: < native, > WebAssembly)"
  exit 1
fi
