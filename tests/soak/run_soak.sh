#!/usr/bin/env bash
# The soak: many whole matches headless, each run on a script of random
# play from tools/random_script (both teams' keys, the fire controls, Esc,
# the setup screen's keys), on every adapter, with team 2 on the letter keys
# and the computer at each strength. Meant for a sanitizer build: any
# report of the address or undefined-behaviour checks, any exit code but 0,
# a trace that does not end cleanly, or fewer matches played than asked for
# fails it.
#
#   tests/soak/run_soak.sh <build-dir> [minutes-per-run] [least-matches]
#
# The seeds are fixed, so a failure is the same on every machine; the
# failing run's script, trace and error output are kept (the path is printed)
# and replay with `<build-dir>/fudbal --headless --data <build-dir>/data --script <script>`.
set -u

if [ $# -lt 1 ] || [ $# -gt 3 ]; then
  echo "usage: $0 <build-dir> [minutes-per-run] [least-matches]" >&2
  exit 2
fi
build=$(cd "$1" 2>/dev/null && pwd) || { echo "$0: no build folder $1" >&2; exit 2; }
minutes=${2:-25}
least=${3:-200}
for n in "$minutes" "$least"; do
  [[ $n =~ ^[1-9][0-9]*$ ]] || { echo "$0: not a whole number: $n" >&2; exit 2; }
done
fudbal=$build/fudbal
maker=$build/random_script
for f in "$fudbal" "$maker"; do
  [ -x "$f" ] || { echo "$0: $f is not built" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/fudbal-soak-XXXXXX")
# Every check stops the program at its first report, and the report goes to
# stderr where it is looked for besides the exit code.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1"

# One run: adapter, team 2's control (1 letter keys, 2..4 the computer at
# strength 0..2), seed.
runs=()
seed=9100
for adapter in c e v h; do
  for control in 1 2 3 4; do
    runs+=("$adapter $control $seed")
    seed=$((seed + 1))
  done
done

one_run() {
  local adapter=$1 control=$2 seed=$3
  local name=$adapter$control-$seed
  local script=$work/$name.txt trace=$work/$name.jsonl err=$work/$name.err
  if ! "$maker" soak "$seed" "$control" "$adapter" "$minutes" >"$script" 2>"$err"; then
    echo "$name: random_script failed" >"$work/$name.fail"
    return
  fi
  "$fudbal" --headless --data "$build/data" --script "$script" --trace "$trace" >/dev/null 2>"$err"
  local rc=$?
  local why=()
  [ $rc -eq 0 ] || why+=("exit code $rc")
  grep -qE 'runtime error|ERROR: AddressSanitizer|ERROR: LeakSanitizer|SUMMARY: UndefinedBehaviorSanitizer' "$err" &&
    why+=("a sanitizer report")
  tail -n 1 "$trace" 2>/dev/null | grep -q '"ev":"end".*"code":0' || why+=("the trace does not end with code 0")
  local first
  first=$(grep -m 1 '"name":"match"' "$trace" 2>/dev/null)
  # What the run was meant to cover: the adapter asked for and team 2's control.
  local want_adapter
  case $adapter in c) want_adapter=0 ;; e) want_adapter=1 ;; v) want_adapter=2 ;; h) want_adapter=3 ;; esac
  [[ $first == *"\"adapter\":$want_adapter,"* ]] || why+=("its first match is not on adapter $adapter")
  [[ $first == *"\"controls\":[1,$control]"* ]] || why+=("its first match does not give team 2 control $control")
  if [ ${#why[@]} -gt 0 ]; then
    local IFS=';'
    echo "$name: ${why[*]}" >"$work/$name.fail"
  else
    rm -f "$script" "$err"
  fi
}

# As many runs at once as there are processors.
jobs_max=$(nproc 2>/dev/null || echo 2)
for r in "${runs[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do wait -n; done
  # shellcheck disable=SC2086
  one_run $r &
done
wait

matches=0
failed=0
for r in "${runs[@]}"; do
  read -r adapter control seed <<<"$r"
  name=$adapter$control-$seed
  n=$(grep -c '"name":"match"' "$work/$name.jsonl" 2>/dev/null)
  n=${n:-0}
  matches=$((matches + n))
  if [ -e "$work/$name.fail" ]; then
    echo "FAILED $(cat "$work/$name.fail")"
    echo "    script $work/$name.txt, trace $work/$name.jsonl, stderr $work/$name.err:"
    grep -E -m 8 'runtime error|ERROR|SUMMARY|#[0-9] ' "$work/$name.err" | sed 's/^/    /'
    failed=1
  else
    printf 'ok     adapter %s, team 2 control %s, seed %s: %s matches\n' "$adapter" "$control" "$seed" "$n"
    rm -f "$work/$name.jsonl"
  fi
done
echo "soak: ${#runs[@]} runs of $minutes minutes, $matches matches"
if [ "$matches" -lt "$least" ]; then
  echo "FAILED: $matches matches played, fewer than $least"
  failed=1
fi
if [ $failed -eq 0 ]; then rm -rf "$work"; else echo "kept in $work"; fi
exit $failed
