#!/usr/bin/env python3
"""Plays scenarios/collection_shots.scenario with the real binary and checks what the collection screens
did with its keys, pointer, wheel and touches: the flick on the level map, three trophies and three
buildings claimed one at a time, the map camera's size at its limit and after a pinch, and a picture for
every shot."""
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


def find(dump, path):
    return next((o for o in dump["objects"] if o["path"] == path), None)


def camera_size(dump):
    cam = find(dump, "/MenuScene/MapMenu/BuildingCamera")
    sizes = [c.get("size") for c in cam["components"] if c["type"] == "Camera"] if cam else []
    return sizes[0] if sizes else None


with tempfile.TemporaryDirectory() as work:
    run = subprocess.run([game, "--headless", "--data-dir", os.path.join(work, "store"), "--seed", "1",
                          "--scene", "GameScene", "--dev-keys", "--script", scenario, "--trace", "trace.jsonl"],
                         cwd=work, capture_output=True, text=True, timeout=300)
    check(run.returncode == 0, f"exit code {run.returncode}: {run.stderr[-2000:]}")
    events = [json.loads(line) for line in open(os.path.join(work, "trace.jsonl"))]
    check(not [e for e in events if e["ev"] == "skip"], "skipped commands")

    def writes(key):
        return [e.get("int") for e in events if e["ev"] == "set" and e.get("key") == key]

    check(writes("tropyLevel") == [1, 2, 3], f"tropyLevel writes {writes('tropyLevel')}")
    check(writes("buildingLevel") == [1, 2, 3], f"buildingLevel writes {writes('buildingLevel')}")
    dumps = [e for e in events if e["ev"] == "dump"]
    check(len(dumps) == 3, f"{len(dumps)} dumps")
    if len(dumps) == 3:
        pin = find(dumps[0], "/MenuScene/LevelMenu/Orv_LevelMapManager/LevelMapIndicator")
        check(pin is not None and abs(pin["local"][1] - 15) < 1e-3, f"after the flick the pin is at {pin and pin['local']}")
        check(camera_size(dumps[1]) == 11, f"after the wheel and the pinch the map camera's size is {camera_size(dumps[1])}")
        check(camera_size(dumps[2]) == 4, f"zoomed in, the map camera's size is {camera_size(dumps[2])}")
        check(dumps[2]["store"].get("buildingLevel") == 3, "the store holds three buildings")
    for name in ["level_map", "trophy_claim", "trophy_room", "building_map_start", "building_claim", "building_map",
                 "building_map_zoomed_out", "building_map_zoomed_in"]:
        path = os.path.join(work, name + ".png")
        check(os.path.exists(path) and os.path.getsize(path) > 10000, f"{name}.png missing or empty")

for f in failures:
    print("collection screens:", f, file=sys.stderr)
sys.exit(1 if failures else 0)
