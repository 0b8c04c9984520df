#!/usr/bin/env bash
# libsodium for the page, from Debian's source package, built by Emscripten
# as a static library into PREFIX, again only when its Debian version
# changes (packaging/debian_sources.sh).
#   build_libsodium.sh WORK PREFIX
# Without assembly and threads (WebAssembly has neither here); its random
# source under Emscripten is the browser's crypto.getRandomValues.
set -euo pipefail
work=$(realpath -m "$1")
prefix=$(realpath -m "$2")
here=$(cd "$(dirname "$0")" && pwd)
jobs=${JOBS:-$(nproc)}
make_tool=(emmake make)
. "$here/../debian_sources.sh"

read_sources_index
build_libsodium -- emconfigure -- --host=wasm32-unknown-emscripten --disable-asm --disable-ssp --without-pthreads
built_summary emscripten
