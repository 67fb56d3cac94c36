#!/usr/bin/env python3
"""Renders sounds of a sound list (content/media/sounds.tsv) to OGG Vorbis files with ffmpeg.

  make_sound.py --list sounds.tsv --path Sounds/PufSound --out build/content/Sounds/PufSound.ogg
  make_sound.py --list sounds.tsv --check          # parse every line and build every graph
  make_sound.py --list sounds.tsv --print-paths    # one resource path a line
  make_sound.py --list sounds.tsv --plan ENTRY_DIR  # for the build: one entry file per sound, rewritten
                                                   # only when its line changes; prints path|entry file
  ... --cache DIR   reuse a sound rendered before from the same line (tools/media_cache.py)

A line: resource path, recipe, seconds, loop (yes/no), options; tab-separated, '#' starts a comment.
"""

import argparse
import array
import math
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import media_cache  # noqa: E402
import synth  # noqa: E402


class ListError(Exception):
    pass


def read_list(path):
    entries = []
    seen = {}
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError as e:
        raise ListError("%s: cannot read: %s" % (path, e.strerror))
    for number, line in enumerate(lines, start=1):
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        where = "%s:%d" % (path, number)
        cols = line.split("\t")
        if len(cols) < 4:
            raise ListError("%s: expected 'path<TAB>recipe<TAB>seconds<TAB>loop[<TAB>options]', got %d column(s)"
                            % (where, len(cols)))
        res, recipe, seconds, loop = (c.strip() for c in cols[:4])
        options = cols[4].strip() if len(cols) > 4 else ""
        if not res or res.startswith("/") or ".." in res.split("/") or os.path.splitext(res)[1]:
            raise ListError("%s: resource path '%s' must be relative and without extension" % (where, res))
        if res in seen:
            raise ListError("%s: '%s' is already listed at line %d" % (where, res, seen[res]))
        seen[res] = number
        try:
            secs = float(seconds)
        except ValueError:
            raise ListError("%s: length '%s' is not a number of seconds" % (where, seconds))
        if loop not in ("yes", "no"):
            raise ListError("%s: loop must be 'yes' or 'no', got '%s'" % (where, loop))
        try:
            opts = synth.parse_options(options)
            synth.graph(recipe, secs, opts, loop == "yes")
        except synth.RecipeError as e:
            raise ListError("%s: %s" % (where, e))
        entries.append({"line": line, "path": res, "recipe": recipe, "seconds": secs, "loop": loop == "yes", "options": opts,
                        "where": where})
    return entries


# Loudness targets (RMS, dBFS): music sits under the effects; no peak goes above -1 dBFS.
TARGET_RMS_DB = {"music": -21.0}
DEFAULT_RMS_DB = -17.0
PEAK_LIMIT = 0.89


def level_gain(wav_path, target_db):
    """Gain that brings the rendered sound to the target RMS without clipping its peak."""
    with open(wav_path, "rb") as f:
        data = f.read()
    pos = data.find(b"data")
    if pos < 0:
        return 1.0
    samples = array.array("h")
    samples.frombytes(data[pos + 8:pos + 8 + ((len(data) - pos - 8) // 2) * 2])
    if sys.byteorder != "little":
        samples.byteswap()
    if not samples:
        return 1.0
    peak = max(max(samples), -min(samples)) / 32768.0
    rms = math.sqrt(math.fsum(v * v for v in samples) / len(samples)) / 32768.0
    if peak <= 0 or rms <= 0:
        return 1.0
    return min(10 ** (target_db / 20.0) / rms, PEAK_LIMIT / peak)


def run(cmd, entry):
    r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if r.returncode != 0:
        raise ListError("%s: ffmpeg failed for '%s':\n%s" % (entry["where"], entry["path"], r.stderr.strip()))


def target_db(entry):
    return float(entry["options"].get("level", TARGET_RMS_DB.get(entry["recipe"], DEFAULT_RMS_DB)))


def synthesise(entry, wav, ffmpeg="ffmpeg"):
    """Renders the entry's recipe to a 16-bit WAV file as it comes out of the graph, before levelling."""
    graph, channels = synth.graph(entry["recipe"], entry["seconds"], entry["options"], entry["loop"])
    with tempfile.TemporaryDirectory() as tmpdir:
        graph_file = os.path.join(tmpdir, "graph.txt")
        with open(graph_file, "w") as g:
            g.write(graph)
        tmp = wav + ".part.wav"
        try:
            run([ffmpeg, "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-filter_complex_script", graph_file,
                 "-map", "[out]", "-ac", str(channels), "-ar", str(synth.SR), "-c:a", "pcm_s16le",
                 "-fflags", "+bitexact", tmp], entry)
            os.replace(tmp, wav)
        finally:
            if os.path.exists(tmp):
                os.unlink(tmp)


def render(entry, out, ffmpeg="ffmpeg"):
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmpdir:
        wav = os.path.join(tmpdir, "raw.wav")
        synthesise(entry, wav, ffmpeg)
        gain = level_gain(wav, target_db(entry))
        tmp = out + ".part.ogg"
        try:
            run([ffmpeg, "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", wav, "-af", "volume=%.4f" % gain,
                 "-c:a", "libvorbis", "-q:a", "4", "-map_metadata", "-1", "-fflags", "+bitexact", tmp], entry)
            os.replace(tmp, out)
        finally:
            if os.path.exists(tmp):
                os.unlink(tmp)


def write_if_changed(name, text):
    """Writes `text` to `name` unless it already holds exactly that, so the build sees no change."""
    old = None
    if os.path.exists(name):
        with open(name, encoding="utf-8") as f:
            old = f.read()
    if old != text:
        with open(name, "w", encoding="utf-8") as f:
            f.write(text)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--list", required=True)
    ap.add_argument("--path", help="resource path of the sound to render")
    ap.add_argument("--out", help="output file")
    ap.add_argument("--check", action="store_true")
    ap.add_argument("--print-paths", action="store_true")
    ap.add_argument("--plan", metavar="ENTRY_DIR")
    ap.add_argument("--ffmpeg", default="ffmpeg")
    ap.add_argument("--cache", metavar="DIR", help="cache of rendered sounds by a hash of their inputs")
    a = ap.parse_args()
    try:
        entries = read_list(a.list)
        if a.check:
            print("%s: %d sounds" % (a.list, len(entries)))
            return 0
        if a.print_paths:
            for e in entries:
                print(e["path"])
            return 0
        if a.plan:
            os.makedirs(a.plan, exist_ok=True)
            for e in entries:
                name = os.path.join(a.plan, e["path"].replace("/", "__") + ".tsv")
                write_if_changed(name, e["line"] + "\n")
                print("%s|%s" % (e["path"], name))
            return 0
        if not a.path or not a.out:
            ap.error("--path and --out are needed to render")
        for e in entries:
            if e["path"] == a.path:
                digest = media_cache.key(e["line"], [], ["make_sound.py", "synth.py", "media_cache.py"])
                media_cache.produce(a.cache, digest, ".ogg", a.out, lambda out: render(e, out, a.ffmpeg))
                return 0
        raise ListError("%s: no sound '%s' in the list" % (a.list, a.path))
    except ListError as e:
        print("make_sound: error: %s" % e, file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
