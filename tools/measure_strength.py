#!/usr/bin/env python3
"""Measures the computer opponent's three strengths in long headless runs.

For each skill (team 2 control 2, 3, 4) and each kind of team 1 (nobody
steering it, or a scripted player who runs and kicks at random), one headless
run plays twenty consecutive matches; the goals for and against the computer
are counted from the trace.

A throw-in, corner or goal kick stops the clock until the side awarded it
kicks. A team 1 that nobody steers never takes one, and the random player
rarely reaches the spot, so such a half would stand still for ever (the
computer, too, can be kept from its spot by a footballer standing on it).
When a half has stood still for STALL_FRAMES frames on a restart, the
script gets an Esc press there (Esc held ends the half) and the run is played
again from the start: the runs are deterministic, so everything before that
moment stays the same. The table says how many halves ended that way.

usage: measure_strength.py FUDBAL RANDOM_SCRIPT DATA_DIR [MATCHES]
"""
import json
import os
import re
import subprocess
import sys
import tempfile

STALL_FRAMES = 100


def run(fudbal, data, script_lines, matches, workdir):
    script = os.path.join(workdir, "script.txt")
    trace = os.path.join(workdir, "trace.jsonl")
    with open(script, "w") as f:
        f.write("\n".join(script_lines) + "\n")
    subprocess.run([fudbal, "--headless", "--data", data, "--script", script, "--trace", trace,
                    "--exit-at-setup", str(matches + 1), "--max-ms", str(matches * 300000)], check=True)
    return trace


CLOCK = re.compile(r'"clock":(-?\d+)')
HALF = re.compile(r'"half":(\d+)')
MS = re.compile(r'"ms":([0-9.e+-]+)')
STOPPED = re.compile(r'"restart":\{"throwIn":(-?\d+),"corner":(-?\d+),"goalKick":(-?\d+)')


def analyse(trace, after):
    """Completed matches, and the time of the first stall later than `after`:
    a half standing still on a pending throw-in, corner or goal kick. Frame lines, the bulk
    of the trace, are read with a few patterns rather than parsed whole."""
    done, current = [], None
    still, last_clock, last_half = 0, None, None
    with open(trace) as f:
        for line in f:
            if line.startswith('{"ev":"frame"'):
                if current is None:
                    continue
                half = HALF.search(line).group(1)
                clock = CLOCK.search(line).group(1)
                running = '"running":true' in line
                if half != last_half:
                    still, last_half = 0, half
                if running:
                    current["frames"] += 1
                    still = 0
                else:
                    pending = any(v != "0" for v in STOPPED.search(line).groups())
                    still = still + 1 if pending and clock == last_clock else 0
                last_clock = clock
                if still == STALL_FRAMES:
                    at = float(MS.search(line).group(1))
                    if at > after:
                        return done, at
                continue
            e = json.loads(line)
            if e["ev"] == "screen" and e["name"] == "match":
                current = {"for": 0, "against": 0, "frames": 0}
            elif e["ev"] == "screen" and e["name"] == "setup" and current is not None:
                done.append(current)
                current = None
            elif e["ev"] == "goal" and current is not None:
                current["for" if e["side"] == -1 else "against"] += 1
    return done, None


def play_until_done(fudbal, maker, data, mode, seed, control, matches, analyse, enough):
    """Plays the run of random_script's script, pressing Esc at every stall
    analyse(trace, after) finds and playing it again, until enough(result)
    or no stall is left. Gives the last result and the number of Esc presses."""
    base = subprocess.run([maker, mode, str(seed), str(control), "v", "600"],
                          check=True, capture_output=True, text=True).stdout.splitlines()
    escapes = []
    with tempfile.TemporaryDirectory() as workdir:
        while True:
            lines = [l for l in base if l and not l.startswith("#")]
            for t in escapes:
                lines.append(f"{t} down Esc")
                lines.append(f"{t + 400} up Esc")
            lines.sort(key=lambda l: int(l.split()[0]))
            result, stall_at = analyse(run(fudbal, data, lines, matches, workdir), escapes[-1] if escapes else -1)
            print(f"{mode} seed {seed}: {len(escapes)} halves ended by Esc", file=sys.stderr, flush=True)
            if enough(result) or stall_at is None:
                return result, len(escapes)
            escapes.append(int(stall_at) + 50)


def measure(fudbal, maker, data, mode, skill, matches):
    done, escaped = play_until_done(fudbal, maker, data, mode, 100 + skill, skill + 2, matches, analyse,
                                    lambda done: len(done) >= matches)
    done = done[:matches]
    n = len(done)
    return {
        "matches": n,
        "for": sum(m["for"] for m in done) / n,
        "against": sum(m["against"] for m in done) / n,
        "frames": sum(m["frames"] for m in done) / n,
        "escaped": escaped,
    }


def arguments(usage):
    """FUDBAL RANDOM_SCRIPT DATA_DIR [MATCHES [more]]: the three paths made
    absolute, MATCHES (20 unless given) and the rest; None after printing
    usage when the paths are not all there."""
    if len(sys.argv) < 4:
        print(usage, file=sys.stderr)
        return None
    fudbal, maker, data = (os.path.abspath(a) for a in sys.argv[1:4])
    matches = int(sys.argv[4]) if len(sys.argv) > 4 else 20
    return fudbal, maker, data, matches, sys.argv[5:]


def main():
    given = arguments(__doc__)
    if given is None:
        return 2
    fudbal, maker, data, matches, _ = given
    print("| team 1 | skill | matches | computer's goals per match | goals against per match | frames of running play per match | halves ended by Esc |")
    print("|---|---|---|---|---|---|---|")
    for mode, label in (("idle", "nobody steers"), ("random", "random runs and kicks")):
        for skill in (0, 1, 2):
            r = measure(fudbal, maker, data, mode, skill, matches)
            print(f"| {label} | {skill} | {r['matches']} | {r['for']:.2f} | {r['against']:.2f} | {r['frames']:.0f} | {r['escaped']} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
