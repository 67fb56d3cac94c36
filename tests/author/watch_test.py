#!/usr/bin/env python3
"""--watch: the headless runner, run from a copy of the repository's content/ (the media from the build),
sees a template edited while it plays: the scene reloads with the change and the store kept; a broken edit
keeps the last good puzzle and shows its message on screen and in the log."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png import png_pixel  # noqa: E402

game, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
failures = []
work = tempfile.mkdtemp(prefix="by-watch-")
content = os.path.join(work, "content")
shutil.copytree(source, content)
puzzle = os.path.join(content, "Templates", "Puzzles", "Pin_Level_0.json")
pin = "/PuzzleScene/Pin_Level_Manager/Pin_Level_0/Pin_1"


def check(ok, what):
    if not ok:
        failures.append(what)


script = os.path.join(work, "watch.scenario")
with open(script, "w") as f:
    f.write("store set Author_Marker int 5\nframes 30\ndump\nwait 4\ndump\nwait 4\ndump\nshot broken.png\n")
trace = os.path.join(work, "trace.jsonl")
game_run = subprocess.Popen([game, "--headless", "--watch", "--content", content, "--chapter", "1", "--size", "270x480",
                             "--script", script, "--trace", trace], cwd=work, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True)


def events():
    try:
        return [json.loads(l) for l in open(trace) if l.endswith("\n")]
    except OSError:
        return []


def wait_for_dumps(n, limit=30):
    end = time.time() + limit
    while time.time() < end and game_run.poll() is None:
        if len([e for e in events() if e["ev"] == "dump"]) >= n:
            return True
        time.sleep(0.05)
    return len([e for e in events() if e["ev"] == "dump"]) >= n


def pin_at(dump):
    return next((o["local"] for o in dump["objects"] if o["path"] == pin), None)


check(wait_for_dumps(1), "no first dump")
text = open(puzzle, encoding="utf-8").read()
with open(puzzle, "w", encoding="utf-8") as f:
    f.write(text.replace('"position": [1.9, 0.2]', '"position": [1.2, 0.2]', 1))
check(wait_for_dumps(2), "no second dump")
with open(puzzle, "w", encoding="utf-8") as f:
    f.write(text.replace('"position": [1.9, 0.2]', '"position": [0.4, 0.2], "colour": 1', 1))
out, err = game_run.communicate(timeout=60)
check(game_run.returncode == 0, f"exit code {game_run.returncode}: {err[-1500:]}")

ev = events()
dumps = [e for e in ev if e["ev"] == "dump"]
if len(dumps) == 3:
    before, after, kept = (pin_at(d) for d in dumps)
    check(before and abs(before[0] - 1.9) < 1e-4, f"Pin_1 starts at {before}")
    check(after and abs(after[0] - 1.2) < 1e-4, f"the edit did not reload: Pin_1 at {after}")
    check(kept and abs(kept[0] - 1.2) < 1e-4, f"the broken edit did not keep the last good puzzle: Pin_1 at {kept}")
    check(dumps[1]["store"].get("Author_Marker") == 5 and dumps[1]["store"].get("levelmap_level") == 1,
          f"the store was not kept: {dumps[1]['store']}")
    shown = [e for e in ev if e["ev"] == "active" and e["on"] and e["path"].endswith("/Pin_Level_0")]
    check(len(shown) == 2, f"the puzzle is shown {len(shown)} times, not again after the reload")
else:
    check(False, f"{len(dumps)} dumps, not 3")
check(len([e for e in ev if e["ev"] == "scene"]) == 2, "not one reload for the good edit and none for the broken one")
errors = [e["text"] for e in ev if e["ev"] == "log" and e["level"] == "error"]
check(len(errors) == 1 and "Pin_Level_0.json" in errors[0] and 'unknown key "colour"' in errors[0],
      f"the log has not one error line, the broken edit's: {errors}")
shot = os.path.join(work, "broken.png")
check(os.path.exists(shot) and png_pixel(shot, 2, 2)[0] > 120 and png_pixel(shot, 2, 2)[1] < 60,
      "the broken edit's message is not on screen")

shutil.rmtree(work, ignore_errors=True)
for f in failures:
    print("watch:", f, file=sys.stderr)
sys.exit(1 if failures else 0)
