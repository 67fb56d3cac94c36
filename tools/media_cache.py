"""A cache of generated media outside the build tree, keyed by a hash of everything that goes into a
file: its entry, the pictures and fonts it draws, the generator scripts and the ffmpeg program's
file. A fresh build tree on the same machine then copies instead of rendering again.

The cache folder is given by the build (by default ${XDG_CACHE_HOME:-~/.cache}/boranyelli/media);
files are written under a temporary name and renamed, so parallel builds never see half a file.
"""

import hashlib
import os
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
_ffmpeg_version = None


def ffmpeg_version():
    """What identifies the ffmpeg program: its resolved path, size and time, which change with every
    install or upgrade of it (cheaper than running it, which every clip and sound would pay for)."""
    global _ffmpeg_version
    if _ffmpeg_version is None:
        found = shutil.which("ffmpeg")
        if not found:
            _ffmpeg_version = "no ffmpeg"
        else:
            real = os.path.realpath(found)
            st = os.stat(real)
            _ffmpeg_version = "%s %d %d" % (real, st.st_size, st.st_mtime_ns)
    return _ffmpeg_version


def key(text, files, scripts):
    h = hashlib.sha256()
    h.update(text.encode("utf-8"))
    h.update(ffmpeg_version().encode("utf-8"))
    for f in list(files) + [os.path.join(HERE, s) for s in scripts]:
        h.update(os.path.basename(f).encode("utf-8"))
        with open(f, "rb") as fh:
            h.update(fh.read())
    return h.hexdigest()


def produce(cache_dir, digest, ext, out, render):
    """Copies the cached file for `digest` to `out`, or calls render(out) and keeps a copy."""
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    if not cache_dir:
        render(out)
        return
    cached = os.path.join(cache_dir, digest[:2], digest + ext)
    if os.path.isfile(cached):
        tmp = out + ".copy"
        shutil.copyfile(cached, tmp)
        os.replace(tmp, out)
        return
    render(out)
    try:
        os.makedirs(os.path.dirname(cached), exist_ok=True)
        tmp = "%s.%d.part" % (cached, os.getpid())
        shutil.copyfile(out, tmp)
        os.replace(tmp, cached)
    except OSError:
        pass  # a cache that cannot be written only costs time
