#!/usr/bin/env bash
# A folder that looks like a native build to the scripts that play one
# (tests/determinism/check.sh): its fudbal runs the Windows build's
# fudbal-console.exe under Wine, with the Unix paths among its arguments
# named on Wine's drive Z:, and its data is the Windows build's.
#   tests/windows/wine_build.sh WINDOWS-BUILD FOLDER
# Wine's own files go into WINEPREFIX (default: WINDOWS-BUILD/wine).
set -euo pipefail
win=$(realpath "$1")
out=$(realpath -m "$2")
mkdir -p "$out"
native=$(sed -n 's/^FUDBAL_NATIVE_BUILD:PATH=//p' "$win/CMakeCache.txt")
ln -sfn "$native/data" "$out/data"
cat > "$out/fudbal" <<SH
#!/usr/bin/env bash
export WINEPREFIX=\${WINEPREFIX:-$win/wine} WINEDEBUG=\${WINEDEBUG:--all} WINEARCH=win64
args=()
for a in "\$@"; do
  case \$a in /*) args+=("Z:\$a") ;; *) args+=("\$a") ;; esac
done
exec timeout ${FUDBAL_WINE_SECONDS:-600} wine "$win/fudbal-console.exe" "\${args[@]}"
SH
chmod +x "$out/fudbal"
