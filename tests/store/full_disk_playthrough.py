#!/usr/bin/env python3
"""The whole game played on a disk that fills up at a random write and stays full: every chapter is
still played to the end on what the game keeps in memory, the player is told once that progress cannot
be saved, and the store opens cleanly afterwards with nothing but what reached the disk.

usage: full_disk_playthrough.py FAULT_GAME GAME SCENARIO CONTENT [SEED]"""
import json
import os
import random
import subprocess
import sys
import tempfile

fault_game, game, scenario, content = (os.path.abspath(a) for a in sys.argv[1:5])
seed = int(sys.argv[5]) if len(sys.argv) > 5 else random.randrange(1 << 30)
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


with tempfile.TemporaryDirectory(prefix="by-full-disk-") as work:
    data, trace = os.path.join(work, "data"), os.path.join(work, "trace.jsonl")
    args = ["--headless", "--data-dir", data, "--seed", "6", "--ads", "nofill", "--script", scenario,
            "--trace", trace]
    env = dict(os.environ, BORANYELLI_CONTENT=content, BY_FAULT_COUNTS=os.path.join(work, "counts"))
    clean = subprocess.run([fault_game, *args], env=env, capture_output=True, text=True, timeout=600)
    check(clean.returncode == 0, f"clean run: exit {clean.returncode}: {clean.stderr[-500:]}")
    writes = int(open(os.path.join(work, "counts")).read().split()[0])
    nth = random.Random(seed).randint(1, writes)
    print(f"seed {seed}: the disk fills at write {nth} of {writes}")
    for name in os.listdir(data):
        os.remove(os.path.join(data, name))

    env["BY_FAULT"] = f"write:{nth}:full:sticky"
    run = subprocess.run([fault_game, *args], env=env, capture_output=True, text=True, timeout=600)
    check(run.returncode == 0, f"exit {run.returncode}: {run.stderr[-500:]}")
    events = [json.loads(line) for line in open(trace)]
    logs = [e for e in events if e["ev"] == "log"]
    told = [e for e in logs if e["text"].startswith("progress cannot be saved (the disk is full)")]
    check(len(told) == 1, f"the player was told {len(told)} times")
    for e in logs:
        if e["level"] == "error":
            check("progress.db" in e["text"], f"an error line names no store file: {e['text']}")
    clips = {e["clip"] for e in events if e["ev"] == "video" and e["op"] == "play"}
    for chapter in range(1, 12):
        check(f"Videos/{chapter}_3_correct" in clips, f"chapter {chapter} was not played to its end")
    check(any(e["ev"] == "delete_all" for e in events) or any("cannot delete all keys" in e["text"] for e in logs),
          "the wipe after the last chapter never came")

    listed = subprocess.run([game, "store", "list", "--data-dir", data], capture_output=True, text=True)
    check(listed.returncode == 0, f"the store does not open afterwards: {listed.stderr}")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
