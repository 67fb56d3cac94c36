#!/usr/bin/env python3
"""The debug view: off by default, on with --debug-view, toggled by F3; a headless shot shows it (the frame
time band at the bottom left)."""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png import png_pixel  # noqa: E402

game = os.path.abspath(sys.argv[1])
failures = []
work = tempfile.mkdtemp(prefix="by-debug-")


def check(ok, what):
    if not ok:
        failures.append(what)


def shots(*args):
    with open(os.path.join(work, "s.scenario"), "w") as f:
        f.write("frames 30\nshot a.png\nkey f3\nframes 2\nshot b.png\n")
    run = subprocess.run([game, "--headless", "--chapter", "1", "--size", "270x480", *args, "--script", "s.scenario"],
                         cwd=work, capture_output=True, text=True, timeout=60)
    check(run.returncode == 0, f"{args}: exit {run.returncode}: {run.stderr[-800:]}")
    return [png_pixel(os.path.join(work, n), 2, 478) for n in ("a.png", "b.png")]


def darker(a, b):
    """The band darkens what is under it to about a third."""
    return sum(a) < sum(b) / 2


off_then_on = shots()
on_then_off = shots("--debug-view")
check(darker(off_then_on[1], off_then_on[0]), f"off by default, F3 turns it on: {off_then_on}")
check(darker(on_then_off[0], on_then_off[1]), f"--debug-view turns it on, F3 off: {on_then_off}")
shutil.rmtree(work, ignore_errors=True)
for f in failures:
    print("debug view:", f, file=sys.stderr)
sys.exit(1 if failures else 0)
