#!/usr/bin/env python3
"""Plays the whole game with random key presses between the player's own (digit keys among them, as a
player's keyboard or a stray press gives them) and checks it as the plain playthrough is checked: without
--dev-keys no key hands out a trophy, a map level or a building, so every saved count still climbs one
step a chapter.

usage: random_keys_check.py GAME PLAYTHROUGH_SCENARIO PLAYTHROUGH_CHECK"""
import os
import random
import subprocess
import sys
import tempfile

game, scenario, check = sys.argv[1], sys.argv[2], sys.argv[3]
pick = random.Random(22)
keys = ["1", "2", "3", "1", "2", "3", "a", "space", "return"]
lines = []
for line in open(scenario):
    lines.append(line)
    if line.startswith("wait") and pick.random() < 0.7:
        lines.append(f"key {pick.choice(keys)}\n")

with tempfile.TemporaryDirectory() as work:
    path = os.path.join(work, "random_keys.scenario")
    with open(path, "w") as f:
        f.writelines(lines)
    # No advert fills: a key pressed while one covers the screen would be refused, not ignored.
    sys.exit(subprocess.run([sys.executable, check, game, path, "nofill"]).returncode)
