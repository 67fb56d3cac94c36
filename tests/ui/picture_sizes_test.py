#!/usr/bin/env python3
"""tools/size_pictures.py on a small content folder: a picture drawn larger than its own size is named by
--check with where it is drawn, --write fixes it and keeps its drawing (the viewBox), and a picture the
game draws smaller, or one too large to raster twice, is left alone. Usage: picture_sizes_test.py TOOL"""
import json
import os
import subprocess
import sys
import tempfile

tool = sys.argv[1]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def svg(path, w, h):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 100 50">'
                '<rect width="100" height="50"/></svg>\n' % (w, h))


def run(content, *args):
    return subprocess.run([sys.executable, tool, "--content", content, *args], capture_output=True, text=True)


with tempfile.TemporaryDirectory() as content:
    os.makedirs(os.path.join(content, "scenes"))
    scene = {"objects": [
        {"name": "Camera", "components": [{"type": "Camera", "orthographic_size": 6}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            # 600 x 300 in a 400-wide stretched parent: the anchors reach the picture
            {"name": "Panel", "components": [{"type": "UIRect", "anchor_min": [0.5, 0.5], "anchor_max": [0.5, 0.5],
                                               "size": [400, 400]}], "children": [
                {"name": "Wide", "components": [{"type": "UIRect", "anchor_min": [0, 0.5], "anchor_max": [1, 0.5],
                                                  "size": [200, 300]},
                                                 {"type": "Image", "picture": "pictures/wide"}]}]}]},
        # 2 x 1 world units at 160 px a unit under a parent scaled twice: 640 x 320 px
        {"name": "World", "scale": 2, "children": [
            {"name": "Sign", "components": [{"type": "Sprite", "picture": "pictures/sign", "size": [2, 1]}]}]},
        {"name": "Small", "components": [{"type": "Sprite", "picture": "pictures/small", "size": [0.5, 0.25]}]},
        {"name": "Huge", "components": [{"type": "Sprite", "picture": "pictures/huge", "size": [40, 20]}]},
    ]}
    with open(os.path.join(content, "scenes", "Main.json"), "w") as f:
        json.dump(scene, f)
    pics = os.path.join(content, "pictures")
    svg(os.path.join(pics, "wide.svg"), 200, 100)
    svg(os.path.join(pics, "sign.svg"), 200, 100)
    svg(os.path.join(pics, "small.svg"), 200, 100)
    svg(os.path.join(pics, "huge.svg"), 3000, 1500)

    r = run(content, "--check")
    check(r.returncode == 1, "--check passes pictures drawn three times their size: %s" % r.stdout)
    for name, drawn, where in (("wide", "3.00", "scenes/Main.json/Canvas/Panel/Wide"),
                               ("sign", "3.20", "scenes/Main.json/World/Sign")):
        check(any("pictures/%s.svg: 200x100 is drawn at %s times its size (at %s)" % (name, drawn, where) in line
                  for line in r.stdout.splitlines()), "--check does not name %s: %s" % (name, r.stdout))
    check("small.svg" not in r.stdout and "huge.svg" not in r.stdout, "--check names a picture it should not")

    r = run(content, "--write")
    check(r.returncode == 0, "--write failed: %s" % r.stderr)
    with open(os.path.join(pics, "wide.svg")) as f:
        head = f.read()
    # 600 x 300 with room for a tablet, drawn from the same viewBox
    check('width="623" height="311" viewBox="0 0 100 50"' in head, "wide.svg after --write: %s" % head)
    with open(os.path.join(pics, "small.svg")) as f:
        check('width="200" height="100"' in f.read(), "--write shrank a picture drawn smaller")
    with open(os.path.join(pics, "huge.svg")) as f:
        check('width="3000" height="1500"' in f.read(), "--write grew a picture too large to raster twice")
    r = run(content, "--check")
    check(r.returncode == 0, "--check still fails after --write: %s" % r.stdout)

    svg(os.path.join(pics, "sign.svg"), 200, 100)
    with open(os.path.join(pics, "sign.svg"), "w") as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100"><rect/></svg>\n')
    r = run(content, "--check")
    check(r.returncode == 1 and "sign.svg: no viewBox" in r.stderr, "a picture without a viewBox: %s" % r.stderr)

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
