#!/usr/bin/env bash
# The libraries of the Windows program, from Debian's source packages,
# built for x86_64-w64-mingw32 as static libraries into PREFIX, each again
# only when its Debian version changes (packaging/debian_sources.sh).
#   build_libraries.sh WORK PREFIX
set -euo pipefail
work=$(realpath -m "$1")
prefix=$(realpath -m "$2")
here=$(cd "$(dirname "$0")" && pwd)
host=x86_64-w64-mingw32
jobs=${JOBS:-$(nproc)}
make_tool=(make)
. "$here/../debian_sources.sh"

toolchain=$here/toolchain.cmake
cmake_lib() {
  local src=$1 name=$2; shift 2
  rm -rf "$work/build-$name"
  cmake -S "$src" -B "$work/build-$name" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" "$@" >/dev/null
  cmake --build "$work/build-$name" -j "$jobs" >/dev/null
  cmake --install "$work/build-$name" >/dev/null
}

# c_lib NAME SOURCE INCLUDE FILE...: a library of a few C files without a
# build of its own for Windows, as PREFIX/lib/libNAME.a.
c_lib() {
  local name=$1 src=$2 include=$3 objects=$work/build-$1
  shift 3
  rm -rf "$objects" && mkdir -p "$objects"
  for c in "$@"; do
    $cc -O2 -I"$include" -c "$src/$c.c" -o "$objects/$c.o"
  done
  rm -f "$prefix/lib/lib$name.a" && $host-ar rcs "$prefix/lib/lib$name.a" "$objects"/*.o
}

read_sources_index

cc=$host-gcc-posix
v=$(version_of zlib)
if needs_build zlib "$v"; then
  src=$(source_of zlib "$v")
  c_lib z "$src" "$src" adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees \
    uncompr zutil
  cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
  licence zlib "$src/debian/copyright"
  echo "$v" > "$prefix/built/zlib"
fi

v=$(version_of libpng1.6)
if needs_build libpng "$v"; then
  src=$(source_of libpng1.6 "$v")
  cmake_lib "$src" libpng -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a"
  licence libpng "$src/LICENSE"
  echo "$v" > "$prefix/built/libpng"
fi

v=$(version_of libsdl2)
if needs_build sdl2 "$v"; then
  src=$(source_of libsdl2 "$v")
  cmake_lib "$src" sdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON
  licence SDL2 "$src/LICENSE.txt"
  echo "$v" > "$prefix/built/sdl2"
fi

v=$(version_of enet)
if needs_build enet "$v"; then
  src=$(source_of enet "$v")
  c_lib enet "$src" "$src/include" callbacks compress host list packet peer protocol win32
  cp -r "$src/include/enet" "$prefix/include/"
  cat > "$prefix/lib/pkgconfig/libenet.pc" <<PC
prefix=$prefix
Name: libenet
Description: ENet, built for Windows
Version: ${v%%+*}
Libs: -L\${prefix}/lib -lenet -lws2_32 -lwinmm
Cflags: -I\${prefix}/include
PC
  licence ENet "$src/LICENSE"
  echo "$v" > "$prefix/built/enet"
fi

build_libsodium CC=$cc AR=$host-ar RANLIB=$host-ranlib STRIP=$host-strip -- -- --host=$host
built_summary $host
