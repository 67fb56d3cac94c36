#!/usr/bin/env python3
"""The answer panel's right and wrong sounds stand out of the mix they play in: louder, by a margin a
player hears, than every chapter's music at its registry volume and than the answer clip's own soundtrack
while the mark shows (2.0 to 0.5 s before the clip ends). Levels are ffmpeg's mean volume in dB.
Usage: mix_check.py CONTENT_DIR"""
import json
import math
import os
import re
import subprocess
import sys

MARGIN_DB = 6.0  # about twice as loud
MARK_SECONDS = 0.6  # the sound's ring, not its tail
content = sys.argv[1]
failures = []


def mean_db(path, start=None, seconds=None):
    cmd = ["ffmpeg", "-hide_banner", "-nostdin"]
    if start is not None:
        cmd += ["-ss", str(start)]
    if seconds is not None:
        cmd += ["-t", str(seconds)]
    cmd += ["-i", path, "-vn", "-af", "volumedetect", "-f", "null", "-"]
    run = subprocess.run(cmd, capture_output=True, text=True)
    m = re.search(r"mean_volume: (-?[0-9.]+) dB", run.stderr)
    if run.returncode != 0 or not m:
        failures.append(f"{path}: no level: {run.stderr[-400:]}")
        return None
    return float(m.group(1))


def volume_of(name):
    for entry in find_entries(json.load(open(os.path.join(content, "GameAssets.json")))):
        if entry.get("sound") == name:
            return entry.get("volume", 1.0)
    return 1.0


def find_entries(node):
    if isinstance(node, dict):
        if "sound" in node and "audioClip" in node:
            yield node
        for v in node.values():
            yield from find_entries(v)
    elif isinstance(node, list):
        for v in node:
            yield from find_entries(v)


marks = {name: mean_db(os.path.join(content, "Sounds", name + ".ogg"), seconds=MARK_SECONDS)
         for name in ("answer_right", "answer_wrong")}
loudest = None
for n in range(1, 12):
    name = f"Chapter_{n}_Sound"
    level = mean_db(os.path.join(content, "Sounds", name + ".ogg"))
    if level is not None:
        level += 20 * math.log10(volume_of(name))
        loudest = level if loudest is None else max(loudest, level)
for mark, level in marks.items():
    if level is None or loudest is None:
        continue
    if level < loudest + MARGIN_DB:
        failures.append(f"{mark} ({level:.1f} dB) is not {MARGIN_DB} dB over the loudest chapter music "
                        f"({loudest:.1f} dB)")
for n in range(1, 12):
    for s in range(1, 4):
        for end, mark in (("correct", "answer_right"), ("wrong", "answer_wrong")):
            clip = os.path.join(content, "Videos", f"{n}_{s}_{end}.mp4")
            level = mean_db(clip, start=2.0, seconds=1.5)
            if level is not None and marks[mark] is not None and marks[mark] < level + MARGIN_DB:
                failures.append(f"{mark} ({marks[mark]:.1f} dB) is not {MARGIN_DB} dB over {clip} "
                                f"({level:.1f} dB) while the mark shows")
for f in failures:
    print("mix:", f, file=sys.stderr)
sys.exit(1 if failures else 0)
