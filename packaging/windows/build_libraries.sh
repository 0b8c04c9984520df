#!/usr/bin/env bash
# The libraries of the Windows program, from Debian's source packages,
# built for x86_64-w64-mingw32 as static libraries into PREFIX.
#   build_libraries.sh WORK PREFIX
# The sources come through a list of sources of this build's own (the
# machine's apt sources are left as they are); apt checks every file it
# fetches against the signed index and the .dsc. A library is built again
# only when its Debian version changes: PREFIX/built/NAME holds the version
# it was built from.
set -euo pipefail
work=$(realpath -m "$1")
prefix=$(realpath -m "$2")
here=$(cd "$(dirname "$0")" && pwd)
host=x86_64-w64-mingw32
jobs=${JOBS:-$(nproc)}
mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/sources" "$prefix/built" "$prefix/lib/pkgconfig" \
  "$prefix/include" "$prefix/licences"

# The machine's own mirror and suites (deb822 or one-line lists), as deb-src.
mirror_suites() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN{RS=""} /Types:[^\n]*deb/ && /URIs:/ {
           uri=""; suites="";
           n=split($0, lines, "\n");
           for (i=1;i<=n;i++) { if (lines[i] ~ /^URIs:/) { sub(/^URIs:[ \t]*/, "", lines[i]); uri=lines[i] }
                                if (lines[i] ~ /^Suites:/) { sub(/^Suites:[ \t]*/, "", lines[i]); suites=lines[i] } }
           if (uri ~ /debian/) print uri " " suites }' "$f"
  done
  [ -f /etc/apt/sources.list ] && awk '$1=="deb" && $2 ~ /debian/ { print $2 " " $3 }' /etc/apt/sources.list
}
list=$work/sources.list
: > "$list"
while read -r uri suites; do
  for s in $suites; do
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri $s main" >> "$list"
  done
done < <(mirror_suites | sort -u)
[ -s "$list" ] || echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" > "$list"
apt_opts=(-o Dir::Etc::SourceList="$list" -o Dir::Etc::SourceParts=- -o Dir::State::Lists="$work/lists"
          -o Dir::Cache="$work/cache" -o APT::Sandbox::User=root)

version_of() { apt-cache "${apt_opts[@]}" showsrc "$1" | awk '/^Version:/ { print $2 }' | sort -V | tail -1; }
upgrades=0
needs_build() { [ "$(cat "$prefix/built/$1" 2>/dev/null)" != "$2" ]; }

# The unpacked source of PACKAGE=VERSION, fetched once.
source_of() {
  local pkg=$1 version=$2 dir
  dir=$work/sources/$pkg-$version
  if [ ! -f "$dir/.unpacked" ]; then
    rm -rf "$dir" && mkdir -p "$dir"
    (cd "$dir" && apt-get "${apt_opts[@]}" source -q "$pkg=$version" >&2)
    touch "$dir/.unpacked"
  fi
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -1
}

toolchain=$here/toolchain.cmake
cmake_lib() {
  local src=$1 name=$2; shift 2
  rm -rf "$work/build-$name"
  cmake -S "$src" -B "$work/build-$name" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" "$@" >/dev/null
  cmake --build "$work/build-$name" -j "$jobs" >/dev/null
  cmake --install "$work/build-$name" >/dev/null
}

licence() { cp "$2" "$prefix/licences/$1.txt"; }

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

apt-get "${apt_opts[@]}" update -q >&2 || { echo "build_libraries: cannot read the Debian sources index" >&2; exit 1; }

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

v=$(version_of libsodium)
if needs_build libsodium "$v"; then
  src=$(source_of libsodium "$v")
  rm -rf "$work/build-libsodium" && mkdir -p "$work/build-libsodium"
  # Debian's source, as its own build does, makes its configure script first.
  [ -x "$src/configure" ] || (cd "$src" && autoreconf -fi >/dev/null 2>&1)
  (cd "$work/build-libsodium" && CC=$cc AR=$host-ar RANLIB=$host-ranlib STRIP=$host-strip "$src/configure" --host=$host --prefix="$prefix" --disable-shared --enable-static \
      --disable-dependency-tracking >/dev/null && make -j "$jobs" >/dev/null && make install >/dev/null)
  licence libsodium "$src/LICENSE"
  echo "$v" > "$prefix/built/libsodium"
fi
echo "built for $host in $prefix:"; for f in "$prefix"/built/*; do echo "  $(basename "$f") $(cat "$f")"; done
