#!/usr/bin/env python3
"""Whole-process measure of the puzzles played headless: each puzzle's win scenario is played by the real
binary on one core (taskset, when present) at the default frame time, and its wall time, its frames and
the peak resident memory of the process are reported; the heaviest puzzle is the one with the highest
wall time per frame, which bounds the cost of its physics step from above (the frame also runs the
game's components, the animations and the trace)."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

game, folder = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
pin = ["taskset", "-c", "0"] if shutil.which("taskset") else []
rows = []
for n in range(11):
    scenario = os.path.join(folder, f"pin_level_{n}_win.scenario")
    if not os.path.exists(scenario):
        continue
    with tempfile.TemporaryDirectory() as work:
        start = time.perf_counter()
        proc = subprocess.Popen(pin + [game, "--headless", "--data-dir", os.path.join(work, "store"), "--seed",
                                       "1", "--script", scenario, "--trace", "trace.jsonl"], cwd=work,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(proc.pid, 0)
        wall = time.perf_counter() - start
        if status != 0:
            print(f"pin_level_{n}_win.scenario: the game exited with {status}", file=sys.stderr)
            sys.exit(1)
        frames = 0
        with open(os.path.join(work, "trace.jsonl")) as trace:
            for line in trace:
                frames = max(frames, json.loads(line)["f"])
        rows.append((n, wall, frames, usage.ru_maxrss / 1024.0))

print(f"{'puzzle':>6} {'wall s':>8} {'frames':>7} {'ms/frame':>9} {'peak MB':>8}")
for n, wall, frames, peak in rows:
    print(f"{n:>6} {wall:>8.2f} {frames:>7} {1000 * wall / max(frames, 1):>9.3f} {peak:>8.1f}")
heaviest = max(rows, key=lambda r: r[1] / max(r[2], 1))
print(f"all puzzles: {sum(r[1] for r in rows):.2f} s wall, {sum(r[2] for r in rows)} frames, "
      f"peak {max(r[3] for r in rows):.1f} MB; heaviest frame: puzzle {heaviest[0]}, "
      f"{1000 * heaviest[1] / max(heaviest[2], 1):.3f} ms")
