#!/usr/bin/env python3
"""Seeded random play over every screen, starting from odd store values (the ends of 32 bits, negative
counters, strings where integers belong): presses on every control a screen shows, taps and drags
anywhere, the test keys, the wheel, adverts failing. Each run must end normally with no error line, no
sanitizer report and no counter wrapped round.

usage: random_play.py GAME [--seeds N] [--first S] [--minutes M]   (M: game minutes per run)"""
import argparse
import json
import os
import random
import subprocess
import sys
import tempfile

parser = argparse.ArgumentParser()
parser.add_argument("game")
parser.add_argument("--seeds", type=int, default=3)
parser.add_argument("--first", type=int, default=1)
parser.add_argument("--minutes", type=float, default=1.0)
opts = parser.parse_args()
game = os.path.abspath(opts.game)

TARGETS = ["PlayButton", "LevelsButton", "ThropyButton", "BuildingButton", "MenuButton", "SettingsButton",
           "HintButton", "CurrentChapter", "ContinueButton", "RetryChapterButton", "ButtonRevive1", "ChoiceA",
           "ChoiceB", "PuzzleNextButton", "PuzzleRetryButton", "PuzzleHomeButton", "SoundSwitch",
           "VibrationSwitch", "Tick", "SkipButton", "Pin_1", "Pin_2", "Pin_3", "PipeA", "PipeB", "PipeC",
           "SwapButton", "Spring", "Lift", "ArrowUp", "ArrowDown"]
COUNTERS = ["Level", "GeneralLevel", "Stage", "Pin_Level", "levelmap_level", "buildingLevel", "tropyLevel",
            "activatedTropy", "Intro_State"]
ODD_INTS = [2147483647, 2147483646, -2147483648, -1, 0, 11, 12, 99]
W, H = 1080, 1920


def scenario(rng, minutes):
    lines = []
    for key in COUNTERS:
        if rng.random() < 0.6:
            lines.append(f"store set {key} int {rng.choice(ODD_INTS)}")
        elif rng.random() < 0.2:
            lines.append(f"store set {key} str {rng.choice(['On', 'none', 'x' * 300, '12'])}")
    for key in ("failedPuzzle", "Puzzle_State", "Sound_State", "Vibration_State"):
        if rng.random() < 0.4:
            lines.append(f"store set {key} str {rng.choice(['true', 'false', 'Failed', 'Off', 'On', '??'])}")
    if rng.random() < 0.3:
        lines.append("ads nofill")
    elapsed, limit = 0.0, minutes * 60
    while elapsed < limit:
        r = rng.random()
        x, y = rng.uniform(-W * 0.5, W * 1.5), rng.uniform(-H * 0.5, H * 1.5)
        if r < 0.45:
            lines.append(f"press {rng.choice(TARGETS)}")
        elif r < 0.6:
            lines.append(f"tap {x:.1f} {y:.1f}")
        elif r < 0.7:
            lines.append(f"pointer down {x:.1f} {y:.1f}")
            for _ in range(rng.randint(1, 4)):
                lines.append("frames 2")
                lines.append(f"pointer move {rng.uniform(-W, 2 * W):.1f} {rng.uniform(-H, 2 * H):.1f}")
            lines.append(f"pointer up {rng.uniform(0, W):.1f} {rng.uniform(0, H):.1f}")
        elif r < 0.78:
            lines.append(f"key {rng.choice(['1', '2', '3', 'space', 'escape'])}")
        elif r < 0.82:
            lines.append(f"wheel {rng.uniform(-50, 50):.2f}")
        elif r < 0.86:
            lines.append(f"ad {rng.choice(['close', 'reward', 'fail'])}")
        wait = rng.choice([0, 0.1, 0.3, 0.5, 1, 2, 4])
        if wait:
            lines.append(f"wait {wait}")
            elapsed += wait
    lines.append("dump")
    return "\n".join(lines) + "\n"


def wrapped(events):
    """Counter writes that went from the top of 32 bits to the bottom."""
    last, out = {}, []
    for e in events:
        if e["ev"] == "set" and isinstance(e.get("int"), int):
            old = last.get(e["key"])
            if old is not None and old > 2**30 and e["int"] < -(2**30):
                out.append(f"{e['key']} {old} -> {e['int']}")
            last[e["key"]] = e["int"]
    return out


failures, game_minutes = [], 0.0
for seed in range(opts.first, opts.first + opts.seeds):
    rng = random.Random(seed)
    with tempfile.TemporaryDirectory(prefix="by-random-play-") as work:
        script, trace = os.path.join(work, "play.scenario"), os.path.join(work, "trace.jsonl")
        with open(script, "w") as f:
            f.write(scenario(rng, opts.minutes))
        run = subprocess.run([game, "--headless", "--seed", str(seed), "--ad-seconds", "1", "--data-dir",
                              os.path.join(work, "data"), "--script", script, "--trace", trace],
                             cwd=work, capture_output=True, text=True, timeout=60 + 120 * opts.minutes)
        where = f"seed {seed}"
        if run.returncode != 0:
            failures.append(f"{where}: exit {run.returncode}: {run.stderr[-1500:]}")
        for marker in ("runtime error:", "ERROR: AddressSanitizer", "ERROR: LeakSanitizer"):
            if marker in run.stderr:
                failures.append(f"{where}: {run.stderr[run.stderr.index(marker) - 200:][:1500]}")
        events = [json.loads(line) for line in open(trace)] if os.path.exists(trace) else []
        if events:
            game_minutes += events[-1]["t"] / 60
        for e in events:
            if e["ev"] == "log" and e["level"] == "error":
                failures.append(f"{where}: f{e['f']}: {e['text']}")
        failures += [f"{where}: wrapped {w}" for w in wrapped(events)]

for f in failures[:40]:
    print("FAIL:", f)
print(f"{opts.seeds} runs, {game_minutes:.1f} game minutes, {len(failures)} failures")
sys.exit(1 if failures else 0)
