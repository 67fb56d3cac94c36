#!/usr/bin/env python3
"""Configures and builds a copy of the source tree as a user who may write nowhere but the build folder
and the media cache: the source tree is read-only and, when run by root, the build runs as "nobody".
Then a chapter's answer text changes and the build runs again. Only the content part is configured (the
C++ modules are left out with BY_SKIP), so the test costs the content build alone.

usage: tree_test.py SOURCE_DIR MEDIA_CACHE_DIR
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

# Everything but tools/, content/ and the engine modules the content build runs (the clip facts tool
# reads each clip through the video module): every other module folder, whatever folders the game grows.
REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CONTENT_BUILD_MODULES = {"core", "audio", "video"}
SKIP = ";".join(
    sorted(set(os.listdir(os.path.join(REPO, "platform"))) - CONTENT_BUILD_MODULES)
    + ["game_" + g for g in sorted(os.listdir(os.path.join(REPO, "game")))]
    + ["app", "tests", "bench"])
CHAPTERS = "content/media/chapters.json"
PICTURE = "share/boranyelli/content/Choices/1/1-1/0.png"


def source_files(src):
    """The files a clone of the working tree holds: tracked ones and new ones not ignored."""
    try:
        out = subprocess.run(["git", "-C", src, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                             check=True, capture_output=True).stdout
        return [f for f in out.decode().split("\0") if f and os.path.isfile(os.path.join(src, f))]
    except (OSError, subprocess.CalledProcessError):
        files = []
        for root, dirs, names in os.walk(src):
            dirs[:] = [d for d in dirs if d != ".git" and not d.startswith("build")]
            files += [os.path.relpath(os.path.join(root, n), src) for n in names]
        return files


def copy_tree(src, dst):
    for f in source_files(src):
        os.makedirs(os.path.dirname(os.path.join(dst, f)), exist_ok=True)
        shutil.copy2(os.path.join(src, f), os.path.join(dst, f))


def set_writable(top, on):
    for root, dirs, names in os.walk(top):
        for p in [root] + [os.path.join(root, n) for n in names]:
            mode = os.lstat(p).st_mode
            os.chmod(p, (mode | 0o200) if on else (mode & ~0o222))


def listing(top):
    return sorted(os.path.relpath(os.path.join(r, n), top) for r, _, ns in os.walk(top) for n in ns)


class Builder:
    """Runs commands as the unprivileged builder."""

    def __init__(self, work):
        self.user = {}
        if os.geteuid() == 0:
            self.user = {"user": 65534, "group": 65534, "extra_groups": []}
        self.env = {k: v for k, v in os.environ.items() if not k.startswith(("CCACHE", "XDG_", "BY_"))}
        self.env["HOME"] = os.path.join(work, "home")
        self.env["TMPDIR"] = os.path.join(work, "tmp")

    def give(self, path):
        os.makedirs(path, exist_ok=True)
        if self.user:
            for root, dirs, names in os.walk(path):
                for p in [root] + [os.path.join(root, n) for n in names]:
                    os.lchown(p, self.user["user"], self.user["group"])

    def run(self, what, cmd):
        start = time.monotonic()
        r = subprocess.run(cmd, env=self.env, capture_output=True, text=True, **self.user)
        print("%s: %.1f s" % (what, time.monotonic() - start))
        if r.returncode != 0:
            sys.stdout.write(r.stdout[-4000:])
            sys.stdout.write(r.stderr[-4000:])
            sys.exit("%s failed (exit %d) as %s" % (what, r.returncode,
                                                     "nobody" if self.user else "this user"))


def main():
    src, cache = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="by-tree-")
    os.chmod(work, 0o755)
    tree = os.path.join(work, "src")
    try:
        copy_tree(src, tree)
        builder = Builder(work)
        for d in ("home", "tmp", "build", "cache"):
            if d == "cache" and os.path.isdir(cache):
                shutil.copytree(cache, os.path.join(work, d))
            builder.give(os.path.join(work, d))
        set_writable(tree, False)
        before = listing(tree)
        build = os.path.join(work, "build")
        jobs = os.environ.get("BY_TREE_JOBS", "2")
        # The modules it compiles serve only the clip facts tool, whose work is the video library's:
        # unoptimised and without debug information they compile in half the time.
        builder.run("configure", ["cmake", "-S", tree, "-B", build, "-DBY_SKIP=" + SKIP,
                                  "-DBY_MEDIA_CACHE=" + os.path.join(work, "cache"), "-DCMAKE_BUILD_TYPE=Debug",
                                  "-DCMAKE_C_FLAGS_DEBUG=-O0", "-DCMAKE_CXX_FLAGS_DEBUG=-O0"])
        builder.run("build", ["cmake", "--build", build, "-j" + jobs])
        picture = os.path.join(build, PICTURE)
        with open(picture, "rb") as f:
            old = f.read()

        chapters = os.path.join(tree, CHAPTERS)
        os.chmod(chapters, 0o644)
        with open(chapters, encoding="utf-8") as f:
            text = f.read()
        with open(chapters, "w", encoding="utf-8") as f:
            f.write(text.replace('"label": "', '"label": "Changed ', 1))
        os.chmod(chapters, 0o444)
        builder.run("build after a changed answer", ["cmake", "--build", build, "-j" + jobs])
        with open(picture, "rb") as f:
            if f.read() == old:
                sys.exit("the changed answer's picture %s was not made again" % PICTURE)
        if listing(tree) != before:
            sys.exit("the build wrote into the source tree")
    finally:
        set_writable(tree, True)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
