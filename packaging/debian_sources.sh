# Debian's source packages for a cross build, sourced by the scripts that
# build the Windows program's libraries and the page's. The caller sets
# `work` (the fetched sources, apt's own lists) and `prefix` (the built
# libraries) first.
#
# The sources come through a list of sources of the build's own (the
# machine's apt sources are left as they are); apt checks every file it
# fetches against the signed index and the .dsc. A library is built again
# only when its Debian version changes: PREFIX/built/NAME holds the version
# it was built from.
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

licence() { cp "$2" "$prefix/licences/$1.txt"; }

# The sources' index, read once a run (the versions come from it).
read_sources_index() {
  apt-get "${apt_opts[@]}" update -q >&2 || { echo "$(basename "$0"): cannot read the Debian sources index" >&2; exit 1; }
}

# libsodium from its Debian source, as a static library into PREFIX:
#   build_libsodium [VAR=VALUE...] [-- WRAPPER...] -- CONFIGURE-ARGUMENTS...
# the variables (a cross compiler) for its configure, run through the
# wrapper (emconfigure), and built by ${make_tool[@]}. Debian's source, as
# its own build does, makes its configure script first.
build_libsodium() {
  local v src vars=() wrapper=()
  while [ "$1" != -- ]; do vars+=("$1"); shift; done
  shift
  while [ "$1" != -- ]; do wrapper+=("$1"); shift; done
  shift
  v=$(version_of libsodium)
  needs_build libsodium "$v" || return 0
  src=$(source_of libsodium "$v")
  rm -rf "$work/build-libsodium" && mkdir -p "$work/build-libsodium"
  [ -x "$src/configure" ] || (cd "$src" && autoreconf -fi >/dev/null 2>&1)
  (cd "$work/build-libsodium" && env "${vars[@]}" "${wrapper[@]}" "$src/configure" --prefix="$prefix" --disable-shared \
      --enable-static --disable-dependency-tracking "$@" >/dev/null && "${make_tool[@]}" -j "$jobs" >/dev/null && "${make_tool[@]}" install >/dev/null)
  licence libsodium "$src/LICENSE"
  echo "$v" > "$prefix/built/libsodium"
}

built_summary() { echo "built for $1 in $prefix:"; for f in "$prefix"/built/*; do echo "  $(basename "$f") $(cat "$f")"; done; }
