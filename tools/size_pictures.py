#!/usr/bin/env python3
"""Sizes the SVG pictures of content/pictures for the screens the game is drawn on.

  size_pictures.py --content content            # a table: each picture, its own size, how big it is drawn
  size_pictures.py --content content --check    # exit 1 naming each picture whose own size is off
  size_pictures.py --content content --write    # rewrite the width and height of those pictures

The renderer rasterises an SVG at its own size (its width and height) while it is drawn at most a few
per cent larger, and otherwise at the next half octave (a factor of 1.41) above what it covers, or an
octave headless (platform/render/pictures). A picture whose own size is the size it is drawn at is
therefore rasterised at that size; one drawn at 1.6 times its size is rasterised at twice it, half as
many pixels again as it shows. The size a picture is drawn at comes from the scenes and templates: a UI
image's rectangle laid out in the canvas's 1080 x 1920 reference, a sprite's world size times its
objects' scales times the pixels a world unit covers through the camera that draws it. Its own size is
that, for a 1080 x 1920 screen, with room for a 3:4 tablet (6.7 % more), so both draw it at its own
size. --write only enlarges, and only where that holds no more pixels than today.
"""

import argparse
import glob
import json
import math
import os
import re
import sys

REFERENCE = (1080, 1920)
TABLET = 1.067  # a 1536 x 2048 screen draws the 1080 x 1920 reference this much larger
# How much larger than its own size a picture may be drawn on a 1080-wide phone, so that both the phone
# and a tablet draw it at its own size (the renderer keeps that while it is drawn up to 2^0.05 larger).
# Pictures drawn smaller are left alone: a scale set while the game runs may draw them larger.
RATIO_MAX = 2 ** 0.05 / TABLET
SVG_TAG = re.compile(r"<svg\b[^>]*>", re.S)


class SizeError(Exception):
    pass


def svg_header(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    m = SVG_TAG.search(text)
    if not m:
        raise SizeError("%s: no <svg> element" % path)
    tag = m.group(0)

    def attr(name):
        a = re.search(r'\s%s="([^"]*)"' % name, tag)
        return a.group(1) if a else None

    vb = attr("viewBox")
    if vb is None:
        raise SizeError("%s: no viewBox, so its picture cannot be sized without changing it" % path)
    try:
        vw, vh = (float(v) for v in vb.replace(",", " ").split()[2:4])
        w, h = float(attr("width") or vw), float(attr("height") or vh)
    except ValueError:
        raise SizeError("%s: width, height or viewBox is not a number" % path)
    return text, m, w, h, vw, vh


def cameras(scene_files):
    """Pixels a world unit covers at 1080 x 1920, per sprite layer ("" for the main camera)."""
    out = {}
    for f in scene_files:
        with open(f, encoding="utf-8") as fh:
            data = json.load(fh)
        stack = list(data.get("objects", []))
        while stack:
            o = stack.pop()
            stack += o.get("children", [])
            for c in o.get("components", []):
                if c.get("type") != "Camera":
                    continue
                ppu = REFERENCE[1] / (2.0 * float(c.get("orthographic_size", 5)))
                if c.get("fit_width"):
                    ppu = min(ppu, REFERENCE[0] / float(c["fit_width"]))
                layers = c.get("layers") or [""]
                for layer in layers:
                    out[layer] = max(out.get(layer, 0), ppu)
    return out


def scale_of(o):
    s = o.get("scale", [1, 1, 1])
    if not isinstance(s, list):
        s = [s, s, 1]
    return abs(float(s[0])), abs(float(s[1]))


def drawn_sizes(content):
    """picture resource path -> (largest drawn width, height in pixels, where)."""
    scenes = sorted(glob.glob(os.path.join(content, "scenes", "*.json")))
    templates = sorted(glob.glob(os.path.join(content, "Templates", "**", "*.json"), recursive=True))
    ppu = cameras(scenes)
    main_ppu = ppu.get("", 160.0)
    sizes = {}

    def note(picture, w, h, where):
        old = sizes.get(picture)
        if old is None or w * h > old[0] * old[1]:
            sizes[picture] = (w, h, where)

    def walk(o, where, ui_size, world_scale, spawned=False):
        where = where + "/" + o.get("name", "?")
        comps = {c.get("type"): c for c in o.get("components", [])}
        # a template's own scale is undone or compounded by whatever it is spawned under
        sx, sy = (1.0, 1.0) if spawned else scale_of(o)
        size = None
        if "Canvas" in comps:
            size = REFERENCE
        elif ui_size is not None:
            r = comps.get("UIRect", {})
            amin, amax = r.get("anchor_min", [0, 0]), r.get("anchor_max", [1, 1])
            extra = r.get("size", [0, 0])
            size = ((amax[0] - amin[0]) * ui_size[0] + extra[0], (amax[1] - amin[1]) * ui_size[1] + extra[1])
        img = comps.get("Image")
        if img and img.get("picture") and size:
            note(img["picture"], size[0] * sx, size[1] * sy, where)
        scale = (world_scale[0] * sx, world_scale[1] * sy)
        sp = comps.get("Sprite")
        if sp and sp.get("picture") and sp.get("size"):
            k = ppu.get(sp.get("layer", ""), main_ppu)
            note(sp["picture"], sp["size"][0] * scale[0] * k, sp["size"][1] * scale[1] * k, where)
        for child in o.get("children", []):
            walk(child, where, size, scale)

    for f in scenes + templates:
        with open(f, encoding="utf-8") as fh:
            data = json.load(fh)
        template = isinstance(data.get("template"), dict)
        for o in [data["template"]] if template else data.get("objects", []):
            walk(o, os.path.relpath(f, content), None, (1.0, 1.0), template)
    return sizes


def survey(content):
    rows = []
    for picture, (dw, dh, where) in sorted(drawn_sizes(content).items()):
        path = os.path.join(content, picture + ".svg")
        if not os.path.isfile(path):
            continue  # a PNG, or a picture the build makes
        _, _, w, h, vw, vh = svg_header(path)
        # the renderer compares the larger of the two ratios
        ratio = max(dw / w, dh / h)
        rows.append({"picture": picture, "path": path, "w": w, "h": h, "vw": vw, "vh": vh, "ratio": ratio,
                     "where": where})
    return rows


LARGEST = 4096  # pixels along a side: the most the renderer rasterises, and what phones' textures hold


def held_pixels(w, h, ratio):
    """Pixels the window holds for a picture of w x h drawn `ratio` times its size: the raster at the
    half octave step at or above what it covers, its own size within the renderer's slack."""
    s = max(-8, min(6, math.ceil(2 * (math.log2(ratio) - 0.05)))) if ratio > 0 else 0
    while s > 0 and max(w, h) * 2 ** (s / 2) > LARGEST:
        s -= 1
    return w * h * 2 ** s


def resized(row):
    k = row["ratio"] * TABLET / 2 ** 0.04  # just inside the tablet's slack
    k = min(k, LARGEST / max(row["w"], row["h"]))
    return max(1, round(row["w"] * k)), max(1, round(row["h"] * k))


def write(row, size):
    text, m, _, _, _, _ = svg_header(row["path"])
    tag = m.group(0)
    for name, value in (("width", size[0]), ("height", size[1])):
        if re.search(r'\s%s="[^"]*"' % name, tag):
            tag = re.sub(r'(\s%s=")[^"]*(")' % name, r"\g<1>%d\g<2>" % value, tag, count=1)
        else:
            tag = tag.replace("<svg", '<svg %s="%d"' % (name, value), 1)
    with open(row["path"], "w", encoding="utf-8") as f:
        f.write(text[:m.start()] + tag + text[m.end():])


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--content", required=True)
    ap.add_argument("--check", action="store_true")
    ap.add_argument("--write", action="store_true")
    a = ap.parse_args()
    try:
        rows = survey(a.content)
    except (SizeError, OSError, ValueError, KeyError) as e:
        print("size_pictures: error: %s" % e, file=sys.stderr)
        return 1
    # A picture is resized where that holds no more pixels than today: one whose raster the renderer
    # already caps (the town map) would only grow.
    def worth(r):
        size = resized(r)
        return held_pixels(*size, r["ratio"] * r["w"] / size[0]) <= held_pixels(r["w"], r["h"], r["ratio"])

    off = [r for r in rows if r["ratio"] > RATIO_MAX and worth(r)]
    before = sum(held_pixels(r["w"], r["h"], r["ratio"]) for r in rows)
    after = 0
    for r in rows:
        size = resized(r) if r in off else (r["w"], r["h"])
        ratio = r["ratio"] * r["w"] / size[0]
        after += held_pixels(size[0], size[1], ratio)
        if not a.check:
            print("%-36s %5dx%-5d drawn at %.2f times%s" % (r["picture"], r["w"], r["h"], r["ratio"],
                                                             " -> %dx%d" % size if r in off else ""))
        if a.write and r in off:
            write(r, size)
    if a.check:
        for r in off:
            print("%s: %dx%d is drawn at %.2f times its size (at %s); make it %dx%d" % (
                r["path"], r["w"], r["h"], r["ratio"], r["where"], *resized(r)))
        print("%d of %d pictures sized for the screen" % (len(rows) - len(off), len(rows)))
        return 1 if off else 0
    print("pixels rasterised at 1080x1920: %.1f M now, %.1f M sized" % (before / 1e6, after / 1e6))
    return 0


if __name__ == "__main__":
    sys.exit(main())
