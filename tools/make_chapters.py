#!/usr/bin/env python3
"""Turns the chapter stories (content/media/chapters.json) into the media of the video chapters.

  make_chapters.py --stories chapters.json --art-dir DIR ... --clips OUT.json
      writes the clip list of every stage's four clips (rewritten only when it changes), in the
      format of tools/make_clip.py, which renders them like any other list
  make_chapters.py --stories chapters.json --art-dir DIR ... --plan-choices ENTRY_DIR
      writes one entry file per answer picture and prints, per picture, path|entry file|art file
  make_chapters.py --entry FILE --art-dir DIR ... --font F --out PICTURE.png [--cache DIR]
      renders one answer picture

A story: {"chapters": [{"title", "mood", "root", "backdrop", "stages": [stage, stage, stage]}]}; a stage:
  intro     two caption lines told while the intro clip plays (stage 1 opens with the chapter's title)
  backdrop  where the stage takes place, when not where the chapter starts (optional)
  prop      an art name shown with the intro and the loop
  question  the loop's caption
  a, b      the two answers, {"art", "label", "result"}: a is the right one; its result is the caption
            of the correct clip, b's of the wrong clip
Clips: Videos/<chapter>_<stage>_intro (4 s), _loop (3 s, seamless), _correct and _wrong (4 s each).
Pictures: Choices/<chapter>/<chapter>-<stage>/0 (answer a) and /1 (answer b), 320 x 320.
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_clip  # noqa: E402
import make_sound  # noqa: E402
import media_cache  # noqa: E402

INTRO_SECONDS = 4.0
LOOP_SECONDS = 3.0
ANSWER_SECONDS = 4.0
PICTURE_SIZE = 320
MOODS = {"bright", "playful", "gentle", "adventure", "mystery", "tense"}
BACKDROPS = {"day", "dusk", "party", "sunset", "night", "cave", "lake", "beach", "mountain", "room"}


class StoryError(Exception):
    pass


def read_stories(path, art_dirs):
    try:
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
    except OSError as e:
        raise StoryError("%s: cannot read: %s" % (path, e.strerror))
    except json.JSONDecodeError as e:
        raise StoryError("%s:%d:%d: not valid JSON: %s" % (path, e.lineno, e.colno, e.msg))
    chapters = data.get("chapters") if isinstance(data, dict) else None
    if not isinstance(chapters, list) or not chapters:
        raise StoryError("%s: expected an object with a non-empty 'chapters' list" % path)

    def need(obj, key, kind, where):
        if not isinstance(obj, dict) or not isinstance(obj.get(key), kind):
            raise StoryError("%s: '%s' is missing or has the wrong type" % (where, key))
        return obj[key]

    for n, ch in enumerate(chapters, 1):
        where = "%s: chapters[%d]" % (path, n - 1)
        need(ch, "title", str, where)
        if need(ch, "mood", str, where) not in MOODS:
            raise StoryError("%s: mood '%s' unknown (known: %s)" % (where, ch["mood"], ", ".join(sorted(MOODS))))
        if need(ch, "backdrop", str, where) not in BACKDROPS:
            raise StoryError("%s: backdrop '%s' unknown" % (where, ch["backdrop"]))
        need(ch, "root", int, where)
        stages = need(ch, "stages", list, where)
        if len(stages) != 3:
            raise StoryError("%s: a chapter has exactly 3 stages, not %d" % (where, len(stages)))
        for s, st in enumerate(stages, 1):
            sw = "%s.stages[%d]" % (where, s - 1)
            intro = need(st, "intro", list, sw)
            if len(intro) != 2 or not all(isinstance(t, str) and t for t in intro):
                raise StoryError("%s: 'intro' must be two caption lines" % sw)
            need(st, "question", str, sw)
            if "backdrop" in st and (not isinstance(st["backdrop"], str) or st["backdrop"] not in BACKDROPS):
                raise StoryError("%s: backdrop '%s' unknown (known: %s)" % (sw, st["backdrop"], ", ".join(sorted(BACKDROPS))))
            make_clip.art_file(need(st, "prop", str, sw), art_dirs)
            for side in ("a", "b"):
                ans = need(st, side, dict, sw)
                for k in ("art", "label", "result"):
                    need(ans, k, str, "%s.%s" % (sw, side))
                make_clip.art_file(ans["art"], art_dirs)
    return chapters


def prop_actor(art, loop):
    return {"art": art, "x": 0.5, "y": 0.5, "height": 0.15, "motion": "float" if loop else "rise"}


def stage_clips(n, s, ch, st):
    base = "Videos/%d_%d" % (n, s)
    seed = n * 10 + s
    if s == 1:
        intro_caps = [{"from": 0, "to": 1.4, "text": "Chapter %d: %s" % (n, ch["title"])},
                      {"from": 1.4, "to": 2.7, "text": st["intro"][0]},
                      {"from": 2.7, "to": INTRO_SECONDS, "text": st["intro"][1]}]
    else:
        intro_caps = [{"from": 0, "to": 2.0, "text": st["intro"][0]},
                      {"from": 2.0, "to": INTRO_SECONDS, "text": st["intro"][1]}]
    music = "mood=%s seed=%d root=%d" % (ch["mood"], seed, ch["root"])
    a, b = st["a"], st["b"]
    # A stage set somewhere else than the chapter's start (a cave, the night) names its own backdrop.
    backdrop = st.get("backdrop", ch["backdrop"])
    return [
        {"path": base + "_intro", "seconds": INTRO_SECONDS, "scene": "intro" if s == 1 else "idle",
         "backdrop": backdrop, "actors": [prop_actor(st["prop"], False)], "captions": intro_caps,
         "sound": {"recipe": "music", "options": music}},
        {"path": base + "_loop", "seconds": LOOP_SECONDS, "loop": True, "scene": "think", "backdrop": backdrop,
         "actors": [prop_actor(st["prop"], True)], "caption": st["question"],
         "sound": {"recipe": "music", "options": music + " level=-24"}},
        {"path": base + "_correct", "seconds": ANSWER_SECONDS, "scene": "cheer", "props": ["star"],
         "backdrop": backdrop, "actors": [{"art": a["art"], "x": 0.5, "y": 0.47, "height": 0.18, "motion": "rise"}],
         "caption": a["result"],
         "sound": {"recipe": "jingle", "options": "tune=win", "voice": "Great idea!", "voice_at": 0.9,
                   "voice_options": "voice=kal16 pitch=1.2"}},
        {"path": base + "_wrong", "seconds": ANSWER_SECONDS, "scene": "worried", "props": ["raincloud"],
         "backdrop": backdrop, "actors": [{"art": b["art"], "x": 0.5, "y": 0.5, "height": 0.16, "motion": "rise"}],
         "caption": b["result"],
         "sound": {"recipe": "jingle", "options": "tune=fail", "voice": "Oh no!", "voice_at": 0.9,
                   "voice_options": "voice=kal16 pitch=0.9"}},
    ]


def write_clip_list(chapters, out):
    clips = []
    for n, ch in enumerate(chapters, 1):
        for s, st in enumerate(ch["stages"], 1):
            clips += stage_clips(n, s, ch, st)
    # 720 x 1280 is sharp on a 1080-wide screen once scaled and decodes on a phone at speed 1.25 with
    # room to spare; 20 frames a second keeps 132 clips quick to render and small.
    # Captions start below the game's top bar, which covers the top of the picture.
    text = json.dumps({"size": [720, 1280], "fps": 20, "caption_top": 0.125, "clips": clips}, indent=1,
                      sort_keys=True) + "\n"
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    make_sound.write_if_changed(out, text)


def plan_choices(chapters, art_dirs, entry_dir):
    os.makedirs(entry_dir, exist_ok=True)
    for n, ch in enumerate(chapters, 1):
        for s, st in enumerate(ch["stages"], 1):
            for i, side in enumerate(("a", "b")):
                ans = st[side]
                path = "Choices/%d/%d-%d/%d" % (n, n, s, i)
                entry = {"path": path, "art": ans["art"], "label": ans["label"]}
                name = os.path.join(entry_dir, path.replace("/", "__") + ".json")
                make_sound.write_if_changed(name, json.dumps(entry, sort_keys=True) + "\n")
                print("%s|%s|%s" % (path, name, make_clip.art_file(ans["art"], art_dirs)))


def render_choice(entry, art, font, out):
    size = PICTURE_SIZE
    with tempfile.TemporaryDirectory() as tmp:
        label = os.path.join(tmp, "label.txt")
        with open(label, "w", encoding="utf-8") as f:
            f.write(entry["label"])
        # one run: the art is rasterised by the decoder at the height it is shown
        art_input = ["-height", "196", "-i", art] if art.endswith(".svg") else ["-i", art]
        scale = "" if art.endswith(".svg") else "scale=-2:196,"
        graph = ("[1:v]%sformat=rgba[art];[0:v][art]overlay=x=(W-w)/2:y=22,"
                 "drawtext=fontfile='%s':textfile='%s':expansion=none:fontsize=50:fontcolor=#1d1d2b:"
                 "x=(w-text_w)/2:y=240,format=rgba" % (scale, font, label))
        tmp_out = out + ".part.png"
        r = subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                            "color=c=#fff8e8:s=%dx%d" % (size, size)] + art_input + ["-filter_complex", graph,
                            "-frames:v", "1", "-f", "image2", "-c:v", "png", tmp_out],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if r.returncode != 0:
            raise StoryError("%s: cannot draw '%s':\n%s" % (entry["path"], art, r.stderr.strip()))
        os.replace(tmp_out, out)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--stories")
    ap.add_argument("--art-dir", action="append", default=[])
    ap.add_argument("--clips", metavar="OUT.json")
    ap.add_argument("--plan-choices", metavar="ENTRY_DIR")
    ap.add_argument("--entry")
    ap.add_argument("--font", default=make_clip.DEFAULT_FONT)
    ap.add_argument("--out")
    ap.add_argument("--cache", metavar="DIR")
    a = ap.parse_args()
    if not a.art_dir:
        ap.error("at least one --art-dir is needed")
    try:
        if a.entry:
            if not a.out:
                ap.error("--entry needs --out")
            with open(a.entry, encoding="utf-8") as f:
                entry = json.load(f)
            art = make_clip.art_file(entry["art"], a.art_dir)
            digest = media_cache.key(json.dumps(entry, sort_keys=True), [art, a.font],
                                     ["make_chapters.py", "media_cache.py"])
            media_cache.produce(a.cache, digest, ".png", a.out, lambda out: render_choice(entry, art, a.font, out))
            return 0
        if not a.stories:
            ap.error("--stories is needed")
        chapters = read_stories(a.stories, a.art_dir)
        if a.clips:
            write_clip_list(chapters, a.clips)
        if a.plan_choices:
            plan_choices(chapters, a.art_dir, a.plan_choices)
        return 0
    except (StoryError, make_clip.ClipError) as e:
        print("make_chapters: error: %s" % e, file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
