#!/usr/bin/env python3
"""How long the computer keeps the clock stopped on a restart of its own.

A throw-in, corner or goal kick stops the clock until the side awarded it
kicks, and so does a free kick or penalty given while the clock stood. For
each skill (team 2 control 2, 3, 4) and each kind of team 1
(nobody steering it, or a scripted player who runs and kicks at random), one
headless run plays MATCHES consecutive matches, and every stretch of frames
with the clock stopped while team 2 (the computer) has a restart to take
is measured from the trace.

Team 1's own restarts may stand still for ever when nobody takes them: that
is the game, not the computer's doing. A half that has stood still on a
restart of team 1 for TEAM1_STALL frames, or of team 2 for TEAM2_STALL frames,
gets an Esc press there (Esc held ends the half) and the run is played again
from the start; the runs are deterministic, so everything before that moment
stays the same. A wait of team 2 ended that way is counted as TEAM2_STALL+.

usage: restart_waits.py FUDBAL RANDOM_SCRIPT DATA_DIR [MATCHES [SEED]]

The scripts' seeds are SEED + skill (SEED 100 unless given).
"""
import re
import sys

from measure_strength import arguments, play_until_done

TEAM1_STALL = 100
TEAM2_STALL = 1000
BUCKETS = (10, 20, 40, 60, 100, 300, TEAM2_STALL - 1)

HALF = re.compile(r'"half":(\d+)')
MS = re.compile(r'"ms":([0-9.e+-]+)')
STOPPED = re.compile(r'"restart":\{"throwIn":(-?\d+),"corner":(-?\d+),"goalKick":(-?\d+),'
                     r'"freeKick":(-?\d+),"penalty":(-?\d+)')


def waits(trace, after):
    """Team 2's waits (frames), matches completed, and the time of the first
    stall later than `after`, or None."""
    found, matches = [], 0
    side, length, last_half = 0, 0, None
    with open(trace) as f:
        for line in f:
            if '"name":"setup"' in line and last_half is not None:
                matches += 1
            if not line.startswith('{"ev":"frame"'):
                continue
            half = HALF.search(line).group(1)
            pending = [int(v) for v in STOPPED.search(line).groups() if v != "0"]
            now = pending[0] if pending and '"running":false' in line else 0
            if now != side or half != last_half:
                if side == -1:
                    found.append(length)
                side, length = now, 0
            last_half = half
            if side != 0:
                length += 1
                if length == (TEAM2_STALL if side == -1 else TEAM1_STALL):
                    at = float(MS.search(line).group(1))
                    if at > after:
                        return found, matches, at
    if side == -1:
        found.append(length)
    return found, matches, None


def measure(fudbal, maker, data, mode, skill, matches, seed):
    def analyse(trace, after):
        found, done, stall_at = waits(trace, after)
        return (found, done), stall_at
    (found, done), escaped = play_until_done(fudbal, maker, data, mode, seed + skill, skill + 2, matches, analyse,
                                             lambda result: result[1] >= matches)
    return found, done, escaped


def histogram(found):
    cells, lo = [], 0
    for hi in BUCKETS:
        cells.append(sum(1 for w in found if lo <= w <= hi))
        lo = hi + 1
    cells.append(sum(1 for w in found if w >= TEAM2_STALL))
    return cells


def main():
    given = arguments(__doc__)
    if given is None:
        return 2
    fudbal, maker, data, matches, rest = given
    seed = int(rest[0]) if rest else 100
    heads, lo = [], 0
    for hi in BUCKETS:
        heads.append(f"{lo}-{hi}")
        lo = hi + 1
    heads.append(f"{TEAM2_STALL}+")
    print("| team 1 | skill | matches | halves ended by Esc | team 2 restarts | longest wait | "
          + " | ".join(heads) + " |")
    print("|---|---|---|---|---|---|" + "---|" * len(heads))
    everything = []
    for mode, label in (("idle", "nobody steers"), ("random", "random runs and kicks")):
        for skill in (0, 1, 2):
            found, done, escaped = measure(fudbal, maker, data, mode, skill, matches, seed)
            everything += found
            cells = " | ".join(str(c) for c in histogram(found))
            print(f"| {label} | {skill} | {done} | {escaped} | {len(found)} | {max(found, default=0)} | {cells} |",
                  flush=True)
    longest = max(everything, default=0)
    print(f"\nlongest stretch of stopped clock on a restart of team 2: {longest} frames")
    return 0


if __name__ == "__main__":
    sys.exit(main())
