#!/usr/bin/env python3
"""Plays the whole game from an empty store with the real binary, in one advert mode (fill or nofill),
and checks its trace: puzzle and video chapter in alternation from puzzle 1 to chapter 11, the counters
at their last values before the wipe, every chapter clip and every puzzle met once, no command that could
not apply, the adverts shown and closed, the wipe leaving none of the progress, and the next start
playing the intro again.

usage: playthrough_check.py GAME SCENARIO fill|nofill"""
import collections
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

game, scenario, mode = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
# The last puzzle's pipes start at seeded angles; with this seed each one is a quarter turn off.
SEED = "6"
AD_SECONDS = "0.5"
PUZZLES, CHAPTERS, STAGES = 11, 11, 3
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def play(work, script, name):
    trace = os.path.join(work, name)
    run = subprocess.run([game, "--headless", "--data-dir", os.path.join(work, "store"), "--seed", SEED,
                          "--ads", mode, "--ad-seconds", AD_SECONDS, "--script", script, "--trace", trace],
                         cwd=work, capture_output=True, text=True, timeout=600)
    check(run.returncode == 0, f"{name}: exit code {run.returncode}: {run.stderr[-2000:]}")
    if not os.path.exists(trace):
        check(False, f"{name}: no trace written")
        return []
    return [json.loads(line) for line in open(trace)]


def writes(events, key):
    # writes made by the game (frame 0 would be the scenario's own)
    return [e.get("int", e.get("str")) for e in events if e["ev"] == "set" and e["key"] == key and e["f"] > 0]


def visits(events):
    """Clips started on a player: a play that follows a pause of the same player is the clip going on
    after an advert, not a new visit."""
    paused, out = set(), []
    for e in events:
        if e["ev"] != "video":
            continue
        where = (e["path"], e["clip"])
        if e["op"] == "pause":
            paused.add(where)
        elif e["op"] == "play":
            if where in paused:
                paused.discard(where)
            else:
                out.append(e)
        elif e["op"] in ("stop", "end"):
            paused.discard(where)
    return out


work = tempfile.mkdtemp(prefix="by-playthrough-")
events = play(work, scenario, "playthrough.jsonl")

check(events and events[0]["ev"] == "scene" and events[0]["name"] == "Splash", "the run does not start at the splash")
intro = [e for e in events if e["ev"] == "scene" and e["name"] == "Intro"]
check(len(intro) == 1, f"the intro scene is loaded {len(intro)} times on the first start")
for e in events:
    check(e["ev"] != "skip", f"skipped: {e}")
    check(not (e["ev"] == "log" and e.get("level") == "error"), f"error line: {e}")

wipes = [i for i, e in enumerate(events) if e["ev"] == "delete_all"]
check(len(wipes) == 1, f"the store is wiped {len(wipes)} times, not once")
before = events[:wipes[0]] if wipes else events
after = events[wipes[0] + 1:] if wipes else []

# the order of the chapters as they start: a puzzle root shown, or a chapter's first intro
puzzle_root = re.compile(r"^/PuzzleScene/Pin_Level_Manager/Pin_Level_(\d+)$")
chapter_start = re.compile(r"^Videos/(\d+)_1_intro$")
started = {id(e) for e in visits(before)}
order = []
for e in before:
    if e["ev"] == "active" and e["on"] and puzzle_root.match(e["path"]):
        order.append(("puzzle", int(puzzle_root.match(e["path"]).group(1)) + 1))
    elif id(e) in started and chapter_start.match(e["clip"]):
        order.append(("chapter", int(chapter_start.match(e["clip"]).group(1))))
expected = [kind for n in range(1, CHAPTERS + 1) for kind in (("puzzle", n), ("chapter", n))]
check(order == expected, f"the chapters met are {order}")

check(writes(before, "GeneralLevel") == list(range(1, 2 * CHAPTERS + 1)),
      f"GeneralLevel went {writes(before, 'GeneralLevel')}, not 1 to 22 one step at a time")
check(writes(before, "Level") == list(range(1, CHAPTERS + 2)), f"Level went {writes(before, 'Level')}, not 1 to 12")
for key in ("levelmap_level", "tropyLevel", "buildingLevel"):
    got = writes(before, key)
    check(got == list(range(1, 12)), f"{key} went {got} before the wipe, not 1 to 11")

# each puzzle root shown once, each stage's intro, loop and right answer played once, no wrong answer
roots = collections.Counter(e["path"] for e in before if e["ev"] == "active" and e["on"] and puzzle_root.match(e["path"]))
want_roots = {f"/PuzzleScene/Pin_Level_Manager/Pin_Level_{n}": 1 for n in range(PUZZLES)}
check(dict(roots) == want_roots, f"puzzle roots shown: {dict(roots)}")
stage_clip = re.compile(r"^Videos/\d+_\d+_[a-z]+$")
clips = collections.Counter(e["clip"] for e in visits(before) if stage_clip.match(e["clip"]))
want_clips = {f"Videos/{c}_{s}_{kind}": 1 for c in range(1, CHAPTERS + 1) for s in range(1, STAGES + 1)
              for kind in ("intro", "loop", "correct")}
check(dict(clips) == want_clips,
      f"chapter clips differ: missing {sorted(set(want_clips) - set(clips))}, "
      f"more than once or unexpected {sorted(k for k, v in clips.items() if want_clips.get(k) != v)}")

# adverts: with fill one interstitial at least at each puzzle's win, each one shown and closed; with
# nofill none is ever shown
ads = collections.Counter((e["op"], e["format"]) for e in before if e["ev"] == "ad")
if mode == "fill":
    shown = ads[("displayed", "interstitial")]
    check(shown >= PUZZLES, f"only {shown} interstitials shown")
    check(ads[("show", "interstitial")] == shown == ads[("hidden", "interstitial")],
          f"interstitials shown and closed do not match: {dict(ads)}")
    check(not ads[("display_failed", "interstitial")], "an interstitial failed to display")
    wins = [e["t"] for e in before if e["ev"] == "set" and e["key"] == "Pin_Level" and e["f"] > 0]
    shows = [e["t"] for e in before if e["ev"] == "ad" and e["op"] == "displayed" and e["format"] == "interstitial"]
    for t in wins:
        check(any(t < s <= t + 2.0 for s in shows), f"no interstitial after the puzzle won at {t}")
else:
    check(not ads[("displayed", "interstitial")] and not ads[("displayed", "rewarded")],
          f"an advert was shown without fill: {dict(ads)}")

# the wipe leaves no key of the progress: what the store holds now was all written after it
listing = subprocess.run([game, "store", "list", "--data-dir", os.path.join(work, "store")], capture_output=True,
                         text=True, timeout=60)
check(listing.returncode == 0, f"store list failed: {listing.stderr}")
held = {line.split("\t")[0] for line in listing.stdout.splitlines() if line}
written_after = {e["key"] for e in after if e["ev"] == "set"}
stale = held - written_after
check(wipes and not stale, f"keys kept through the wipe: {sorted(stale)}")
check("Intro_State" not in held, "the wipe leaves the intro marked as seen")

# the next start on the same store is a first run: the intro plays again
again_script = os.path.join(work, "again.scenario")
with open(again_script, "w") as f:
    f.write("wait 16\nquit\n")
again = play(work, again_script, "again.jsonl")
check([e["name"] for e in again if e["ev"] == "scene"][:4] == ["Splash", "Loading", "Intro", "GameScene"],
      f"the next start loads {[e['name'] for e in again if e['ev'] == 'scene']}")
check(any(e["ev"] == "video" and e["op"] == "play" and e["clip"] == "Videos/intro" for e in again),
      "the next start does not play the intro")
check(writes(again, "Intro_State") == [1], "the next start does not mark the intro as seen once")

if not failures:
    shutil.rmtree(work, ignore_errors=True)
for f in failures:
    print(f"playthrough ({mode}):", f, file=sys.stderr)
if failures:
    print(f"playthrough ({mode}): traces kept in {work}", file=sys.stderr)
sys.exit(1 if failures else 0)
