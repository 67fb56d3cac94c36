#!/usr/bin/env python3
"""tools/make_clip.py on small clips: every frame and sample there, a caption only while it is due, a
jingle and a spoken line shared by two clips synthesised once into the cache, and a broken picture
named. Usage: clip_pipeline_test.py MAKE_CLIP ART_DIR..."""
import glob
import json
import os
import subprocess
import sys
import tempfile

make_clip, art_dirs = sys.argv[1], sys.argv[2:]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def render(work, lst, path, cache):
    args = [sys.executable, make_clip, "--list", lst, "--path", path, "--out", os.path.join(work, path + ".mp4"),
            "--cache", cache]
    for d in art_dirs:
        args += ["--art-dir", d]
    return subprocess.run(args, capture_output=True, text=True)


def probe(clip):
    r = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-show_entries",
                        "stream=codec_type,width,height,nb_read_frames,duration", "-of", "json", clip],
                       capture_output=True, text=True)
    return {s["codec_type"]: s for s in json.loads(r.stdout)["streams"]}


def pixel(clip, t, x, y):
    r = subprocess.run(["ffmpeg", "-v", "error", "-ss", str(t), "-i", clip, "-frames:v", "1", "-vf",
                        "format=rgb24,crop=1:1:%d:%d" % (x, y), "-f", "rawvideo", "-pix_fmt", "rgb24", "-"], capture_output=True)
    return tuple(r.stdout[:3])


with tempfile.TemporaryDirectory() as work:
    cache = os.path.join(work, "cache")
    sound = {"recipe": "jingle", "options": "tune=win", "voice": "Great idea!", "voice_at": 0.2}
    lst = os.path.join(work, "clips.json")
    with open(lst, "w") as f:
        json.dump({"size": [160, 288], "fps": 10, "caption_top": 0.1, "clips": [
            {"path": "Videos/a", "seconds": 1.0, "scene": "cheer", "backdrop": "#336699",
             "captions": [{"from": 0, "to": 0.5, "text": "First"}], "sound": sound},
            {"path": "Videos/b", "seconds": 1.0, "scene": "idle", "props": ["star"], "backdrop": "day",
             "caption": "Second", "sound": sound},
            {"path": "Videos/broken", "seconds": 1.0, "actors": [{"art": "broken"}], "sound": sound},
        ]}, f)
    broken_dir = os.path.join(work, "art")
    os.makedirs(broken_dir)
    with open(os.path.join(broken_dir, "broken.svg"), "w") as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect')
    art_dirs.append(broken_dir)

    r = render(work, lst, "Videos/a", cache)
    check(r.returncode == 0, "clip a: %s" % r.stderr)
    shared = sorted(glob.glob(os.path.join(cache, "*", "*.wav")))
    check(len(shared) == 2, "the jingle and the voice are not both cached: %s" % shared)
    r = render(work, lst, "Videos/b", cache)
    check(r.returncode == 0, "clip b: %s" % r.stderr)
    check(sorted(glob.glob(os.path.join(cache, "*", "*.wav"))) == shared,
          "the second clip synthesised its shared sound again")
    check(len(glob.glob(os.path.join(cache, "*", "*.mp4"))) == 2, "each clip is not cached once")

    for name in ("a", "b"):
        clip = os.path.join(work, "Videos", name + ".mp4")
        if not os.path.isfile(clip):
            continue
        s = probe(clip)
        v, a = s.get("video", {}), s.get("audio", {})
        check((v.get("width"), v.get("height"), v.get("nb_read_frames")) == (160, 288, "10"),
              "clip %s video: %s" % (name, v))
        check(abs(float(a.get("duration", 0)) - 1.0) < 0.03, "clip %s sound lasts %s s" % (name, a.get("duration")))
    # The caption panel's cream fill on the blue backdrop while it is due, gone after.
    clip = os.path.join(work, "Videos", "a.mp4")
    if os.path.isfile(clip):
        shown, gone = pixel(clip, 0.2, 20, 36), pixel(clip, 0.8, 20, 36)
        check(min(shown) > 200, "no caption panel at 0.2 s: %s" % (shown,))
        check(gone[2] > gone[0] + 60, "the caption is still there at 0.8 s: %s" % (gone,))

    r = render(work, lst, "Videos/broken", cache)
    check(r.returncode == 1 and "cannot draw '%s'" % os.path.join(broken_dir, "broken.svg") in r.stderr
          and "clips[2]" in r.stderr, "a broken picture is not named: %s" % r.stderr)
    check(not os.path.exists(os.path.join(work, "Videos", "broken.mp4")), "a broken clip left a file")

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
