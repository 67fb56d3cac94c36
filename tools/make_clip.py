#!/usr/bin/env python3
"""Renders the clips of a clip list (content/media/clips.json) to H.264/AAC .mp4 files with ffmpeg.

  make_clip.py --list clips.json --art-dir DIR [--art-dir DIR] --path Videos/intro --out intro.mp4
  make_clip.py --list clips.json --art-dir DIR --check
  make_clip.py --list clips.json --art-dir DIR --plan ENTRY_DIR   # for the build: see below
  ... --cache DIR   reuse a clip rendered before from the same inputs (tools/media_cache.py)

A list is a JSON object: {"size": [w, h], "fps": n, "caption_top": f, "clips": [clip, ...]}, where
caption_top (default 0.06) is the top of the caption panel as a fraction of the height. A clip:
  path       resource path, e.g. "Videos/4_2_intro" (the file is <content>/<path>.mp4)
  seconds    exact length; the clip has round(seconds * fps) frames
  loop       true for clips played in a loop: every motion then repeats a whole number of times
  caption    text shown on a framed panel at the top (padded, wrapped to fit), or "captions": [{"from", "to", "text"}, ...]
  scene      a preset cast: "intro", "cheer", "sad", "idle", "worried", "think" (optional)
  props      art names added to the preset (trophy, star, puzzle, raincloud, heart, ...)
  actors     explicit cast, drawn after the preset's: [{"art", "x", "y", "height", "motion",
             "phase"}], x and y the actor's bottom centre as fractions of the frame, height too
  backdrop   "day", "dusk", "party" (art backdrop_<name>.svg) or a colour "#rrggbb"
  sound      the soundtrack: {"recipe", "options", "voice", "voice_at", "voice_options"} with the
             recipes of tools/synth.py; the voice is a spoken line laid over it

--plan writes one entry file per clip into ENTRY_DIR (rewritten only when its content changes, so
the build remakes only the clips whose entry changed) and prints, per clip, a line
  path|entry file|art file,art file,...
"""

import argparse
import json
import math
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_sound  # noqa: E402
import media_cache  # noqa: E402
import synth  # noqa: E402

DEFAULT_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


class ClipError(Exception):
    pass


# Preset casts: (art, x, y, height, motion). Heights keep Boran the taller of the two everywhere.
SCENES = {
    "intro": [("boran", 0.32, 0.88, 0.40, "walk_in_left"), ("yelli", 0.70, 0.88, 0.33, "walk_in_right")],
    "cheer": [("boran", 0.30, 0.86, 0.40, "jump"), ("yelli", 0.70, 0.86, 0.33, "jump_offbeat")],
    "sad": [("boran_sad", 0.32, 0.88, 0.40, "slump"), ("yelli_sad", 0.70, 0.88, 0.33, "slump")],
    "idle": [("boran", 0.30, 0.88, 0.40, "bob"), ("yelli", 0.70, 0.88, 0.33, "bob_offbeat")],
    "worried": [("boran_sad", 0.30, 0.88, 0.40, "shake"), ("yelli_sad", 0.70, 0.88, 0.33, "shake")],
    "think": [("boran_sad", 0.30, 0.88, 0.40, "sway"), ("yelli_sad", 0.70, 0.88, 0.33, "sway_offbeat")],
}
PROP_PLACES = {
    # where a prop goes when a preset names it: (x, y, height, motion)
    "trophy": (0.5, 0.42, 0.16, "rise"),
    "star": (0.5, 0.30, 0.08, "fall"),
    "puzzle": (0.5, 0.42, 0.13, "rise"),
    "raincloud": (0.5, 0.36, 0.15, "drift"),
    "heart": (0.5, 0.40, 0.10, "float"),
    "brokenheart": (0.5, 0.42, 0.10, "shake"),
}
LOOPING_MOTIONS = {"none", "bob", "bob_offbeat", "jump", "jump_offbeat", "sway", "sway_offbeat", "shake", "fall",
                   "float", "drift", "twinkle"}
MOTIONS = LOOPING_MOTIONS | {"walk_in_left", "walk_in_right", "slump", "rise"}
# Nominal period of each repeating motion in seconds; loops stretch it to fit their length.
PERIODS = {"bob": 1.2, "bob_offbeat": 1.2, "jump": 0.8, "jump_offbeat": 0.8, "sway": 2.0, "sway_offbeat": 2.0,
           "shake": 0.25, "fall": 2.0, "float": 2.0, "drift": 4.0, "twinkle": 1.0, "none": 1.0}


def art_file(name, art_dirs):
    for d in art_dirs:
        for candidate in (os.path.join(d, name + ".svg"), os.path.join(d, name + ".png")):
            if os.path.isfile(candidate):
                return candidate
    raise ClipError("no art '%s' in %s" % (name, ", ".join(art_dirs)))


def wrap(text, width):
    lines = []
    for para in text.split("\n"):
        line = ""
        for word in para.split():
            if line and len(line) + 1 + len(word) > width:
                lines.append(line)
                line = word
            else:
                line = (line + " " + word).strip()
        lines.append(line)
    return lines


def check_clip(clip, where, art_dirs):
    """Validates one entry and returns its normalised form."""

    def need(key, kind):
        if key not in clip:
            raise ClipError("%s: missing '%s'" % (where, key))
        if not isinstance(clip[key], kind):
            raise ClipError("%s: '%s' has the wrong type" % (where, key))
        return clip[key]

    path = need("path", str)
    if not path or path.startswith("/") or ".." in path.split("/") or os.path.splitext(path)[1]:
        raise ClipError("%s: resource path '%s' must be relative and without extension" % (where, path))
    seconds = need("seconds", (int, float))
    if not (0.2 <= seconds <= 120):
        raise ClipError("%s: seconds %s out of range (0.2 to 120)" % (where, seconds))
    loop = bool(clip.get("loop", False))
    captions = clip.get("captions")
    if captions is None:
        captions = [{"from": 0, "to": seconds, "text": clip["caption"]}] if "caption" in clip else []
    for c in captions:
        if not isinstance(c, dict) or not isinstance(c.get("text"), str):
            raise ClipError("%s: a caption needs 'text'" % where)
        if not (0 <= c.get("from", 0) < c.get("to", seconds) <= seconds + 1e-9):
            raise ClipError("%s: caption '%s' has a bad time range" % (where, c["text"]))
    actors = []
    scene = clip.get("scene")
    if scene is not None:
        if scene not in SCENES:
            raise ClipError("%s: unknown scene '%s' (known: %s)" % (where, scene, ", ".join(sorted(SCENES))))
        actors += [{"art": a, "x": x, "y": y, "height": h, "motion": m} for a, x, y, h, m in SCENES[scene]]
    for i, prop in enumerate(clip.get("props", [])):
        if prop not in PROP_PLACES:
            raise ClipError("%s: prop '%s' has no place; use 'actors' for it" % (where, prop))
        x, y, h, m = PROP_PLACES[prop]
        if loop and m == "rise":
            m = "float"
        actors.append({"art": prop, "x": x, "y": y, "height": h, "motion": m})
        if prop == "star":
            # a shower rather than a single star
            for k, dx in enumerate((-0.32, 0.3, -0.15, 0.2)):
                actors.append({"art": prop, "x": 0.5 + dx, "y": y, "height": h * 0.7, "motion": m,
                               "phase": (k + 1) / 5.0})
    for a in clip.get("actors", []):
        if not isinstance(a, dict) or not isinstance(a.get("art"), str):
            raise ClipError("%s: an actor needs 'art'" % where)
        actors.append(dict(a))
    for a in actors:
        a.setdefault("x", 0.5)
        a.setdefault("y", 0.88)
        a.setdefault("height", 0.3)
        a.setdefault("motion", "none")
        a.setdefault("phase", 0.0)
        if a["motion"] not in MOTIONS:
            raise ClipError("%s: unknown motion '%s' (known: %s)" % (where, a["motion"], ", ".join(sorted(MOTIONS))))
        if loop and a["motion"] not in LOOPING_MOTIONS:
            raise ClipError("%s: motion '%s' does not repeat, so it cannot be in a loop clip" % (where, a["motion"]))
        a["file"] = art_file(a["art"], art_dirs)
    backdrop = clip.get("backdrop", "day")
    backdrop_file = None
    if not (isinstance(backdrop, str) and backdrop.startswith("#") and len(backdrop) == 7):
        backdrop_file = art_file("backdrop_" + str(backdrop), art_dirs)
    sound = clip.get("sound", {"recipe": "music", "options": "mood=bright"})
    if not isinstance(sound, dict) or "recipe" not in sound:
        raise ClipError("%s: 'sound' needs a 'recipe'" % where)
    try:
        opts = synth.parse_options(sound.get("options", ""))
        synth.graph(sound["recipe"], float(seconds), opts, loop)
        voice = sound.get("voice")
        if voice:
            synth.graph("voice", float(seconds), synth.parse_options(sound.get("voice_options", "")) | {"text": voice},
                        False)
    except synth.RecipeError as e:
        raise ClipError("%s: sound: %s" % (where, e))
    return {"path": path, "seconds": float(seconds), "loop": loop, "captions": captions, "actors": actors,
            "backdrop": backdrop, "backdrop_file": backdrop_file, "sound": sound, "where": where}


def read_list(path, art_dirs):
    try:
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
    except OSError as e:
        raise ClipError("%s: cannot read: %s" % (path, e.strerror))
    except json.JSONDecodeError as e:
        raise ClipError("%s:%d:%d: not valid JSON: %s" % (path, e.lineno, e.colno, e.msg))
    if not isinstance(data, dict) or not isinstance(data.get("clips"), list):
        raise ClipError("%s: expected an object with a 'clips' list" % path)
    size = data.get("size", [540, 960])
    fps = data.get("fps", 24)
    if (not isinstance(size, list) or len(size) != 2 or not all(isinstance(v, int) and v > 0 and v % 2 == 0
                                                               for v in size)):
        raise ClipError("%s: 'size' must be [even width, even height]" % path)
    if not isinstance(fps, int) or not 1 <= fps <= 60:
        raise ClipError("%s: 'fps' must be a whole number from 1 to 60" % path)
    caption_top = data.get("caption_top", 0.06)
    if not isinstance(caption_top, (int, float)) or not 0 <= caption_top <= 0.8:
        raise ClipError("%s: 'caption_top' must be a fraction from 0 to 0.8" % path)
    clips = []
    seen = set()
    for i, c in enumerate(data["clips"]):
        where = "%s: clips[%d]" % (path, i)
        if not isinstance(c, dict):
            raise ClipError("%s: expected an object" % where)
        clip = check_clip(c, where, art_dirs)
        if clip["path"] in seen:
            raise ClipError("%s: '%s' is listed twice" % (where, clip["path"]))
        seen.add(clip["path"])
        clip["raw"] = c
        clips.append(clip)
    return {"size": size, "fps": fps, "caption_top": caption_top, "clips": clips}


def motion_xy(a, seconds, loop, w, h):
    """Overlay x and y expressions for an actor whose picture is w x h pixels."""
    m = a["motion"]
    period = PERIODS.get(m, 1.0)
    if loop:
        period = seconds / max(1, round(seconds / period))
    ph = "%.4f" % (a.get("phase", 0.0) * period)
    off = "%.4f" % (period / 2)
    x = "%.1f-overlay_w/2" % (a["x"] * w)
    y = "%.1f-overlay_h" % (a["y"] * h)
    p = "%.4f" % period
    amp = h * a["height"]
    if m in ("bob", "bob_offbeat"):
        t = "(t+%s)" % (off if m == "bob_offbeat" else ph)
        y += "+%.1f*sin(2*PI*%s/%s)" % (amp * 0.025, t, p)
    elif m in ("jump", "jump_offbeat"):
        t = "(t+%s)" % (off if m == "jump_offbeat" else ph)
        y += "-%.1f*abs(sin(PI*%s/%s))" % (amp * 0.28, t, p)
    elif m in ("sway", "sway_offbeat"):
        t = "(t+%s)" % (off if m == "sway_offbeat" else ph)
        x += "+%.1f*sin(2*PI*%s/%s)" % (w * 0.02, t, p)
    elif m == "shake":
        x += "+%.1f*sin(2*PI*(t+%s)/%s)" % (w * 0.008, ph, p)
    elif m == "fall":
        y = "-overlay_h+mod((t+%s)/%s,1)*(%d+overlay_h)" % (ph, p, h)
        x += "+%.1f*sin(2*PI*(t+%s)/%s)" % (w * 0.03, ph, p)
    elif m in ("float", "twinkle"):
        y += "+%.1f*sin(2*PI*(t+%s)/%s)" % (h * 0.012, ph, p)
    elif m == "drift":
        x += "+%.1f*sin(2*PI*(t+%s)/%s)" % (w * 0.06, ph, p)
        y += "+%.1f*sin(4*PI*(t+%s)/%s)" % (h * 0.005, ph, p)
    elif m in ("walk_in_left", "walk_in_right"):
        walk = min(2.5, seconds * 0.4)
        start = "-overlay_w" if m == "walk_in_left" else "%d+overlay_w" % w
        x = "(%s)+((%.1f-overlay_w/2)-(%s))*min(1,t/%.3f)" % (start, a["x"] * w, start, walk)
        y += "-%.1f*lt(t,%.3f)*abs(sin(2*PI*t*1.6))" % (amp * 0.04, walk)
        # a happy hop once they have arrived
        y += "-%.1f*gte(t,%.3f)*lt(t,%.3f)*sin(PI*(t-%.3f)/0.5)" % (amp * 0.12, walk + 0.3, walk + 0.8, walk + 0.3)
    elif m == "slump":
        y += "+%.1f*min(1,t/1.2)" % (amp * 0.05)
        x += "+%.1f*sin(2*PI*t/2.4)" % (w * 0.01)
    elif m == "rise":
        y = "(%s)+%.1f*pow(max(0,1-t/1.0),2)" % (y, h * 0.6)
    return x, y


def picture_input(path, height_px):
    """Input options that read one picture once, at the height it is shown.

    An SVG is rasterised by the decoder at that height; other pictures are scaled in the graph."""
    if path.endswith(".svg"):
        return ["-height", str(height_px), "-i", path], ""
    return ["-i", path], "scale=-2:%d," % height_px


def build_video_graph(lst, clip, tmpdir, font, size, fps):
    """The clip's filter graph. Each picture is an input read once: the backdrop is drawn once and
    repeated for every frame, and an actor's single picture is held by the overlay (its default
    at the end of a one-frame input), so no picture is decoded or converted again per frame."""
    w, h = size
    frames = round(clip["seconds"] * fps)
    inputs = []
    lines = []
    hold = "loop=loop=%d:size=1:start=0,setpts=N/(%d*TB)" % (frames - 1, fps)
    if clip["backdrop_file"]:
        opts, pre = picture_input(clip["backdrop_file"], h)
        inputs += opts
        lines.append("[0:v]%sscale=%d:%d,setsar=1,format=yuv420p,%s[bg0]" % (pre, w, h, hold))
    else:
        inputs += ["-f", "lavfi", "-i", "color=c=%s:s=%dx%d:r=%d:d=%s" % (clip["backdrop"], w, h, fps,
                                                                          "%.4f" % (frames / fps))]
        lines.append("[0:v]format=yuv420p,trim=end_frame=%d[bg0]" % frames)
    cur = "bg0"
    n = 1
    for a in clip["actors"]:
        opts, pre = picture_input(a["file"], max(8, round(a["height"] * h)))
        inputs += opts
        x, y = motion_xy(a, clip["seconds"], clip["loop"], w, h)
        lines.append("[%d:v]%sformat=yuva420p[a%d]" % (n, pre, n))
        lines.append("[%s][a%d]overlay=x='%s':y='%s':eval=frame:format=yuv420[bg%d]" % (cur, n, x, y, n))
        cur = "bg%d" % n
        n += 1
    for k, c in enumerate(clip["captions"]):
        panel, px, py = caption_panel(lst, c, k, tmpdir, font, w, h, fps)
        t0, t1 = c.get("from", 0), c.get("to", clip["seconds"])
        lines.append("%s[c%d]" % (panel, k))
        lines.append("[%s][c%d]overlay=x=%d:y=%d:format=yuv420:enable='between(t,%.3f,%.3f)'[cap%d]" % (
            cur, k, px, py, t0, t1 - 1e-3, k))
        cur = "cap%d" % k
    lines.append("[%s]format=yuv420p[vout]" % cur)
    return inputs, ";\n".join(lines), frames


def caption_panel(lst, caption, k, tmpdir, font, w, h, fps):
    """A one-frame source that draws a caption on its framed panel with a shadow, and where the panel
    goes. The text keeps a padding of half a letter from every edge: lines wrap at a width measured in
    DejaVu Bold's widest average letter."""
    fontsize = round(h * 0.046)
    line_h = round(fontsize * 1.3)
    margin, pad, frame = round(w * 0.05), round(fontsize * 0.6), max(2, round(fontsize * 0.12))
    panel_w = w - 2 * margin
    text_lines = wrap(caption["text"], max(8, int((panel_w - 2 * pad) / (fontsize * 0.72))))
    band_h = line_h * len(text_lines) + 2 * pad - round(fontsize * 0.3)
    # yuva444p: drawbox's replace mode keeps the shadow's own alpha there (and crashes on rgba)
    steps = ["color=c=black@0:s=%dx%d:r=%d:d=%.4f" % (panel_w + frame, band_h + frame, fps, 1.0 / fps),
             "format=yuva444p",
             "drawbox=x=%d:y=%d:w=%d:h=%d:color=#1d1d2b@0.35:t=fill:replace=1" % (frame, frame, panel_w, band_h),
             "drawbox=x=0:y=0:w=%d:h=%d:color=#f2a93b:t=fill:replace=1" % (panel_w, band_h),
             "drawbox=x=%d:y=%d:w=%d:h=%d:color=#fff8e8:t=fill:replace=1" % (frame, frame, panel_w - 2 * frame,
                                                                                band_h - 2 * frame)]
    for j, text in enumerate(text_lines):
        tf = os.path.join(tmpdir, "caption%d_%d.txt" % (k, j))
        with open(tf, "w", encoding="utf-8") as f:
            f.write(text)
        steps.append("drawtext=fontfile='%s':textfile='%s':expansion=none:fontsize=%d:fontcolor=#1d1d2b:"
                     "x=(%d-text_w)/2:y=%d" % (font, tf, fontsize, panel_w, pad - round(fontsize * 0.1) + j * line_h))
    steps.append("format=yuva420p")
    return ",".join(steps), margin, round(h * lst["caption_top"])


# Jingles and spoken lines recur across clips (every right answer cheers alike), so their raw
# renders are kept in the media cache; a music bed is seeded per clip and is rendered in place.
SHARED_RECIPES = {"jingle", "voice"}


def soundtrack_piece(entry, tmpdir, name, cache):
    """Renders one piece of a soundtrack to a WAV file; returns the file and the gain that levels it."""
    wav = os.path.join(tmpdir, name + ".wav")
    if cache and entry["recipe"] in SHARED_RECIPES:
        text = json.dumps([entry["recipe"], entry["seconds"], entry["loop"], entry["options"]], sort_keys=True)
        digest = media_cache.key(text, [], ["make_sound.py", "synth.py", "media_cache.py"])
        media_cache.produce(cache, digest, ".wav", wav, lambda out: make_sound.synthesise(entry, out))
    else:
        make_sound.synthesise(entry, wav)
    return wav, make_sound.level_gain(wav, make_sound.target_db(entry))


def render_soundtrack(clip, tmpdir, cache=None):
    """The bed and, when the clip speaks, the voice with the time it starts: [(wav, gain, at), ...]."""
    seconds = clip["seconds"]
    snd = clip["sound"]
    entry = {"path": clip["path"] + " (soundtrack)", "recipe": snd["recipe"], "seconds": seconds,
             "loop": clip["loop"], "options": synth.parse_options(snd.get("options", "")), "where": clip["where"]}
    parts = [soundtrack_piece(entry, tmpdir, "bed", cache) + (0.0,)]
    if snd.get("voice"):
        at = float(snd.get("voice_at", 0.5))
        vopts = {"voice": "slt", "gain": "2.5"}
        vopts.update(synth.parse_options(snd.get("voice_options", "")))
        vopts["text"] = snd["voice"]
        ventry = {"path": clip["path"] + " (voice)", "recipe": "voice", "seconds": max(0.5, seconds - at),
                  "loop": False, "options": vopts, "where": clip["where"]}
        parts.append(soundtrack_piece(ventry, tmpdir, "voice", cache) + (at,))
    return parts


def render(lst, clip, out, font, size=None, fps=None, cache=None):
    size = size or lst["size"]
    fps = fps or lst["fps"]
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmpdir:
        inputs, vgraph, frames = build_video_graph(lst, clip, tmpdir, font, size, fps)
        try:
            sound = render_soundtrack(clip, tmpdir, cache)
        except make_sound.ListError as e:
            raise ClipError(str(e))
        n = inputs.count("-i")
        samples = round(clip["seconds"] * synth.SR)
        bed, bed_gain, _ = sound[0]
        inputs += ["-i", bed]
        agraph = "[%d:a]volume=%.4f,aformat=sample_rates=%d:channel_layouts=stereo[bed]" % (n, bed_gain, synth.SR)
        if len(sound) > 1:
            voice, voice_gain, at = sound[1]
            inputs += ["-i", voice]
            agraph += (";\n[%d:a]volume=%.4f,aformat=sample_rates=%d:channel_layouts=stereo,adelay=%d:all=1,"
                       "volume=1.4[vo]" % (n + 1, voice_gain, synth.SR, round(at * 1000)))
            # the music ducks under the spoken line
            agraph += ";\n[bed]volume=0.55[bedq];[bedq][vo]amix=inputs=2:normalize=0:duration=first[mixed]"
        else:
            agraph += ";\n[bed]anull[mixed]"
        agraph += ";\n[mixed]apad=whole_len=%d,atrim=end_sample=%d,alimiter=limit=0.9:level=0[aout]" % (samples,
                                                                                                       samples)
        graph_file = os.path.join(tmpdir, "graph.txt")
        with open(graph_file, "w", encoding="utf-8") as f:
            f.write(vgraph + ";\n" + agraph)
        tmp = out + ".part.mp4"
        cmd = (["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"] + inputs +
               ["-filter_complex_script", graph_file, "-map", "[vout]", "-map", "[aout]",
                "-r", str(fps), "-c:v", "libx264", "-preset", "veryfast", "-crf", "24", "-g", str(fps * 2),
                # No B-frames: the player's decoder then holds no frames back for reordering (~7 MB
                # less at 720×1280) and decodes ~15 % faster, for files ~3 % larger.
                "-bf", "0",
                "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "96k", "-ar", str(synth.SR), "-ac", "2",
                "-movflags", "+faststart", "-map_metadata", "-1", "-fflags", "+bitexact", "-f", "mp4", tmp])
        r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if r.returncode != 0:
            if os.path.exists(tmp):
                os.unlink(tmp)
            # ffmpeg names a broken input by its number; say which picture that is
            files = [inputs[i + 1] for i, v in enumerate(inputs) if v == "-i"]
            bad = re.search(r"stream #(\d+):", r.stderr)
            culprit = files[int(bad.group(1))] if bad and int(bad.group(1)) < len(files) else None
            if culprit and os.path.isfile(culprit) and not culprit.startswith(tmpdir):
                raise ClipError("%s: cannot draw '%s' for '%s':\n%s" % (clip["where"], culprit, clip["path"],
                                                                        r.stderr.strip()))
            raise ClipError("%s: ffmpeg failed for '%s':\n%s" % (clip["where"], clip["path"], r.stderr.strip()))
        os.replace(tmp, out)


def plan(lst, list_path, entry_dir):
    """One entry file per clip, rewritten only when its entry changed."""
    os.makedirs(entry_dir, exist_ok=True)
    for clip in lst["clips"]:
        one = {"size": lst["size"], "fps": lst["fps"], "clips": [clip["raw"]]}
        if lst["caption_top"] != 0.06:
            one["caption_top"] = lst["caption_top"]
        text = json.dumps(one, indent=1, sort_keys=True) + "\n"
        name = os.path.join(entry_dir, clip["path"].replace("/", "__") + ".json")
        make_sound.write_if_changed(name, text)
        deps = sorted({a["file"] for a in clip["actors"]} | ({clip["backdrop_file"]} if clip["backdrop_file"] else set()))
        print("%s|%s|%s" % (clip["path"], name, ",".join(deps)))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--list", required=True)
    ap.add_argument("--art-dir", action="append", default=[])
    ap.add_argument("--path")
    ap.add_argument("--out")
    ap.add_argument("--font", default=DEFAULT_FONT)
    ap.add_argument("--size", help="WxH, overrides the list's size")
    ap.add_argument("--fps", type=int, help="overrides the list's frame rate")
    ap.add_argument("--check", action="store_true")
    ap.add_argument("--plan", metavar="ENTRY_DIR")
    ap.add_argument("--cache", metavar="DIR", help="cache of rendered clips by a hash of their inputs")
    a = ap.parse_args()
    if not a.art_dir:
        ap.error("at least one --art-dir is needed")
    try:
        lst = read_list(a.list, a.art_dir)
        if a.check:
            print("%s: %d clips" % (a.list, len(lst["clips"])))
            return 0
        if a.plan:
            plan(lst, a.list, a.plan)
            return 0
        if not a.path or not a.out:
            ap.error("--path and --out are needed to render")
        if not os.path.isfile(a.font):
            raise ClipError("font '%s' not found" % a.font)
        size = None
        if a.size:
            try:
                size = [int(v) for v in a.size.lower().split("x")]
                assert len(size) == 2 and all(v > 0 and v % 2 == 0 for v in size)
            except (ValueError, AssertionError):
                ap.error("--size must be WxH with even numbers")
        for clip in lst["clips"]:
            if clip["path"] == a.path:
                files = sorted({x["file"] for x in clip["actors"]} | ({clip["backdrop_file"]} if clip["backdrop_file"]
                                                                      else set())) + [a.font]
                text = json.dumps([clip["raw"], lst["size"], lst["fps"], lst["caption_top"], size, a.fps],
                                  sort_keys=True)
                digest = media_cache.key(text, files, ["make_clip.py", "make_sound.py", "synth.py", "media_cache.py"])
                media_cache.produce(a.cache, digest, ".mp4", a.out,
                                    lambda out: render(lst, clip, out, a.font, size, a.fps, a.cache))
                return 0
        raise ClipError("%s: no clip '%s' in the list" % (a.list, a.path))
    except ClipError as e:
        print("make_clip: error: %s" % e, file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
