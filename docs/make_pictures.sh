#!/usr/bin/env bash
# The pictures of the README: the adapter question, the setup screen and a
# moment of the same match on each adapter, snapped by headless runs.
#   docs/make_pictures.sh [build-dir]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
out=$here/pictures
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# One run for each picture: the snapshot taken at `at` ms becomes `name`.
snap() {
  local dir=$work/$1-$2
  mkdir -p "$dir"
  "$build/fudbal" --headless --data "$build/data" --script "$work/script.txt" \
    --snap "$dir" --snap-at "$2" --max-ms $(($2 + 100))
  cp "$dir"/*.png "$out/$3"
}

for adapter in C E V H; do
  lower=$(echo $adapter | tr CEVH cevh)
  # Enter on the joystick screen, the adapter, Enter on the setup screen;
  # then team 1 runs up the pitch while the computer plays team 2.
  cat > "$work/script.txt" <<SCRIPT
100 tap Enter
300 tap $adapter
1000 tap Enter
21000 tap KP9 200
23000 down KP6
26000 up KP6
SCRIPT
  snap "$lower" 26500 "match-$lower.png"
  if [ "$adapter" = V ]; then
    snap "$lower" 200 adapter-question.png
    snap "$lower" 700 setup-screen.png
  fi
done
ls -l "$out"
