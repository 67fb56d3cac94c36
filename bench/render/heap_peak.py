#!/usr/bin/env python3
"""The heap at its peak, split by who holds it: the game's own (with the libraries it calls: pictures,
sound, video decoding, fonts), the software GL library's own allocations, and the GL library's copies of
the textures the game uploads (a phone keeps those in its GPU's memory, not in the game's heap).

    heap_peak.py GAME SCENARIO     plays SCENARIO in a window under heaptrack (run it under xvfb-run
                                   when there is no display), with the sound written to /dev/null
    heap_peak.py --file DATA.zst   reads a heaptrack recording made before (--keep FILE keeps one made)

Prints, in MB of 10^6 bytes as heaptrack does, the heap at its peak and at the peak of the game's own part,
each split into the three and the game's own by area."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

# The software GL library and what it loads: its driver, dispatch and code generator.
GL_MODULES = ("/dri/", "libgallium", "libGL", "libEGL", "libgbm", "libglapi", "libLLVM")
# A texture the game makes or fills: what the GL library allocates under these holds its pixels.
TEXTURE_FUNCTIONS = ("Painter::texture_of", "Painter::upload", "Painter::stream_texture", "Painter::draw_yuv420",
                     "Painter::draw_rgba", "Painter::draw_text")
# The game's own part by area, the first match from the allocation up.
AREAS = (("video decoding", ("platform/video/",)), ("sound", ("platform/audio/", "Mix_")),
         ("pictures", ("platform/render/pictures", "IMG_")), ("text", ("fonts.cpp", "TTF_", "hb_", "Painter::draw_text", "measure_text")),
         ("content and scenes", ("platform/core/", "nlohmann")))


def record(game, scenario, work):
    env = dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE="/dev/null")
    out = os.path.join(work, "heap")
    cmd = ["heaptrack", "-o", out, os.path.abspath(game), "--data-dir", os.path.join(work, "store"), "--seed",
           "6", "--script", os.path.abspath(scenario), "--trace", os.path.join(work, "trace.jsonl")]
    done = subprocess.run(cmd, cwd=work, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if done.returncode != 0:
        sys.exit(f"heap_peak.py: the game under heaptrack exited with {done.returncode}")
    return os.path.join(work, next(f for f in os.listdir(work) if f.startswith("heap")))


def lines_of(data):
    if data.endswith(".zst"):
        reader = subprocess.Popen(["zstd", "-dc", data], stdout=subprocess.PIPE, text=True)
    elif data.endswith(".gz"):
        reader = subprocess.Popen(["gzip", "-dc", data], stdout=subprocess.PIPE, text=True)
    else:
        reader = subprocess.Popen(["cat", data], stdout=subprocess.PIPE, text=True)
    yield from reader.stdout
    reader.wait()


def analyse(data):
    strings = [""]
    ips = [None]  # (module, [function and file names])
    traces = [(0, 0)]  # (ip index, parent trace index)
    infos = []  # (size, trace index)
    events = []  # +info or -(info + 1), in order
    for line in lines_of(data):
        kind, _, rest = line.rstrip("\n").partition(" ")
        if kind == "s":
            strings.append(rest.partition(" ")[2])
        elif kind == "i":
            f = [int(x, 16) for x in rest.split()]
            ips.append((f[1], f[2::3] + f[3::3]))
        elif kind == "t":
            ip, parent = rest.split()
            traces.append((int(ip, 16), int(parent, 16)))
        elif kind == "a":
            size, trace = rest.split()
            infos.append((int(size, 16), int(trace, 16)))
        elif kind == "+":
            events.append(int(rest, 16))
        elif kind == "-":
            events.append(-int(rest, 16) - 1)
    part_of, area_of = {}, {}
    for trace in {t for _, t in infos}:
        modules, names = [], []
        t = trace
        while t:
            ip, t = traces[t]
            module, name_ids = ips[ip]
            modules.append(strings[module])
            names.append(" ".join(strings[k] for k in name_ids))
        if any(any(g in m for g in GL_MODULES) for m in modules):
            textures = any(any(f in n for f in TEXTURE_FUNCTIONS) for n in names)
            part_of[trace] = "GL textures" if textures else "GL own"
        else:
            part_of[trace] = "ours"
            area_of[trace] = next((a for n in names for a, keys in AREAS if any(k in n for k in keys)), "other")
    # The moment the whole heap peaks, and the moment the game's own part does (what a phone would see).
    total = ours = peak = peak_at = ours_peak = ours_at = 0
    for n, e in enumerate(events):
        size, trace = infos[e if e >= 0 else -e - 1]
        size = size if e >= 0 else -size
        total += size
        if part_of[trace] == "ours":
            ours += size
            if ours > ours_peak:
                ours_peak, ours_at = ours, n
        if total > peak:
            peak, peak_at = total, n
    return [split_at(events, infos, part_of, area_of, at) for at in (peak_at, ours_at)]


def split_at(events, infos, part_of, area_of, at):
    """The heap just after event `at`: its total, its parts and the game's own part by area."""
    parts, areas = {}, {}
    for e in events[: at + 1]:
        size, trace = infos[e if e >= 0 else -e - 1]
        size = size if e >= 0 else -size
        parts[part_of[trace]] = parts.get(part_of[trace], 0) + size
        if trace in area_of:
            areas[area_of[trace]] = areas.get(area_of[trace], 0) + size
    return sum(parts.values()), parts, areas


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game", nargs="?")
    parser.add_argument("scenario", nargs="?")
    parser.add_argument("--file", help="a heaptrack recording to read instead of playing")
    parser.add_argument("--keep", help="where to keep the recording made")
    args = parser.parse_args()
    mb = 1e-6  # as heaptrack prints it
    with tempfile.TemporaryDirectory() as work:
        if args.file:
            data = args.file
        elif args.game and args.scenario:
            data = record(args.game, args.scenario, work)
            if args.keep:
                shutil.copyfile(data, args.keep)
        else:
            parser.error("give GAME and SCENARIO, or --file")
        moments = analyse(data)
    for title, (total, parts, areas) in zip(("peak heap", "peak of ours"), moments):
        print(f"{title} {total * mb:.1f} MB: ours {parts.get('ours', 0) * mb:.1f}, GL own "
              f"{parts.get('GL own', 0) * mb:.1f}, GL textures {parts.get('GL textures', 0) * mb:.1f}; ours by area: "
              + ", ".join(f"{a} {s * mb:.1f}" for a, s in sorted(areas.items(), key=lambda x: -x[1])))


if __name__ == "__main__":
    main()
