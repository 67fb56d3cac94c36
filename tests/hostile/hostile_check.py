#!/usr/bin/env python3
"""Hostile play through the real binary, one row a case: a scenario, optionally a damaged copy of the
content folder or odd store values, and what the trace (or the exit) must show.

usage: hostile_check.py GAME CONTENT"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

game, content = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
# Every run's arguments; a build that gates the digit keys adds its option here.
GAME_ARGS = ["--headless", "--seed", "1", "--ads", "nofill"]
failures = []

# Past the splash and the loading screen, on the main menu.
TO_MENU = "store set Intro_State int 1\nwait 8\n"
# Chapter 1 of the video chapters next, from the main menu.
TO_CHAPTER_1 = ("store set Intro_State int 1\nstore set GeneralLevel int 1\nstore set activatedTropy int 1\n"
                "store set Level int 1\nwait 8\npress PlayButton\n")
# Answer A whenever the answers are up, for long enough to play the three stages.
ANSWER_3 = "wait 1\npress ChoiceA\n" * 30 + "dump\n"


def content_with(work, changes):
    """A copy of the content folder (links to the original files) with `changes`: path -> bytes, None to
    remove."""
    if not changes:
        return content
    root = os.path.join(work, "content")
    shutil.copytree(content, root, copy_function=os.symlink)
    for rel, data in changes.items():
        path = os.path.join(root, rel)
        os.remove(path)
        if data is not None:
            with open(path, "wb") as f:
                f.write(data)
    return root


def play(work, scenario, changes=None, args=()):
    script = os.path.join(work, "case.scenario")
    with open(script, "w") as f:
        f.write(scenario)
    trace = os.path.join(work, "trace.jsonl")
    env = dict(os.environ, BORANYELLI_CONTENT=content_with(work, changes))
    run = subprocess.run([game, *GAME_ARGS, "--data-dir", os.path.join(work, "data"), "--script", script,
                          "--trace", trace, *args], cwd=work, env=env, capture_output=True, text=True,
                         timeout=300)
    events = [json.loads(line) for line in open(trace)] if os.path.exists(trace) else []
    return run, events


def errors(events):
    return [e["text"] for e in events if e["ev"] == "log" and e["level"] == "error"]


def sets(events, key):
    return [e.get("int", e.get("str")) for e in events if e["ev"] == "set" and e["key"] == key]


def dumped(events, path):
    dumps = [e for e in events if e["ev"] == "dump"]
    if not dumps:
        return None
    return next((o for o in dumps[-1]["objects"] if o["path"] == path), None)


def interactable(obj):
    return obj is not None and all(c.get("interactable", True) for c in obj["components"])


def case_off_screen_pointer(run, events):
    # A pointer far off the screen would reach the level map's indicator as a non-finite position.
    yield run.returncode == 2, f"exit {run.returncode}, not 2"
    yield "case.scenario:5: pointer: position 540 -3e38 is more than a screen off" in run.stderr, run.stderr


def case_counters_at_the_limit(run, events):
    yield run.returncode == 0, run.stderr[-800:]
    for v in sets(events, "levelmap_level"):
        yield isinstance(v, int) and v >= 0, f"levelmap_level written as {v}"
    yield sets(events, "levelmap_level")[-1:] == [2147483647], f"levelmap_level {sets(events, 'levelmap_level')}"


def case_canvas_after_cloud(run, events):
    yield run.returncode == 0, run.stderr[-800:]
    skipped = [e for e in events if e["ev"] == "skip" and e["target"] == "PlayButton"]
    yield not skipped, f"PlayButton skipped: {skipped}"
    yield interactable(dumped(events, "/MainSceneCanvas")), "the main canvas is not interactable"


def chapter_goes_on(run, events):
    yield run.returncode == 0, run.stderr[-800:]
    yield 2 in sets(events, "Level"), f"chapter 1 never completed; Level {sets(events, 'Level')}"


def case_intro_missing(run, events):
    yield run.returncode == 0, run.stderr[-800:]
    yield 1 in sets(events, "Intro_State"), "the intro was never counted as seen"
    yield any(e["ev"] == "scene" and e["name"] == "GameScene" for e in events), "the game scene never came"


def case_game_assets_missing(run, events):
    yield run.returncode == 2, f"exit {run.returncode}, not 2"
    yield "GameAssets.json: missing" in run.stderr, run.stderr[-800:]


CASES = [
    ("pointer far off the screen is refused", TO_MENU + "press LevelsButton\nwait 2\npointer down 540 -3e38\n",
     None, (), case_off_screen_pointer),
    ("stored counters at the 32-bit limit saturate",
     "store set Intro_State int 1\nstore set levelmap_level int 2147483647\nwait 8\npress PlayButton\nwait 3\n"
     "press CurrentChapter\nwait 3\ndump\n", None, (), case_counters_at_the_limit),
    ("the main canvas takes presses after a chapter picked during the level-up cloud",
     TO_MENU + "press LevelsButton\nwait 1.5\nkey 2\nwait 0.3\npress CurrentChapter\nwait 3\npress PlayButton\n"
               "wait 1\ndump\n", None, (), case_canvas_after_cloud),
    ("a missing intro clip counts as played", TO_CHAPTER_1 + ANSWER_3, {"Videos/1_1_intro.mp4": None}, (),
     chapter_goes_on),
    ("a garbage correct clip counts as played", TO_CHAPTER_1 + ANSWER_3,
     {"Videos/1_1_correct.mp4": b"\x00garbage" * 100}, (), chapter_goes_on),
    ("an empty intro clip of a later stage counts as played", TO_CHAPTER_1 + ANSWER_3,
     {"Videos/1_2_intro.mp4": b""}, (), chapter_goes_on),
    ("a missing intro video counts as seen", "wait 8\n", {"Videos/intro.mp4": None}, (), case_intro_missing),
    ("a missing sound registry stops the game at start", TO_MENU, {"GameAssets.json": None}, (),
     case_game_assets_missing),
]

for name, scenario, changes, args, check in CASES:
    with tempfile.TemporaryDirectory(prefix="by-hostile-") as work:
        run, events = play(work, scenario, changes, args)
        for ok, what in check(run, events):
            if not ok:
                failures.append(f"{name}: {what}")

# The store command takes no option for a folder: a value that looks like an option is refused.
with tempfile.TemporaryDirectory(prefix="by-hostile-") as work:
    run = subprocess.run([game, "store", "set", "K", "str", "--data-dir", "--data-dir", "D"], cwd=work,
                         capture_output=True, text=True)
    if run.returncode != 2 or "--data-dir needs a folder" not in run.stderr or os.listdir(work):
        failures.append(f"store set with --data-dir --data-dir: exit {run.returncode}, {run.stderr!r}, "
                        f"made {os.listdir(work)}")

for f in failures:
    print("FAIL:", f)
print(f"{len(CASES)} cases, {len(failures)} failures")
sys.exit(1 if failures else 0)
