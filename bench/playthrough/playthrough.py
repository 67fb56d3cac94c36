#!/usr/bin/env python3
"""Whole-process measure of the game played headless from an empty store to the wipe: the playthrough
scenario is played by the real binary at the default frame time, in both advert modes, a few times
each; the median wall time, the frames and the game time played, and the peak resident memory of the
process are reported, then the distribution of the frames' own times (the game's --frame-times): the
median, the 99th percentile, the longest and how many took over 16.7 ms (a missed frame at 60 Hz),
over the whole run and from the first load of the game scene on. Pin the command to a core from the
outside when wanted (taskset -c N bash scripts/bench)."""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

game, scenario = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
budget_ms = 1000.0 / 60.0


def distribution(times):
    if not times:
        return "no frames"
    ordered = sorted(times)
    p99 = ordered[min(len(ordered) - 1, int(0.99 * len(ordered)))]
    over = sum(1 for t in ordered if t > budget_ms)
    return (f"median {statistics.median(ordered):.3f} ms, p99 {p99:.3f} ms, max {ordered[-1]:.3f} ms, "
            f"{over} of {len(ordered)} over 16.7 ms")


print(f"{'ads':>6} {'wall s':>8} {'frames':>7} {'game s':>8} {'ms/frame':>9} {'peak MB':>8}")
spreads = []
for mode in ("fill", "nofill"):
    walls, peaks, frames, played = [], [], 0, 0.0
    all_times, scene_times = [], []
    for _ in range(runs):
        with tempfile.TemporaryDirectory() as work:
            # the seed and advert length the playthrough's test plays it with
            cmd = [game, "--headless", "--data-dir", os.path.join(work, "store"), "--seed", "6", "--ads", mode,
                   "--ad-seconds", "0.5", "--script", scenario, "--trace", "trace.jsonl",
                   "--frame-times", "frames.txt"]
            start = time.perf_counter()
            proc = subprocess.Popen(cmd, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            _, status, usage = os.wait4(proc.pid, 0)
            walls.append(time.perf_counter() - start)
            if status != 0:
                print(f"{mode}: the game exited with {status}", file=sys.stderr)
                sys.exit(1)
            peaks.append(usage.ru_maxrss / 1024.0)
            first_game_scene = None
            with open(os.path.join(work, "trace.jsonl")) as trace:
                for line in trace:
                    e = json.loads(line)
                    frames, played = max(frames, e["f"]), max(played, e["t"])
                    if first_game_scene is None and e["ev"] == "scene" and e.get("name") == "GameScene":
                        first_game_scene = e["f"]
            with open(os.path.join(work, "frames.txt")) as f:
                times = [float(line) for line in f if line.strip()]
            all_times += times
            # line i is frame i + 1; the frame that loads the game scene is left out with the boot
            if first_game_scene is not None:
                scene_times += times[first_game_scene:]
    wall = statistics.median(walls)
    print(f"{mode:>6} {wall:>8.2f} {frames:>7} {played:>8.1f} {1000 * wall / max(frames, 1):>9.3f} {max(peaks):>8.1f}")
    spreads.append((mode, all_times, scene_times))
for mode, all_times, scene_times in spreads:
    print(f"{mode:>6} frames, all {runs} runs: {distribution(all_times)}")
    print(f"{mode:>6} frames, game scene loaded: {distribution(scene_times)}")
