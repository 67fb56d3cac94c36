#!/usr/bin/env python3
"""`boranyelli check`: clean on the shipped content (the source tree's and the built copy), and each broken
file, of every kind the game reads, is one `file:line:column: message` line and exit code 2."""
import json
import os
import shutil
import subprocess
import sys
import tempfile

game, source, fixtures = (os.path.abspath(a) for a in sys.argv[1:4])
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def run_check(*args, cwd=None):
    run = subprocess.run([game, "check", *args], capture_output=True, text=True, timeout=120, cwd=cwd)
    check("Traceback" not in run.stderr and "terminate" not in run.stderr, f"check {args}: crashed: {run.stderr}")
    lines = [l for l in run.stdout.splitlines() if l.strip()]
    return run.returncode, lines[:-1], run.stdout + run.stderr


def line_at(path, line):
    with open(path, encoding="utf-8") as f:
        return f.read().splitlines()[line - 1]


code, problems, out = run_check("--content", source)
check(code == 0 and not problems, f"the source content is not clean (exit {code}):\n{out}")
code, problems, out = run_check()
check(code == 0 and not problems, f"the built content is not clean (exit {code}):\n{out}")

work = tempfile.mkdtemp(prefix="by-check-")
content = os.path.join(work, "content")
shutil.copytree(source, content)


def broken(rel, text, *expect, count=1):
    """Writes one file into the copy, checks it from the copy's parent (so names read content/...), and
    puts the copy back."""
    path = os.path.join(content, rel)
    before = open(path, encoding="utf-8").read() if os.path.exists(path) else None
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    try:
        code, problems, out = run_check("--content", "content", cwd=work)
        check(code == 2, f"{rel}: exit {code}, not 2:\n{out}")
        check(len(problems) == count, f"{rel}: {len(problems)} problems, not {count}:\n{out}")
        for p in problems:
            parts = p.split(":", 3)
            ok = len(parts) == 4 and os.path.isfile(os.path.join(work, parts[0])) and parts[1].isdigit() and \
                parts[2].isdigit()
            check(ok, f"{rel}: not file:line:column: message: {p}")
        check(any(p.startswith("content/" + rel + ":") for p in problems), f"{rel}: not named:\n{out}")
        for e in expect:
            check(any(e in p for p in problems), f"{rel}: no problem says {e!r}:\n{out}")
        return problems
    finally:
        if before is None:
            os.remove(path)
        else:
            with open(path, "w", encoding="utf-8") as f:
                f.write(before)


# The content check's broken fixtures: each names the object at the line that holds its name.
for name, obj, says, folder in [
    ("Root_Active", "/Root_Active", "a puzzle root is authored active", "Templates"),
    ("Missile_No_Wall", "/Missile_No_Wall/Cannon", "meets no solid collider", "Templates"),
    ("Effect_Forever", "/Effect_Forever/Dart", "does not end itself", "Templates"),
    ("Pipe_270", "/Pipe_270/Holder/Pipe", "270 is never read", "Templates"),
    ("Pipe_Quarter", "/Pipe_Quarter/Holder/Pipe", "half a turn apart", "Templates"),
    ("Pipe_None", "/Pipe_None/Holder/Pipe", "is empty", "Templates"),
    ("Stray_Boran_Scene", "/Menu/Boran", "outside a puzzle root", "scenes"),
]:
    rel = f"{folder}/{name}.json"
    problems = broken(rel, open(os.path.join(fixtures, name + ".json"), encoding="utf-8").read(), says)
    if len(problems) == 1:
        _, line, _, message = problems[0].split(":", 3)
        check(message.startswith(f" {obj}: "), f"{rel}: does not name {obj}: {problems[0]}")
        last = obj.rsplit("/", 1)[-1]
        check(f'"{last}"' in line_at(os.path.join(fixtures, name + ".json"), int(line)),
              f"{rel}: line {line} is not the line of {obj}")

scene = open(os.path.join(source, "scenes", "GameScene.json"), encoding="utf-8").read()
broken("scenes/GameScene.json", scene.replace('"gameState": "Menu"', '"gameState": "Men"', 1),
       'expected one of Menu, Puzzle', 'got "Men"')
broken("scenes/GameScene.json", scene[: len(scene) // 2], "not valid JSON")
pin = open(os.path.join(source, "Templates", "Puzzles", "Pin_Level_0.json"), encoding="utf-8").read()
broken("Templates/Puzzles/Pin_Level_0.json", pin.replace('"Pin_Name"', '"Pin_Nme"', 1), 'unknown field "Pin_Nme"')

settings = json.load(open(os.path.join(source, "Settings", "ads.json")))
secret = settings["sdk_key"]
bad = dict(settings, sdk_key=secret[:-1] + "!", banner_ad_unit_id="XYZ", extra="1")
del bad["user_id"]
problems = broken("Settings/ads.json", json.dumps(bad, indent=2), '"sdk_key" is not of its form',
                  '"banner_ad_unit_id" is not of its form', 'unknown setting "extra"', '"user_id" is missing',
                  count=4)
check(not any(secret[:-1] in p for p in problems), "the settings check quotes the SDK key")

controller = json.load(open(os.path.join(source, "Animations", "Fade.json")))
controller["default"] = "Nowhere"
# The controller, and the scene that names it.
broken("Animations/Fade.json", json.dumps(controller, indent=2), "Nowhere", count=2)

stories = json.load(open(os.path.join(source, "media", "chapters.json"), encoding="utf-8"))
stories["chapters"][3]["stages"].pop()
stories["chapters"][5]["stages"][1]["a"]["art"] = "no_such_art"
stories["chapters"][6]["mood"] = "grumpy"
problems = broken("media/chapters.json", json.dumps(stories, indent=1), "exactly 3 stages, not 2",
                  'no art "no_such_art"', 'mood "grumpy" unknown', count=3)

broken("Templates/Notes.json", '{"tempalte": {"name": "X"}}', "not a scene, template")

# Every broken file is reported in one run, not only the first.
with open(os.path.join(content, "Templates", "Extra.json"), "w") as f:
    f.write('{"template": {"name": "Extra", "components": [{"type": "Nothing"}]}}')
broken("Templates/Puzzles/Pin_Level_0.json", pin.replace('"Pin_Name"', '"Pin_Nme"', 1), "Pin_Nme", count=2)
os.remove(os.path.join(content, "Templates", "Extra.json"))

# A template deleted from the folder is missing, though the built content still has its copy.
hit = os.path.join(content, "Templates", "Pieces", "Hit.json")
os.rename(hit, hit + ".gone")
code, problems, out = run_check("--content", content)
check(code == 2 and any('"Templates/Pieces/Hit"' in p for p in problems), f"a deleted template is found: {out}")
os.rename(hit + ".gone", hit)

code, _, out = run_check("--content", os.path.join(work, "missing"))
check(code == 2 and "not found" in out, f"a missing folder: exit {code}: {out}")
code, _, out = run_check("--bogus")
check(code == 2 and "--bogus" in out, f"a bad argument: exit {code}: {out}")

shutil.rmtree(work, ignore_errors=True)
for f in failures:
    print("check:", f, file=sys.stderr)
sys.exit(1 if failures else 0)
