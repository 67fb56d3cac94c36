#!/usr/bin/env python3
"""Whole-process measure of the game played headless from an empty store to the wipe: the playthrough
scenario is played by the real binary on one core (taskset, when present) at the default frame time, in
both advert modes, a few times each; the median wall time, the frames and the game time played, and the
peak resident memory of the process are reported."""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

game, scenario = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
pin = ["taskset", "-c", "0"] if shutil.which("taskset") else []

print(f"{'ads':>6} {'wall s':>8} {'frames':>7} {'game s':>8} {'ms/frame':>9} {'peak MB':>8}")
for mode in ("fill", "nofill"):
    walls, peaks, frames, played = [], [], 0, 0.0
    for _ in range(runs):
        with tempfile.TemporaryDirectory() as work:
            # the seed and advert length the playthrough's test plays it with
            cmd = pin + [game, "--headless", "--data-dir", os.path.join(work, "store"), "--seed", "6", "--ads", mode,
                         "--ad-seconds", "0.5", "--script", scenario, "--trace", "trace.jsonl"]
            start = time.perf_counter()
            proc = subprocess.Popen(cmd, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            _, status, usage = os.wait4(proc.pid, 0)
            walls.append(time.perf_counter() - start)
            if status != 0:
                print(f"{mode}: the game exited with {status}", file=sys.stderr)
                sys.exit(1)
            peaks.append(usage.ru_maxrss / 1024.0)
            with open(os.path.join(work, "trace.jsonl")) as trace:
                for line in trace:
                    e = json.loads(line)
                    frames, played = max(frames, e["f"]), max(played, e["t"])
    wall = statistics.median(walls)
    print(f"{mode:>6} {wall:>8.2f} {frames:>7} {played:>8.1f} {1000 * wall / max(frames, 1):>9.3f} {max(peaks):>8.1f}")
