#!/usr/bin/env python3
"""Whole-process measure of the puzzles played headless: each puzzle's win scenario is played by the real
binary at the default frame time twice, once without its `shot` lines (the figures that say what a
puzzle costs a frame) and once as written, so that what its pictures cost is reported apart. Wall time,
frames and peak resident memory of the process are reported; the heaviest puzzle is the one with the
highest wall time per frame without shots, which bounds the cost of its physics step from above (the
frame also runs the game's components, the animations and the trace). Pin the command to a core from
the outside when wanted."""
import json
import os
import subprocess
import sys
import tempfile
import time

game, folder = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])


def play(scenario, work):
    start = time.perf_counter()
    proc = subprocess.Popen([game, "--headless", "--data-dir", os.path.join(work, "store"), "--seed", "1",
                             "--script", scenario, "--trace", "trace.jsonl"], cwd=work,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        print(f"{scenario}: the game exited with {status}", file=sys.stderr)
        sys.exit(1)
    frames = shots = 0
    with open(os.path.join(work, "trace.jsonl")) as trace:
        for line in trace:
            e = json.loads(line)
            frames = max(frames, e["f"])
            shots += e["ev"] == "shot"
    return wall, frames, usage.ru_maxrss / 1024.0, shots


rows = []
for n in range(11):
    scenario = os.path.join(folder, f"pin_level_{n}_win.scenario")
    if not os.path.exists(scenario):
        continue
    with tempfile.TemporaryDirectory() as work:
        bare = os.path.join(work, "no_shots.scenario")
        with open(scenario) as src, open(bare, "w") as out:
            out.writelines(line for line in src if line.split()[:1] != ["shot"])
        wall, frames, peak, _ = play(bare, work)
    with tempfile.TemporaryDirectory() as work:
        shot_wall, _, shot_peak, shots = play(scenario, work)
    rows.append((n, wall, frames, peak, shots, shot_wall, shot_peak))

print(f"{'puzzle':>6} {'wall s':>8} {'frames':>7} {'ms/frame':>9} {'peak MB':>8} | {'shots':>5} "
      f"{'+wall s':>8} {'peak MB':>8}")
for n, wall, frames, peak, shots, shot_wall, shot_peak in rows:
    print(f"{n:>6} {wall:>8.2f} {frames:>7} {1000 * wall / max(frames, 1):>9.3f} {peak:>8.1f} | {shots:>5} "
          f"{shot_wall - wall:>8.2f} {shot_peak:>8.1f}")
heaviest = max(rows, key=lambda r: r[1] / max(r[2], 1))
print(f"all puzzles without shots: {sum(r[1] for r in rows):.2f} s wall, {sum(r[2] for r in rows)} frames, "
      f"peak {max(r[3] for r in rows):.1f} MB; heaviest frame: puzzle {heaviest[0]}, "
      f"{1000 * heaviest[1] / max(heaviest[2], 1):.3f} ms")
print(f"their {sum(r[4] for r in rows)} shots add {sum(r[5] - r[1] for r in rows):.2f} s wall; "
      f"peak with them {max(r[6] for r in rows):.1f} MB")
