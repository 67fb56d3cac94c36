#!/usr/bin/env python3
"""The puzzle scenario check over a game that stops at start on a broken file: each scenario is one failure
with the game's exit code and its message, never a traceback."""
import os
import shutil
import subprocess
import sys
import tempfile

game, source, check_script, scenarios = (os.path.abspath(a) for a in sys.argv[1:5])
work = tempfile.mkdtemp(prefix="by-stop-")
content = os.path.join(work, "content")
shutil.copytree(source, content)
scene = os.path.join(content, "scenes", "GameScene.json")
text = open(scene, encoding="utf-8").read()
with open(scene, "w", encoding="utf-8") as f:
    f.write(text.replace('"gameState": "Menu"', '"gameState": "Men"', 1))
run = subprocess.run([sys.executable, check_script, game, scenarios], capture_output=True, text=True,
                     timeout=600, env=dict(os.environ, BORANYELLI_CONTENT=content))
shutil.rmtree(work, ignore_errors=True)
problems = []
if run.returncode != 1:
    problems.append(f"exit code {run.returncode}, not 1")
if "Traceback" in run.stderr:
    problems.append("a traceback")
stopped = [l for l in run.stderr.splitlines() if "the game stopped with exit code 2" in l]
if len(stopped) < 20:
    problems.append(f"{len(stopped)} scenarios report the stop, not every one")
if 'content/scenes/GameScene.json' not in run.stderr or 'got "Men"' not in run.stderr:
    problems.append("the game's own message is not shown")
for p in problems:
    print("scenario check:", p, file=sys.stderr)
if problems:
    print(run.stderr[-3000:], file=sys.stderr)
sys.exit(1 if problems else 0)
