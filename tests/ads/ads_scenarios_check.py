#!/usr/bin/env python3
"""Plays the advert scenarios with the real binary and checks their traces: the retry schedule over more
than 31 failures and its reset after a fill, input refused while an advert covers the screen and the
advert in the shots, the screenshot key, and the switches across a relaunch."""
import json
import os
import struct
import subprocess
import sys
import tempfile
import zlib

game, scenarios, fixture, content = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def play(work, scenario, *args, content=None, trace="trace.jsonl"):
    env = dict(os.environ)
    if content:
        env["BORANYELLI_CONTENT"] = content
    run = subprocess.run([game, "--headless", "--data-dir", os.path.join(work, "data"), "--script",
                          os.path.join(scenarios, scenario), "--trace", trace, *args], cwd=work, env=env,
                         capture_output=True, text=True, timeout=600)
    check(run.returncode == 0, f"{scenario}: exit code {run.returncode}: {run.stderr[-2000:]}")
    return [json.loads(line) for line in open(os.path.join(work, trace))]


def pixel(path, x, y):
    """The RGB of one pixel of an 8-bit RGB or RGBA PNG."""
    data = open(path, "rb").read()
    pos, idat, width, height, channels = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, color = struct.unpack(">IIBB", body[:10])
            channels = {2: 3, 6: 4}[color]
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw, stride, prev = zlib.decompress(idat), width * channels, bytearray(width * channels)
    for row in range(y + 1):
        f, line = raw[row * (stride + 1)], bytearray(raw[row * (stride + 1) + 1:(row + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b, c = prev[i], prev[i - channels] if i >= channels else 0
            pred = {0: 0, 1: a, 2: b, 3: (a + b) // 2}.get(f)
            if pred is None:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else b if pb <= pc else c
            line[i] = (line[i] + pred) & 255
        prev = line
    return tuple(prev[x * channels:x * channels + 3])


def ads(events, op=None, fmt=None):
    return [e for e in events if e["ev"] == "ad" and (op is None or e["op"] == op) and
            (fmt is None or e["format"] == fmt)]


# The retry schedule: 2, 4, 8, 16, 32, then 64 s for ever; a fill resets it.
with tempfile.TemporaryDirectory() as work:
    ev = play(work, "retry.scenario", "--scene", "Adverts", "--ads", "nofill", "--dt", "0.1", content=fixture)
    for fmt in ("interstitial", "rewarded"):
        first_fill = next(e["t"] for e in ads(ev, "loaded", fmt))
        failed = [e["t"] for e in ads(ev, "load_failed", fmt) if e["t"] < first_fill]
        loads = [e["t"] for e in ads(ev, "load", fmt) if e["t"] <= first_fill]
        # From each failure to the load it schedules.
        gaps = [round(b - a, 1) for a, b in zip(failed, loads[1:])]
        check(len(failed) > 31, f"{fmt}: only {len(failed)} failures before the fill")
        check(gaps[:6] == [2, 4, 8, 16, 32, 64] and set(gaps[5:]) == {64}, f"{fmt}: retry gaps {gaps}")
    hidden = ads(ev, "hidden", "rewarded")
    check(len(hidden) == 1, f"rewarded hidden {len(hidden)} times")
    after = [e["t"] for e in ads(ev, "load", "rewarded") if hidden and e["t"] >= hidden[0]["t"]]
    fail = [e["t"] for e in ads(ev, "load_failed", "rewarded") if hidden and e["t"] >= hidden[0]["t"]]
    check(len(after) >= 2 and fail and round(after[1] - fail[0], 1) == 2.0,
          f"after the fill: loads at {after}, failures at {fail}")

# While the advert covers the screen, input is refused; the advert is in the shot; a reward pays once.
with tempfile.TemporaryDirectory() as work:
    ev = play(work, "covered.scenario", "--scene", "Adverts", "--ad-seconds", "3", "--size", "216x384",
              content=fixture)
    covered = [e for e in ev if e["ev"] == "skip" and e["reason"] == "an advert covers the screen"]
    check(len(covered) == 6, f"{len(covered)} inputs refused under the advert: {covered}")
    others = [e["reason"] for e in ev if e["ev"] == "skip" and e not in covered]
    check(others == ["no advert on screen", "no advert on screen"], f"other skips {others}")
    check(len(ads(ev, "reward")) == 2, "two rewards: the scenario's and the one at the end of the time")
    check([e["on"] for e in ev if e["ev"] == "active" and e["path"] in ("/Canvas/HintButton", "/Canvas/SecondHint")]
          == [False, False], "each hint deactivated once")
    auto = [e for e in ev if e["ev"] == "ad" and e["op"] in ("displayed", "hidden")][-2:]
    check(len(auto) == 2 and abs(auto[1]["f"] - auto[0]["f"] - 180) <= 1,
          f"the last advert closed {auto} frames after it was shown, not after 3 s")
    # The fixture has no chapter: each reward's hint skips the missing sequencer and panel, a line each.
    # It has no sounds either: the buttons' shared tap says so once.
    lines = [e["text"] for e in ev if e["ev"] == "log"]
    taps = [t for t in lines if t.startswith('sound clip "Sounds/click": no such file')]
    check(len(taps) == 1, f"the missing tap sound reported {len(taps)} times")
    lines = [t for t in lines if t not in taps]
    check(lines == ["hint: no video sequencer to answer", "hint: no answer panel to press"] * 2, f"log {lines}")
    scales = [e["value"] for e in ev if e["ev"] == "timescale"]
    check(scales == [0, 1, 0, 1, 0, 1], f"time scale {scales}")
    card = pixel(os.path.join(work, "covered.png"), 108, 192)
    check(card[0] > 200 and 120 < card[1] < 190 and card[2] < 80, f"covered shot shows {card}, not the advert")
    check(pixel(os.path.join(work, "uncovered.png"), 108, 192) != card, "the advert is still in the later shot")

# The screenshot key: into the data folder, twice the screen, never overwriting under a freeze.
with tempfile.TemporaryDirectory() as work:
    ev = play(work, "screenshot.scenario", "--scene", "GameScene", "--size", "108x192")
    shots = [e["file"] for e in ev if e["ev"] == "shot"]
    names = [os.path.basename(f) for f in shots]
    check(len(shots) == 4 and len(set(names)) == 4, f"shots {names}")
    for f in shots:
        check(os.path.dirname(f) == os.path.join(work, "data"), f"{f} is not in the data folder")
        check(os.path.exists(f) and struct.unpack(">II", open(f, "rb").read()[16:24]) == (216, 384),
              f"{f} is not twice the screen")
    if len(names) == 4:
        check(names[3] == names[2][:-4] + "_2.png", f"the frozen pair {names[2:]}")
        t0, t1 = (float(n[5:-4]) for n in names[:2])
        check(abs(t1 - t0 - 1.0) < 0.05, f"the first two are {t1 - t0} s apart")

# The switches: a first run shows both on; the player's off survives a relaunch, silent from its start.
with tempfile.TemporaryDirectory() as work:
    runs = [play(work, "switches.scenario", "--scene", "GameScene", trace=f"t{i}.jsonl") for i in (1, 2)]

    def shown(dump, name):
        on = {o["path"]: o["active"] for o in dump["objects"]}
        base = "/MainSceneCanvas/SettingsPanel/Frame/" + name
        return "On" if on[base + "/OnImage"] and not on[base + "/OffImage"] else "Off"

    # Per run: the state shown and stored on opening, after the two presses, the volumes and the clicks.
    expected = [("On", "Off", [0], 0), ("Off", "On", [0, 1], 2)]
    for i, (ev, (before, after, volumes, clicks)) in enumerate(zip(runs, expected)):
        dumps = [e for e in ev if e["ev"] == "dump"]
        for dump, state in ((dumps[0], before), (dumps[1], after)):
            for name, key in (("SoundSwitch", "Sound_State"), ("VibrationSwitch", "Vibration_State")):
                check(shown(dump, name) == state and dump["store"][key] == state,
                      f"run {i + 1}: {name} shows {shown(dump, name)}, stored {dump['store'][key]}, not {state}")
        check([e["value"] for e in ev if e["ev"] == "volume"] == volumes, f"run {i + 1}: volumes")
        # The switches click quietly on their panel, and only when turned on; every other control taps.
        shots = [e for e in ev if e["ev"] == "audio" and e["op"] == "one_shot"]
        quiet = [e for e in shots if e.get("object") == "/MainSceneCanvas/SettingsPanel"]
        check(all(e["volume"] < 0.5 for e in quiet), f"run {i + 1}: a switch clicked aloud")
        check(len(quiet) == clicks, f"run {i + 1}: {len(quiet)} clicks")
        check(len(shots) > len(quiet), f"run {i + 1}: the settings control made no tap")
        opening = [e for e in ev if e["ev"] == "set" and e["f"] > dumps[0]["f"] - 3 and e["f"] <= dumps[0]["f"]]
        check(not opening, f"run {i + 1}: opening the settings wrote {opening}")

# The hint in a video chapter of the real game.
hint_token = json.load(open(os.path.join(content, "Settings", "ads.json")))["hint_event_token"]
with tempfile.TemporaryDirectory() as work:
    ev = play(work, "hint_reward.scenario", "--scene", "GameScene")
    tracks = [e["token"] for e in ev if e["ev"] == "track"]
    check(tracks == [hint_token], f"hint: tracked {tracks}")
    reward = next((e["f"] for e in ads(ev, "reward", "rewarded")), None)
    check(reward is not None and len(ads(ev, "displayed", "rewarded")) == 1, "hint: the rewarded advert was not shown")
    hint_off = [e for e in ev if e["ev"] == "active" and e["path"] == "/MainSceneCanvas/TopBar/HintButton"]
    check(hint_off and hint_off[-1]["on"] is False and reward is not None and hint_off[-1]["f"] == reward,
          f"hint: the hint button {hint_off}")
    correct = [e for e in ev if e["ev"] == "video" and e["op"] == "play" and e.get("clip") == "Videos/1_1_correct"]
    hidden = ads(ev, "hidden", "rewarded")
    check(correct and hidden and correct[0]["f"] > hidden[0]["f"], "hint: the correct clip does not follow the close")
    check(any(e["ev"] == "set" and e["key"] == "Stage" and e.get("int") == 2 for e in ev), "hint: stage 1 not answered")
    check(os.path.exists(os.path.join(work, "hint_advert.png")), "hint: no shot of the advert")

for fill in ("fill", "nofill"):
    with tempfile.TemporaryDirectory() as work:
        ev = play(work, "hint_close.scenario", "--scene", "GameScene", "--ads", fill)
        tracks = [e["token"] for e in ev if e["ev"] == "track"]
        check(tracks == [hint_token, hint_token], f"hint ({fill}): tracked {tracks}")
        check(len(ads(ev, "show", "rewarded")) == (2 if fill == "fill" else 0), f"hint ({fill}): shows")
        check(not ads(ev, "reward"), f"hint ({fill}): a reward was paid")
        dump = next(e for e in ev if e["ev"] == "dump")
        on = {o["path"]: o["active"] for o in dump["objects"]}
        check(on.get("/MainSceneCanvas/TopBar/HintButton") is True, f"hint ({fill}): the hint button went away")
        check(not any(e["ev"] == "set" and e["key"] == "Stage" and e.get("int") == 2 for e in ev),
              f"hint ({fill}): the stage was answered")
        skips = [e["reason"] for e in ev if e["ev"] == "skip"]
        check(skips == ([] if fill == "fill" else ["no advert on screen"] * 2), f"hint ({fill}): skips {skips}")

for f in failures:
    print("adverts:", f, file=sys.stderr)
sys.exit(1 if failures else 0)
