#!/usr/bin/env python3
"""Two games started at once on one new data folder, over many tries: the first to take the folder saves,
the other plays on a copy with one line saying so; neither meets a write error, and the folder always
ends with a store that opens and holds what the owner saved.

usage: two_games_check.py GAME [TRIES]"""
import json
import os
import subprocess
import sys
import tempfile

game = os.path.abspath(sys.argv[1])
tries = int(sys.argv[2]) if len(sys.argv) > 2 else 12
IN_USE = "is in use by another game"
HOLD = 2  # seconds of real time, twice in each game
failures = []
overlapped = 0

for attempt in range(tries):
    with tempfile.TemporaryDirectory(prefix="by-two-games-") as work:
        data = os.path.join(work, "data")
        runs = []
        for n in (1, 2):
            script = os.path.join(work, f"game{n}.scenario")
            with open(script, "w") as f:
                # In the game scene for seconds of real time, well past the other's wait for the folder
                # (a second and a half), with a write in the middle of it.
                f.write(f"store set Intro_State int 1\nstore set Game int {n}\nwait {HOLD}\n"
                        f"store set Level int {n}\nwait {HOLD}\n")
            trace = os.path.join(work, f"trace{n}.jsonl")
            # A watching run keeps to the clock: each game holds the folder for the same real time in any
            # build, fast or instrumented, and sleeps between its frames instead of racing through them.
            runs.append((subprocess.Popen([game, "--headless", "--watch", "--data-dir", data, "--script", script,
                                           "--trace", trace], stdout=subprocess.DEVNULL,
                                          stderr=subprocess.PIPE, text=True), trace, n))
        owners = []
        for proc, trace, n in runs:
            _, err = proc.communicate(timeout=120)
            where = f"try {attempt}, game {n}"
            if proc.returncode != 0:
                failures.append(f"{where}: exit {proc.returncode}: {err[-500:]}")
                continue
            events = [json.loads(line) for line in open(trace)]
            errors = [e["text"] for e in events if e["ev"] == "log" and e["level"] == "error"]
            if any(IN_USE not in e for e in errors) or len(errors) > 1:
                failures.append(f"{where}: {errors}")
            if not errors:
                owners.append(n)
        if not owners:
            failures.append(f"try {attempt}: no game owned the folder")
        overlapped += len(owners) == 1
        listed = subprocess.run([game, "store", "list", "--data-dir", data], capture_output=True, text=True)
        if listed.returncode != 0:
            failures.append(f"try {attempt}: the store does not open: {listed.stderr}")
        elif owners and not any(f"Game\tint\t{n}\n" in listed.stdout and f"Level\tint\t{n}\n" in listed.stdout
                                for n in owners):
            failures.append(f"try {attempt}: the owner's writes are not on disk: {listed.stdout!r}")
        leftovers = [n for n in os.listdir(data) if ".new" in n] if os.path.isdir(data) else ["no data folder"]
        if leftovers:
            failures.append(f"try {attempt}: left behind {leftovers}")

# Games that did not overlap show nothing; most tries must.
if overlapped < tries // 2:
    failures.append(f"only {overlapped} of {tries} tries had the games overlap")
for f in failures:
    print("FAIL:", f)
print(f"{tries} tries, {overlapped} overlapping, {len(failures)} failures")
sys.exit(1 if failures else 0)
