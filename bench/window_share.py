#!/usr/bin/env python3
"""The window's processor share and wake-ups, measured from outside: the
game in its window on an X display, the time on a processor of all its
threads and of SDL's audio thread (/proc/PID/task/*/schedstat) and each
thread's voluntary context switches (its wake-ups, /proc/PID/task/*/status)
between two moments of the run, over the wall time between them.

  bench/window_share.py --display :150 [--runs 3] [--cpu 12] [--adapter V]
                        [--setup] -- build/fudbal --data build/data

During play (the default) the run is a two-person match on the adapter
with team 1's scripted attack (a goal, its roar and its replay), read from
21 s (just after the kick-off) to 40 s; with --setup it waits at the setup
screen, read from 10 s to 40 s. SDL's sound goes to its dummy driver unless
SDL_AUDIODRIVER is set. The window's settings and kept games go to a
folder of the run's own."""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

ATTACK = ("500 tap Enter\n1500 tap {a}\n2500 tap F2\n3000 tap Enter\n22000 down KP9\n23300 up KP9\n"
          "23300 down KP6\n28700 down Enter\n29400 up Enter\n35000 up KP6\n")
SETUP = "500 tap Enter\n1500 tap {a}\n"


def threads(pid):
    """Each thread's name, processor nanoseconds and voluntary switches."""
    out = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                ns = int(f.read().split()[0])
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                status = dict(line.split(":", 1) for line in f if ":" in line)
        except (FileNotFoundError, ProcessLookupError):
            continue
        out[tid] = (status["Name"].strip(), ns, int(status["voluntary_ctxt_switches"]))
    return out


def one_run(argv, script, begin, end, display, cpu):
    with tempfile.TemporaryDirectory(prefix="fudbal-share-") as work:
        path = os.path.join(work, "script.txt")
        with open(path, "w") as f:
            f.write(script)
        env = dict(os.environ, DISPLAY=display, XDG_CONFIG_HOME=work + "/config", XDG_DATA_HOME=work + "/data",
                   XDG_CACHE_HOME=work + "/cache")
        env.setdefault("SDL_AUDIODRIVER", "dummy")
        command = argv + ["--script", path, "--max-ms", str(int(end * 1000) + 2000)]
        if cpu is not None:
            command = ["taskset", "-c", str(cpu)] + command
        start = time.monotonic()
        child = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            time.sleep(max(0.0, start + begin - time.monotonic()))
            first, t0 = threads(child.pid), time.monotonic()
            time.sleep(max(0.0, start + end - time.monotonic()))
            last, t1 = threads(child.pid), time.monotonic()
        finally:
            child.wait()
    wall = t1 - t0
    share = sum(last[t][1] - first[t][1] for t in last if t in first) / (wall * 1e9) * 100
    audio = sum(last[t][1] - first[t][1] for t in last if t in first and last[t][0].startswith("SDLAudio"))
    wakes = {last[t][0]: (last[t][2] - first[t][2]) / wall for t in last if t in first}
    return share, audio / (wall * 1e9) * 100, wakes


def spread(values, unit):
    return f"{min(values):.3f} / {statistics.median(values):.3f} / {max(values):.3f}{unit}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--display", required=True)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--cpu", type=int, help="pin the game to this processor")
    parser.add_argument("--adapter", default="V", help="the setup screen's key: C, E, V or H")
    parser.add_argument("--setup", action="store_true", help="wait at the setup screen instead of playing")
    parser.add_argument("argv", nargs="+")
    args = parser.parse_args()
    script, begin, end = (SETUP, 10, 40) if args.setup else (ATTACK, 21, 40)
    runs = [one_run(args.argv, script.format(a=args.adapter), begin, end, args.display, args.cpu)
            for _ in range(args.runs)]
    what = "at the setup screen" if args.setup else "during play"
    print(f"{' '.join(args.argv)}, {args.adapter}, {what} ({args.runs} runs, min / median / max)")
    print(f"  whole process  {spread([r[0] for r in runs], ' %')}")
    print(f"  audio thread   {spread([r[1] for r in runs], ' %')}")
    for name in sorted(runs[0][2]):
        print(f"  wake-ups of {name:<14} {spread([r[2].get(name, 0) for r in runs], ' a second')}")


if __name__ == "__main__":
    sys.exit(main())
