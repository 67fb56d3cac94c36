#!/usr/bin/env python3
"""Sends the game to the background mid-puzzle, mid-clip and mid-advert and checks that it comes back to
the same state: the trace, in game time, is the one of the same play without the trip (less the pause's
own events), the last dump matches, input is refused while away, and one scenario played twice gives
byte-identical traces."""
import json
import os
import subprocess
import sys
import tempfile

game = sys.argv[1]
failures = []

START = """store set Intro_State int 1
store set activatedTropy int 1
{extra}wait 0.5
press PlayButton
"""
# A chapter comes back paused and goes on at Resume; an advert on screen stays and runs out by itself.
AWAY_CHAPTER = """background
wait 1
tap 540 960
foreground
wait 0.5
press ResumeButton
frames 1
"""
AWAY_ADVERT = """background
wait 2
foreground
"""
CASES = {
    "mid-puzzle": (START.format(extra="") + "wait 1\npress Pin_1\nwait 0.8\n{away}wait 8\ndump\nquit\n", AWAY_CHAPTER),
    "mid-clip": (START.format(extra="store set GeneralLevel int 1\nstore set Level int 1\n")
                 + "wait 1.5\n{away}wait 5\ndump\nquit\n", AWAY_CHAPTER),
    "mid-advert": (START.format(extra="") + "wait 1\npress Pin_1\nwait 6.2\nkey escape\nwait 0.3\n{away}wait 6\ndump\nquit\n",
                   AWAY_ADVERT),
}
# What the trip itself writes: the pause and its panel, the refused press, and the dumps compared apart.
OWN = {"press", "skip", "timescale", "pause", "dump"}


def play(work, name, text):
    path = os.path.join(work, name + ".scenario")
    with open(path, "w") as f:
        f.write(text)
    trace = os.path.join(work, name + ".jsonl")
    run = subprocess.run([game, "--headless", "--data-dir", os.path.join(work, name + "-store"), "--seed", "1",
                          "--scene", "GameScene", "--ads", "fill", "--script", path, "--trace", trace],
                         capture_output=True, text=True, timeout=600)
    if run.returncode != 0:
        failures.append(f"{name}: exit code {run.returncode}: {run.stderr[-2000:]}")
    with open(trace, "rb") as f:
        return f.read()


def game_events(raw):
    out = []
    for line in raw.decode().splitlines():
        e = json.loads(line)
        if e["ev"] in OWN or e.get("path", "").startswith("/MainSceneCanvas/PausePanel"):
            continue
        # Every button taps aloud, the pause panel's Resume too.
        if e["ev"] == "audio" and e.get("op") == "one_shot" and e.get("clip") == "Sounds/click":
            continue
        del e["f"]
        out.append(e)
    return out


def last_dump(raw):
    dumps = [json.loads(line) for line in raw.decode().splitlines() if '"ev":"dump"' in line]
    if not dumps:
        return None
    objects = [o for o in dumps[-1]["objects"] if not o["path"].startswith("/MainSceneCanvas/PausePanel")
               and o["path"] != "/PauseManager"]
    return objects, dumps[-1]["store"], dumps[-1]["t"]


with tempfile.TemporaryDirectory() as work:
    for name, (text, away) in CASES.items():
        plain = play(work, name + "-plain", text.format(away=""))
        trip = play(work, name + "-away", text.format(away=away))
        again = play(work, name + "-again", text.format(away=away))
        if trip != again:
            failures.append(f"{name}: the same scenario gave two different traces")
        refused = [json.loads(line) for line in trip.decode().splitlines() if '"ev":"skip"' in line]
        if away is AWAY_CHAPTER and not any(e["reason"] == "the game is in the background" for e in refused):
            failures.append(f"{name}: a press while away was not refused")
        if away is AWAY_ADVERT and not any(e["reason"] == "an advert covers the screen" for e in refused):
            failures.append(f"{name}: Back during the advert was not refused")
        if away is AWAY_ADVERT:
            # The advert stayed up while the game was away: it closes two seconds later than without the trip.
            def on_screen_frames(raw):
                ads = [json.loads(line) for line in raw.decode().splitlines() if '"ev":"ad"' in line]
                shown = [e["f"] for e in ads if e["op"] == "displayed"]
                hidden = [e["f"] for e in ads if e["op"] == "hidden"]
                return hidden[0] - shown[0] if shown and hidden else 0
            if on_screen_frames(trip) < on_screen_frames(plain) + 110:
                failures.append(f"{name}: the advert ran out while the game was away")
        a, b = game_events(plain), game_events(trip)
        if a != b:
            first = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
            failures.append(f"{name}: the trace parts at event {first}: {a[first:first + 1]} / {b[first:first + 1]}")
        if last_dump(plain) != last_dump(trip):
            pa, pb = last_dump(plain), last_dump(trip)
            diff = [(x, y) for x, y in zip(pa[0], pb[0]) if x != y][:2] if pa and pb else []
            failures.append(f"{name}: the last dump differs: {diff or (pa and pa[1:], pb and pb[1:])}")

for f in failures:
    print("background:", f, file=sys.stderr)
sys.exit(1 if failures else 0)
