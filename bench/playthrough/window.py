#!/usr/bin/env python3
"""The game in a real window, measured as a whole process: each scenario of bench/playthrough/window/ is
played from an empty store with the sound device writing to /dev/null, the resident memory sampled
every quarter second (the last sample, taken as the scenario ends, the peak and the mean of all), and the frames' own
times (the game's --frame-times) reported as median, 99th percentile, longest and how many took over
33 ms and over 16.7 ms, from the first load of the game scene on; with --slow, each frame over 33 ms
is listed with what the trace says happened in it. With --heap, each scenario is played
once more under heaptrack for the peak of the heap (the game's own allocations and the libraries'
together). Needs a display: run it under xvfb-run when there is none."""
import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

parser = argparse.ArgumentParser()
parser.add_argument("game")
parser.add_argument("scenarios", nargs="*", help="default: every .scenario beside this script in window/")
parser.add_argument("--heap", action="store_true", help="also play each under heaptrack for the peak heap")
parser.add_argument("--slow", action="store_true", help="list each frame over 33 ms with its trace events")
args = parser.parse_args()
game = os.path.abspath(args.game)
folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "window")
scenarios = [os.path.abspath(s) for s in args.scenarios] or sorted(
    os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(".scenario"))
if not os.environ.get("DISPLAY"):
    sys.exit("window.py: no display; run it under xvfb-run")
env = dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE="/dev/null")


def status_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            fields = dict(line.split(":", 1) for line in f if ":" in line)
    except OSError:
        return None
    return {k: int(fields[k].split()[0]) for k in ("VmRSS", "RssAnon") if k in fields}


def play(scenario, work, wrap=()):
    cmd = list(wrap) + [game, "--data-dir", os.path.join(work, "store"), "--seed", "6", "--script", scenario,
                        "--trace", "trace.jsonl", "--frame-times", "frames.txt"]
    proc = subprocess.Popen(cmd, cwd=work, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    last, peak = {"VmRSS": 0, "RssAnon": 0}, {"VmRSS": 0, "RssAnon": 0}
    samples = []
    while proc.poll() is None:
        s = status_kb(proc.pid)
        if s and s.get("VmRSS"):
            last = s
            peak = {k: max(peak[k], s.get(k, 0)) for k in peak}
            samples.append(s["VmRSS"])
        time.sleep(0.25)
    if proc.returncode != 0:
        sys.exit(f"{scenario}: the game exited with {proc.returncode}")
    last["mean"] = statistics.mean(samples) if samples else 0
    return last, peak


def frame_times(work):
    """The frame times from the first load of the game scene on, as (frame number, ms)."""
    first_game_scene = 0
    with open(os.path.join(work, "trace.jsonl")) as trace:
        for line in trace:
            e = json.loads(line)
            if e["ev"] == "scene" and e.get("name") == "GameScene":
                first_game_scene = e["f"]
                break
    with open(os.path.join(work, "frames.txt")) as f:
        times = [float(line) for line in f if line.strip()]
    # line i is frame i + 1; the frame that loads the game scene is left out with the boot
    return list(enumerate(times, 1))[first_game_scene:] if first_game_scene else []


def what_happened(work, frames):
    """A short account of each frame's trace events: their kinds and what they name."""
    said = {f: [] for f in frames}
    with open(os.path.join(work, "trace.jsonl")) as trace:
        for line in trace:
            e = json.loads(line)
            if e["f"] in said and e["ev"] not in ("anim", "destroy"):
                name = e.get("key", e.get("name", e.get("clip", e.get("path", ""))))
                said[e["f"]].append(f"{e['ev']} {e.get('op', '')} {name}".replace("  ", " ").strip())
    return said


def peak_heap_mb(scenario):
    with tempfile.TemporaryDirectory() as work:
        out = os.path.join(work, "heap")
        play(scenario, work, ["heaptrack", "-o", out])
        data = [f for f in os.listdir(work) if f.startswith("heap")][0]
        text = subprocess.run(["heaptrack_print", "-f", os.path.join(work, data), "--print-peaks", "0",
                               "--print-allocators", "0", "--print-temporary", "0", "--print-leaks", "0"],
                              capture_output=True, text=True).stdout
    m = re.search(r"peak heap memory consumption: ([\d.]+)([KMG]?)", text)
    if not m:
        return None
    return float(m.group(1)) * {"K": 1 / 1024, "M": 1, "G": 1024, "": 1 / 2**20}[m.group(2)]


if args.heap and not shutil.which("heaptrack"):
    print("window.py: no heaptrack here, so no peak heap", file=sys.stderr)
    args.heap = False
print(f"{'scenario':>10} {'RSS MB':>7} {'anon MB':>8} {'peak RSS':>9} {'mean RSS':>9} {'heap MB':>8} | "
      "game scene frames: median, p99, max ms, over 33 / 16.7 ms")
for scenario in scenarios:
    with tempfile.TemporaryDirectory() as work:
        last, peak = play(scenario, work)
        numbered = frame_times(work)
        slow = [(f, t) for f, t in numbered if t > 33.3]
        said = what_happened(work, [f for f, _ in slow]) if args.slow else {}
        times = sorted(t for _, t in numbered)
    heap = peak_heap_mb(scenario) if args.heap else None
    name = os.path.splitext(os.path.basename(scenario))[0]
    heap_text = f"{heap:8.1f}" if heap is not None else f"{'-':>8}"
    if times:
        p99 = times[min(len(times) - 1, int(0.99 * len(times)))]
        spread = (f"{statistics.median(times):.2f}, {p99:.2f}, {times[-1]:.2f}; "
                  f"{sum(t > 33.3 for t in times)} / {sum(t > 1000 / 60 for t in times)} of {len(times)}")
    else:
        spread = "the game scene never loaded"
    print(f"{name:>10} {last['VmRSS'] / 1024:7.1f} {last['RssAnon'] / 1024:8.1f} {peak['VmRSS'] / 1024:9.1f} "
          f"{last['mean'] / 1024:9.1f} {heap_text} | {spread}")
    for f, t in slow if args.slow else []:
        print(f"{'':>10} frame {f}: {t:.1f} ms: " + "; ".join(said[f])[:400])
