#!/usr/bin/env python3
"""--chapter N: for each of the 22 chapters, the game starts in that chapter with the very store a player
has on reaching it in the playthrough (the trace of scenarios/playthrough.scenario, read up to the
chapter's start), in a fresh data folder that is gone afterwards; and the chapter plays from there."""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

game, playthrough, source = (os.path.abspath(a) for a in sys.argv[1:4])
failures = []
work = tempfile.mkdtemp(prefix="by-chapter-")
env = dict(os.environ, XDG_DATA_HOME=os.path.join(work, "xdg"), TMPDIR=os.path.join(work, "tmp"))
os.makedirs(env["TMPDIR"])


def check(ok, what):
    if not ok:
        failures.append(what)


def play(args, script_lines, name):
    script = os.path.join(work, name + ".scenario")
    with open(script, "w") as f:
        f.write("\n".join(script_lines) + "\n")
    trace = os.path.join(work, name + ".jsonl")
    run = subprocess.run([game, "--headless", "--seed", "6", "--ads", "nofill", *args, "--script", script,
                          "--trace", trace], capture_output=True, text=True, timeout=300, cwd=work, env=env)
    check(run.returncode == 0, f"{name}: exit code {run.returncode}: {run.stderr[-1500:]}")
    return [json.loads(l) for l in open(trace)] if os.path.exists(trace) else []


def starts(events):
    """(chapter kind, store at its start) for every chapter started, in order."""
    store, out = {}, []
    for e in events:
        if e["ev"] == "set":
            store[e["key"]] = e.get("int", e.get("str"))
        elif e["ev"] == "delete":
            store.pop(e["key"], None)
        elif e["ev"] == "delete_all":
            store = {}
        elif e["ev"] == "active" and e["on"] and re.fullmatch(r"/PuzzleScene/Pin_Level_Manager/Pin_Level_\d+", e["path"]):
            out.append((e["path"].rsplit("/", 1)[-1], dict(store)))
        elif e["ev"] == "video" and e["op"] == "play" and e["clip"].endswith("_1_intro"):
            out.append((e["clip"], dict(store)))
    return out


played = starts(play(["--data-dir", os.path.join(work, "play"), "--ad-seconds", "0.5"],
                     open(playthrough).read().splitlines(), "playthrough"))
check(len(played) >= 22, f"the playthrough starts {len(played)} chapters, not 22")

for n in range(1, 23):
    ev = play(["--chapter", str(n)], ["frames 10"], f"chapter_{n}")
    got = starts(ev)
    check(len(got) == 1, f"chapter {n}: {len(got)} chapters started, not 1")
    if got and len(played) >= n:
        check(got[0] == played[n - 1], f"chapter {n}: starts as {got[0]}, a player reaches it as {played[n - 1]}")
    check(not [e for e in ev if e["ev"] == "skip" or (e["ev"] == "log" and e["level"] == "error")],
          f"chapter {n}: skips or error lines")
check(not os.path.exists(env["XDG_DATA_HOME"]), "--chapter wrote into the player's data folder")
check(not os.listdir(env["TMPDIR"]), "--chapter left its fresh data folder behind")

# A puzzle chapter plays on: puzzle 4's win scenario, minus its own start, wins from --chapter 7.
win = [l for l in open(os.path.join(os.path.dirname(playthrough), "puzzles", "pin_level_3_win.scenario"))
       if l.split() and l.split()[0] in ("press", "wait", "frames", "touch", "tap", "pointer")]
start = next(i for i, l in enumerate(win) if l.startswith("press PlayButton")) + 1
data = os.path.join(work, "given")
ev = play(["--chapter", "7", "--data-dir", data], [l.rstrip() for l in win[start:]], "chapter_7_win")
check([e["int"] for e in ev if e["ev"] == "set" and e["key"] == "GeneralLevel" and e["f"] > 0] == [7],
      "chapter 7 from --chapter cannot be won with the presses of its win scenario")
check(os.path.exists(data), "--data-dir is not used with --chapter")

# From the repository's content/, the clips and sounds come from the build: a video chapter plays clean.
ev = play(["--chapter", "2", "--content", source], ["wait 3.2", "press ChoiceA", "wait 1"], "source_content")
check([e["clip"] for e in ev if e["ev"] == "video" and e["op"] == "play"][:2] == ["Videos/1_1_intro", "Videos/1_1_loop"],
      "video chapter 1 from the source content does not play its clips")
check(not [e for e in ev if e["ev"] == "skip" or (e["ev"] == "log" and e["level"] == "error")],
      f"video chapter 1 from the source content: {[e for e in ev if e['ev'] in ('skip', 'log')][:3]}")

for bad in ("0", "23", "x"):
    run = subprocess.run([game, "--headless", "--chapter", bad], capture_output=True, text=True, env=env)
    check(run.returncode == 2 and "--chapter" in run.stderr, f"--chapter {bad}: exit {run.returncode}")

shutil.rmtree(work, ignore_errors=True)
for f in failures:
    print("chapter:", f, file=sys.stderr)
sys.exit(1 if failures else 0)
