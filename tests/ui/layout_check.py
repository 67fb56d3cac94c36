#!/usr/bin/env python3
"""Plays the shapes scenarios with the real binary at every phone shape and checks each dump's interface:
no element outside the screen, no control or text in a notch's or rounded corner's band, no two controls
or texts of one canvas over each other, every text inside its box.
Usage: layout_check.py GAME SCENARIO... [--keep DIR] (DIR keeps the pictures and traces)."""
import json
import os
import subprocess
import sys
import tempfile

# 9:16, 9:19.5, 9:20, 9:21 and a 3:4 tablet, then two phones with the bands their notch, rounded corners
# and home bar keep clear (top, right, bottom, left; --safe-area).
SHAPES = [(1080, 1920, None), (1080, 2340, None), (1080, 2400, None), (1080, 2520, None), (1536, 2048, None),
          (1080, 2400, (140, 24, 96, 24)), (1080, 1920, (90, 0, 60, 0))]
SLACK = 1.0  # pixels of rounding


def elements(dump):
    """Laid-out UI objects of one dump: path -> (rect, components by type)."""
    out = {}
    for o in dump["objects"]:
        if not o["active"]:
            continue
        comps = {c["type"]: c for c in o["components"] if c.get("enabled", True)}
        rect = comps.get("UIRect", {}).get("rect")
        if rect:
            out[o["path"]] = (rect, comps)
    return out


def canvas_of(path, canvases):
    best = None
    for c in canvases:
        if path == c or path.startswith(c + "/"):
            if best is None or len(c) < len(best):
                best = c
    return best


def related(a, b):
    return a.startswith(b + "/") or b.startswith(a + "/")


def shows(comps):
    """A control a player presses or a text a player reads, drawn at all."""
    group_alpha = comps.get("CanvasGroup", {}).get("alpha", 1)
    if group_alpha <= 0:
        return False
    if "Button" in comps:
        return True
    text = comps.get("Text")
    return bool(text and text.get("text", "").strip())


def overlap(r, s):
    return min(r[2], s[2]) - max(r[0], s[0]) > SLACK and min(r[3], s[3]) - max(r[1], s[1]) > SLACK


def check_dump(dump, w, h, insets, canvases, where):
    faults = []
    els = elements(dump)
    top, right, bottom, left = insets or (0, 0, 0, 0)
    for path, (r, comps) in els.items():
        if r[0] < -SLACK or r[1] < -SLACK or r[2] > w + SLACK or r[3] > h + SLACK:
            faults.append(f"{where}: {path} lies outside the {w}x{h} screen: {[round(v) for v in r]}")
        elif shows(comps) and (r[0] < left - SLACK or r[1] < top - SLACK or r[2] > w - right + SLACK
                               or r[3] > h - bottom + SLACK):
            faults.append(f"{where}: {path} reaches into the unsafe band {insets}: {[round(v) for v in r]}")
        text = comps.get("Text")
        if text and text.get("extent"):
            tw, th = text["extent"]
            if tw > r[2] - r[0] + SLACK or th > r[3] - r[1] + SLACK:
                faults.append(f"{where}: the text \"{text['text']}\" of {path} takes {tw}x{th} px in a box of "
                              f"{round(r[2] - r[0])}x{round(r[3] - r[1])}")
    # A panel over the whole screen with a picture of its own (a dimmed backdrop) hides what was drawn
    # before it: what lies under a modal panel does not collide with the panel's controls.
    order = {p: i for i, p in enumerate(els)}
    covers = [p for p, (r, comps) in els.items()
              if "Image" in comps and r[0] <= SLACK and r[1] <= SLACK and r[2] >= w - SLACK and r[3] >= h - SLACK
              and comps["Image"].get("color", [1, 1, 1, 1])[3] > 0]

    def hidden(a, b):
        return any((b == c or b.startswith(c + "/")) and not a.startswith(c + "/") and order[a] < order[c]
                   for c in covers)

    shown = [(p, r) for p, (r, comps) in els.items() if shows(comps)]
    for i, (a, ra) in enumerate(shown):
        for b, rb in shown[i + 1:]:
            if related(a, b) or canvas_of(a, canvases) != canvas_of(b, canvases) or hidden(a, b):
                continue
            # A caption on its own control's picture is a label, not a collision.
            if os.path.dirname(a) == os.path.dirname(b) and ("Label" in (a, b)):
                continue
            if overlap(ra, rb):
                faults.append(f"{where}: {a} and {b} lie over each other")
    return faults


def shape_name(w, h, insets):
    return f"{w}x{h}" + ("_safe_" + "_".join(str(v) for v in insets) if insets else "")


def run(game, scenario, w, h, insets, work):
    os.makedirs(work, exist_ok=True)
    name = os.path.splitext(os.path.basename(scenario))[0]
    trace = os.path.join(work, name + ".jsonl")
    shape = ["--size", f"{w}x{h}"] + (["--safe-area", ",".join(str(v) for v in insets)] if insets else [])
    proc = subprocess.run([game, "--headless", "--data-dir", os.path.join(work, name + "_store"), "--seed", "1"] +
                          shape + ["--scene", "GameScene", "--script", scenario, "--trace", trace],
                          cwd=work, capture_output=True, text=True, timeout=600)
    at = shape_name(w, h, insets)
    if proc.returncode != 0:
        return [f"{name} at {at}: exit code {proc.returncode}: {proc.stderr[-1500:]}"], []
    events = [json.loads(line) for line in open(trace)]
    faults = [f"{name} at {at}: skipped {e['target']}: {e['reason']}" for e in events if e["ev"] == "skip"]
    shots = [e["file"] for e in events if e["ev"] == "shot"]
    dumps = [e for e in events if e["ev"] == "dump"]
    return faults, list(zip(shots, dumps))


def main(argv):
    keep = None
    if "--keep" in argv:
        i = argv.index("--keep")
        keep = argv[i + 1]
        argv = argv[:i] + argv[i + 2:]
    game, scenarios = argv[1], argv[2:]
    faults = []
    with tempfile.TemporaryDirectory() as tmp:
        root = keep or tmp
        for w, h, insets in SHAPES:
            at = shape_name(w, h, insets)
            for scenario in scenarios:
                found, pairs = run(game, scenario, w, h, insets, os.path.join(root, at))
                faults += found
                if not pairs:
                    faults.append(f"{scenario} at {at}: no picture with its dump")
                for shot, dump in pairs:
                    canvases = [o["path"] for o in dump["objects"]
                                if any(c["type"] == "Canvas" for c in o["components"])]
                    faults += check_dump(dump, w, h, insets, canvases, f"{shot} at {at}")
    for f in faults:
        print(f)
    print(f"{len(faults)} layout faults over {len(SHAPES)} shapes")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
