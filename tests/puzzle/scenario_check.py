#!/usr/bin/env python3
"""Plays the win and the lose scenario of each puzzle with the real binary and checks what a player
would see: one level advance per won puzzle and none for a lost one, the panel and its clip, the music
stopped a second later, the cloud half a second after that (no advert is ready) and the building
claimed, the continue control leading to the next chapter, and retry bringing the same puzzle back
with its pins in place."""
import json
import os
import shutil
import subprocess
import sys
import tempfile

game, folder = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
DT = 1.0 / 60.0 + 1e-6
failures = []
workdirs = []


def check(ok, what):
    if not ok:
        failures.append(what)


class Stopped(Exception):
    """The game ended a run early: the scenario's own checks cannot apply."""


def last_lines(text, n=5):
    return "\n    ".join([line for line in text.splitlines() if line.strip()][-n:]) or "(nothing on stderr)"


def play(name):
    work = tempfile.mkdtemp(prefix="by-puzzle-")
    workdirs.append(work)
    try:
        run = subprocess.run([game, "--headless", "--data-dir", os.path.join(work, "store"), "--seed", "1",
                              "--script", os.path.join(folder, name), "--trace", "trace.jsonl"],
                             cwd=work, capture_output=True, text=True, timeout=300)
    except subprocess.TimeoutExpired as e:
        raise Stopped(f"{name}: the game did not end within {e.timeout} s")
    if run.returncode != 0:
        raise Stopped(f"{name}: the game stopped with exit code {run.returncode}:\n    {last_lines(run.stderr)}")
    trace = os.path.join(work, "trace.jsonl")
    if not os.path.exists(trace):
        raise Stopped(f"{name}: no trace written")
    events = [json.loads(line) for line in open(trace)]
    for e in events:
        check(e["ev"] != "skip", f"{name}: skipped {e}")
        check(not (e["ev"] == "log" and e["level"] == "error"), f"{name}: error line {e}")
    shots = [e["file"] for e in events if e["ev"] == "shot"]
    for f in shots:
        path = os.path.join(work, f)
        check(os.path.exists(path) and os.path.getsize(path) > 10000, f"{name}: {f} missing or empty")
    return events


def attempt(fn, *args):
    """Runs one scenario's checks; a run the game stopped early is one failure, and the others go on."""
    try:
        fn(*args)
    except Stopped as e:
        failures.append(str(e))


def first(events, ev, **fields):
    for e in events:
        if e["ev"] == ev and all(e.get(k) == v for k, v in fields.items()):
            return e
    return None


def sets(events, key):
    # the scenario's own writes before the first frame set the scene up; they are not the game's
    return [e for e in events if e["ev"] == "set" and e.get("key") == key and e["f"] > 0]


def near(a, b):
    return a is not None and b is not None and abs(a - b) <= DT


def t(e):
    return e["t"] if e else None


def check_win(name, general_before, pin_before):
    ev = play(name)
    check([e["int"] for e in sets(ev, "GeneralLevel")] == [general_before + 1], f"{name}: GeneralLevel writes")
    check([e["int"] for e in sets(ev, "Pin_Level")] == [pin_before + 1], f"{name}: Pin_Level writes")
    # an arrow's trigger writes "Completed" on the way without winning; the win is the level advance
    advance = sets(ev, "GeneralLevel")
    won = advance[0] if advance else None
    check(won is not None, f"{name}: never completed")
    if not won:
        return
    check(first([e for e in ev if e["t"] == won["t"]], "set", key="Puzzle_State", str="Completed") is not None,
          f"{name}: the win does not store Completed")
    check(first(ev, "set", key="failedPuzzle", str="false") is not None, f"{name}: failedPuzzle not false")
    check(first(ev, "active", path="/MainSceneCanvas/Tick", on=True) is not None, f"{name}: no tick")
    check(near(t(first(ev, "active", path="/PuzzleScene/PuzzleCompletedCanvas/PuzzleCompletedPanel", on=True)),
               won["t"]), f"{name}: complete panel")
    check(near(t(first(ev, "video", op="play", clip="Videos/panel_puzzle_complete")), won["t"]),
          f"{name}: complete clip")
    check(near(t(first(ev, "sound", op="stop", name="Puzzle_Background_Sound")), won["t"] + 1.0),
          f"{name}: puzzle music not stopped at +1.0 s")
    check(near(t(first(ev, "active", path="/CloudCanvas/CloudEffectPanel", on=True)), won["t"] + 1.5),
          f"{name}: no cloud at +1.5 s without an advert")
    check(near(t(first(ev, "set", key="buildingLevel")), won["t"] + 3.0), f"{name}: no building claimed")
    check([e["int"] for e in sets(ev, "buildingLevel")] == [1], f"{name}: buildingLevel writes")
    nxt = first(ev, "press", target="PuzzleNextButton")
    check(nxt is not None and first([e for e in ev if e["t"] >= nxt["t"]], "active", path="/VideoGameScene",
                                    on=True) is not None, f"{name}: continue does not start the video chapter")
    return ev


def check_loss(name):
    ev = play(name)
    check(not sets(ev, "GeneralLevel") and not sets(ev, "Pin_Level"), f"{name}: a counter moved")
    lost = first(ev, "set", key="Puzzle_State", str="Failed")
    check(lost is not None, f"{name}: never failed")
    if not lost:
        return ev
    check(near(t(first(ev, "active", path="/PuzzleScene/PuzzleFailedCanvas/PuzzleFailedPanel", on=True)),
               lost["t"]), f"{name}: fail panel")
    check(near(t(first(ev, "video", op="play", clip="Videos/panel_puzzle_failed")), lost["t"]), f"{name}: fail clip")
    check(near(t(first(ev, "sound", op="play", name="Puzzle_Failed_Sound")), lost["t"] + 1.0),
          f"{name}: fail sound not at +1.0 s")
    reloads = [e for e in ev if e["ev"] == "scene" and e["name"] == "GameScene"]
    check(len(reloads) == 2, f"{name}: the control does not reload the game scene")
    return ev


def first_wins():
    ev = check_win("pin_level_0_win.scenario", 0, 0)
    check(ev is not None and first(ev, "delete", key="DustState") is not None, "DustState not deleted at start")
    check_win("pin_level_1_win.scenario", 2, 1)


def last_scene_time(ev, name):
    loads = [e["t"] for e in ev if e["ev"] == "scene"]
    if not loads:
        raise Stopped(f"{name}: no scene loaded")
    return loads[-1]


def first_loss_retried():
    name = "pin_level_0_lose.scenario"
    check_retry(name, 0, check_loss(name))


def second_loss_home():
    name = "pin_level_1_lose.scenario"
    ev = check_loss(name)
    check(first(ev, "set", key="failedPuzzle", str="false") is not None, "main menu does not write failedPuzzle false")
    reload_t = last_scene_time(ev, name)
    after = [e for e in ev if e["t"] >= reload_t]
    check(first(after, "active", path="/PuzzleScene", on=True) is None, "main menu goes back into the puzzle")
    check(first(after, "sound", op="play", name="Main_Menu_Scene_Background_Sound") is not None,
          "main menu without its music")


templates = os.path.join(folder, "..", "..", "content", "Templates", "Puzzles")


def authored_pins(n):
    """The pins of puzzle n and where its template puts them (pins sit directly under the root)."""
    root = json.load(open(os.path.join(templates, f"Pin_Level_{n}.json")))["template"]
    return {c["name"]: c["position"] for c in root.get("children", []) if c["name"].startswith("Pin_")}


def check_retry(name, n, ev):
    """After the retry the game scene comes back straight into puzzle n with its pins where authored."""
    check(first(ev, "set", key="failedPuzzle", str="true") is not None, f"{name}: retry does not write failedPuzzle true")
    reload_t = last_scene_time(ev, name)
    root = f"/PuzzleScene/Pin_Level_Manager/Pin_Level_{n}"
    check(first([e for e in ev if e["t"] >= reload_t], "active", path=root, on=True) is not None,
          f"{name}: retry does not go straight back into the puzzle")
    dump = first(ev, "dump")
    if not dump:
        check(False, f"{name}: no dump after the retry")
        return
    pos = {o["path"]: o["pos"] for o in dump["objects"]}
    for pin, where in authored_pins(n).items():
        p = pos.get(root + "/" + pin)
        check(p is not None and abs(p[0] - where[0]) < 1e-4 and abs(p[1] - where[1]) < 1e-4,
              f"{name}: after retry {pin} is at {p}, not where it was authored")


attempt(first_wins)
attempt(first_loss_retried)
attempt(second_loss_home)


# The later puzzles: each is won and lost through its pair, and its loss is retried.
def later_puzzle(n):
    attempt(check_win, f"pin_level_{n}_win.scenario", 2 * n, n)
    lose = f"pin_level_{n}_lose.scenario"
    attempt(lambda: check_retry(lose, n, check_loss(lose)))


for n in range(2, 11):
    if os.path.exists(os.path.join(templates, f"Pin_Level_{n}.json")):
        later_puzzle(n)

# The pictures of every puzzle: each retry, with the counters moved on, comes back into the next puzzle.
def puzzle_pictures():
    ev = play(os.path.join("..", "puzzle_shots.scenario"))
    shown = [e["path"].rsplit("_", 1)[-1] for e in ev
             if e["ev"] == "active" and e["on"] and e["path"].startswith("/PuzzleScene/Pin_Level_Manager/Pin_Level_")]
    check(shown == [str(n) for n in range(11)], f"puzzle pictures: the puzzles shown are {shown}, not 0 to 10 in order")
    shots = [e["file"] for e in ev if e["ev"] == "shot"]
    check(shots == [f"puzzle_{n}{end}.png" for n in range(11) for end in ("", "_lost")],
          f"puzzle pictures: not one at the start and one in the loss of every puzzle: {shots}")
    # The loss picture shows its cause on the way: taken under half a second before "Failed" (the fail clip
    # covers the puzzle from that moment).
    for n in range(11):
        shot = first(ev, "shot", file=f"puzzle_{n}_lost.png")
        failed = [e for e in sets(ev, "Puzzle_State") if e.get("str") == "Failed" and shot and e["t"] > shot["t"]]
        check(shot and failed and 0 < failed[0]["t"] - shot["t"] < 0.5,
              f"puzzle pictures: puzzle {n}'s loss picture is not taken just before its loss")


def retry_after_restart():
    ev = play("retry_after_restart.scenario")
    check(first(ev, "press", target="PlayButton") is None and
          first(ev, "active", path="/PuzzleScene/Pin_Level_Manager/Pin_Level_1", on=True) is not None,
          "a retry does not survive a restart")
    check([e["int"] for e in sets(ev, "Pin_Level")] == [2], "the puzzle after a restart cannot be won")


attempt(puzzle_pictures)
attempt(retry_after_restart)

for w in workdirs:
    shutil.rmtree(w, ignore_errors=True)
for f in failures:
    print("puzzle scenarios:", f, file=sys.stderr)
sys.exit(1 if failures else 0)
