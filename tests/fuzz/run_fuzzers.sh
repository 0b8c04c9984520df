#!/usr/bin/env bash
# Runs every fuzz target of a FUDBAL_FUZZ build on a copy of its seed corpus
# (the repository is left as it is) for a bounded time, and fails when any
# of them finds a crash, a sanitizer report, a hang or a broken check.
#
#   tests/fuzz/run_fuzzers.sh <build-dir> <seconds-per-target>
#
# One summary line per target. A failing target's input is kept under the
# folder FUZZ_ARTIFACTS names (default: a temporary folder, printed), with
# the end of its log shown; replay it with `<build-dir>/<target> <file>`.
set -u

if [ $# -ne 2 ] || ! [[ $2 =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 <build-dir> <seconds-per-target>" >&2
  exit 2
fi
build=$(cd "$1" 2>/dev/null && pwd) || { echo "$0: no build folder $1" >&2; exit 2; }
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
targets=(fuzz_pitch fuzz_font fuzz_script fuzz_game fuzz_packet fuzz_seal fuzz_web_request fuzz_web_link fuzz_relay)
failed=0

work=$(mktemp -d "${TMPDIR:-/tmp}/fudbal-fuzz-run-XXXXXX")
artifacts=${FUZZ_ARTIFACTS:-$work/artifacts}
mkdir -p "$artifacts"
artifacts=$(cd "$artifacts" && pwd)
# Kept only when it holds a failing input.
trap 'rm -rf "$work/corpus" "$work/logs"; [ "$failed" = 0 ] && rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/logs"

for t in "${targets[@]}"; do
  bin=$build/$t
  if [ ! -x "$bin" ]; then
    printf '%-16s MISSING  %s is not built (configure with -DFUDBAL_FUZZ=ON and build it)\n' "$t" "$bin"
    failed=1
    continue
  fi
  corpus=$work/corpus/$t
  mkdir -p "$corpus"
  cp "$here/corpus/$t/"* "$corpus/"
  log=$work/logs/$t.log
  extra=()
  # A game input is a list of events: let the fuzzer grow it past the
  # seeds' length from the start.
  [ "$t" = fuzz_game ] && extra=(-max_len=1536 -len_control=0)
  # The targets change to a folder of their own, so every path is absolute.
  "$bin" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$t-" "${extra[@]}" "$corpus" >"$log" 2>&1
  rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  last=$(grep -E '^#[0-9]+' "$log" | tail -n 1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corp=$(sed -n 's/.* corp: \([0-9]*\)\/.*/\1/p' <<<"$last")
  if [ $rc -eq 0 ]; then
    printf '%-16s ok       %ss, %s runs, coverage %s edges / %s features, corpus %s inputs\n' \
      "$t" "$seconds" "${runs:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}"
  else
    printf '%-16s FAILED   exit %s after %s runs; inputs kept in %s\n' "$t" "$rc" "${runs:-?}" "$artifacts"
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*check failed|.*runtime error:|.*ALARM|.*Test unit written)' "$log" | head -n 20 | sed 's/^/    /'
    echo "    --- end of the log:"
    tail -n 40 "$log" | sed 's/^/    /'
    failed=1
  fi
done
exit $failed
