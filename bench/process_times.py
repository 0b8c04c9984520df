#!/usr/bin/env python3
"""Runs a program again and again and tells what each run cost: wall time,
processor time (user + system, from the kernel's accounting of the child)
and minor page faults, as min / median / max over the runs.

  bench/process_times.py [-n RUNS] [--cpu N] -- PROGRAM ARGS...

With --cpu the runs are pinned to that processor. Every run must end with
code 0; its output is thrown away."""
import argparse
import os
import statistics
import sys
import time


def run_once(argv, cpu):
    start = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        try:
            if cpu is not None:
                os.sched_setaffinity(0, {cpu})
            null = os.open(os.devnull, os.O_RDWR)
            for fd in (0, 1, 2):
                os.dup2(null, fd)
            os.execvp(argv[0], argv)
        finally:
            os._exit(127)
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{argv[0]} ended with {os.waitstatus_to_exitcode(status)}")
    return wall * 1e3, (usage.ru_utime + usage.ru_stime) * 1e3, usage.ru_minflt


def spread(values, unit):
    return f"{min(values):.2f} / {statistics.median(values):.2f} / {max(values):.2f} {unit}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("-n", type=int, default=30, help="runs (default 30)")
    parser.add_argument("--cpu", type=int, help="pin the runs to this processor")
    parser.add_argument("argv", nargs="+")
    args = parser.parse_args()
    runs = [run_once(args.argv, args.cpu) for _ in range(args.n)]
    print(f"{' '.join(args.argv)}  ({args.n} runs, min / median / max)")
    print(f"  wall       {spread([r[0] for r in runs], 'ms')}")
    print(f"  processor  {spread([r[1] for r in runs], 'ms')}")
    print(f"  faults     {spread([r[2] for r in runs], '')}")


main()
