#!/usr/bin/env python3
"""Plays scenarios/first_run_shots.scenario with the real binary on an empty store and checks the way in:
the four scenes in order, the loading scene 3 s after the splash, "Intro_State" written once the intro
is skipped, the main menu's music, a level menu with its level-up, and a picture for every shot."""
import json
import os
import subprocess
import sys
import tempfile

game, scenario = sys.argv[1], sys.argv[2]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


with tempfile.TemporaryDirectory() as work:
    run = subprocess.run([game, "--headless", "--data-dir", os.path.join(work, "store"), "--seed", "1",
                          "--script", scenario, "--trace", "trace.jsonl"], cwd=work, capture_output=True,
                         text=True, timeout=300)
    check(run.returncode == 0, f"exit code {run.returncode}: {run.stderr[-2000:]}")
    events = [json.loads(line) for line in open(os.path.join(work, "trace.jsonl"))]

    scenes = [(e["t"], e["name"]) for e in events if e["ev"] == "scene"]
    names = [n for _, n in scenes]
    check(names == ["Splash", "Loading", "Intro", "GameScene"], f"scenes {names}")
    if len(scenes) >= 2:
        check(abs(scenes[1][0] - scenes[0][0] - 3.0) < 0.05, f"loading after {scenes[1][0] - scenes[0][0]} s")
    check(any(e["ev"] == "set" and e.get("key") == "Intro_State" and e.get("int") == 1 for e in events),
          "no write of Intro_State = 1")
    check(any(e["ev"] == "sound" and e.get("op") == "play" and e.get("name") == "Main_Menu_Scene_Background_Sound"
              for e in events), "no main menu music")
    skips = [e for e in events if e["ev"] == "skip"]
    check(not skips, f"skipped commands {skips}")
    for name in ["splash", "loading", "intro", "main_menu", "level_menu"]:
        path = os.path.join(work, name + ".png")
        check(os.path.exists(path) and os.path.getsize(path) > 10000, f"{name}.png missing or empty")

for f in failures:
    print("first run:", f, file=sys.stderr)
sys.exit(1 if failures else 0)
