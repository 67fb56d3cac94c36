#!/usr/bin/env python3
"""Plays the switch walk with the real binary and checks, dump by dump, that no object of the screen
left behind is still visible over the next one, and that each dump shows the screen it should."""
import json
import os
import subprocess
import sys
import tempfile

game, scenario = sys.argv[1], sys.argv[2]
C = "/MainSceneCanvas/"
# The objects each screen brings; a screen shown over another (settings, pause) keeps that one's.
MENU = [C + n for n in ("GameTextLogo", "PlayButton", "LevelsButton", "ThropyButton", "BuildingButton")]
OWN = {
    "menu": MENU,
    "settings": MENU + [C + "SettingsPanel"],
    "levelmap": ["/MenuScene/LevelMenu", C + "MenuButton"],
    "trophies": [C + "ThropiesTextLogo", C + "MenuButton"],
    "buildings": ["/MenuScene/MapMenu", C + "MenuButton", C + "Tick"],
    "puzzle": ["/PuzzleScene", C + "TopBar"],
    "puzzle panel": ["/PuzzleScene/PuzzleCompletedCanvas/PuzzleCompletedPanel", "/PuzzleScene", C + "TopBar", C + "Tick"],
    "video": ["/VideoGameScene", C + "TopBar"],
    "video panel": [C + "VideoCompletedPanel", "/VideoGameScene"],
    "pause": [C + "PausePanel", "/PuzzleScene", C + "TopBar"],
}
WALK = ["menu", "settings", "menu", "levelmap", "menu", "trophies", "menu", "buildings", "menu", "puzzle",
        "puzzle panel", "buildings", "puzzle panel", "video", "trophies", "video panel", "levelmap", "puzzle",
        "pause", "menu"]
ALL = sorted({p for paths in OWN.values() for p in paths})

failures = []
with tempfile.TemporaryDirectory() as work:
    run = subprocess.run([game, "--headless", "--data-dir", os.path.join(work, "store"), "--seed", "1",
                          "--scene", "GameScene", "--script", scenario, "--trace", "trace.jsonl"], cwd=work,
                         capture_output=True, text=True, timeout=600)
    if run.returncode != 0:
        failures.append(f"exit code {run.returncode}: {run.stderr[-2000:]}")
    events = [json.loads(line) for line in open(os.path.join(work, "trace.jsonl"))]
    failures += [f"skipped {e['target']}: {e['reason']}" for e in events if e["ev"] == "skip"]
    dumps = [{o["path"]: o["active"] for o in e["objects"]} for e in events if e["ev"] == "dump"]
    if len(dumps) != len(WALK):
        failures.append(f"{len(dumps)} dumps for {len(WALK)} screens")
    for i, (shown, screen) in enumerate(zip(dumps, WALK)):
        where = f"dump {i + 1} ({screen})"
        if not shown.get(OWN[screen][0]):
            failures.append(f"{where}: {OWN[screen][0]} is not shown")
        # Everything of another screen that this one does not bring must be gone.
        left = [p for p in ALL if p not in OWN[screen] and shown.get(p)]
        if left:
            failures.append(f"{where}: still shown {left}")

for f in failures:
    print("switch walk:", f, file=sys.stderr)
sys.exit(1 if failures else 0)
