#!/usr/bin/env python3
"""Plays scenarios/video_chapter_shots.scenario with the real binary and checks what a player meets:
stage 1's clips, its answer panel and the right answer's mark, stage 2's wrong answer and the fail
panel, the revive's token and stage 2 again from its intro, and a picture for every shot."""
import json
import os
import subprocess
import sys
import tempfile

game, scenario = sys.argv[1], sys.argv[2]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


with tempfile.TemporaryDirectory() as work:
    run = subprocess.run([game, "--headless", "--data-dir", os.path.join(work, "store"), "--seed", "3",
                          "--scene", "GameScene", "--script", scenario, "--trace", "trace.jsonl"], cwd=work,
                         capture_output=True, text=True, timeout=300)
    check(run.returncode == 0, f"exit code {run.returncode}: {run.stderr[-2000:]}")
    events = [json.loads(line) for line in open(os.path.join(work, "trace.jsonl"))]
    plays = [e["clip"] for e in events if e["ev"] == "video" and e["op"] == "play"]
    check(plays[:6] == ["Videos/2_1_intro", "Videos/2_1_loop", "Videos/2_1_correct", "Videos/2_2_intro",
                        "Videos/2_2_loop", "Videos/2_2_wrong"], f"clips {plays}")
    check("Videos/panel_chapter_failed" in plays, "no chapter-failed clip")
    check(plays[-1] == "Videos/2_2_intro", f"the revive played {plays[-1]}")
    check(any(e["ev"] == "track" and e["token"] == "rv4k2m" for e in events), "no revive token tracked")
    check(any(e["ev"] == "active" and e["path"] == "/MainSceneCanvas/VideoFailedPanel" and e["on"] for e in events),
          "no fail panel")
    skips = [e for e in events if e["ev"] == "skip"]
    check(not skips, f"skipped commands {skips}")
    errors = [e["text"] for e in events if e["ev"] == "log" and e["level"] == "error"]
    check(not errors, f"errors {errors}")
    for name in ["loop_panel", "answer_mark", "fail_panel"]:
        path = os.path.join(work, name + ".png")
        check(os.path.exists(path) and os.path.getsize(path) > 10000, f"{name}.png missing or empty")
    if os.environ.get("BY_SHOTS_DIR"):
        os.makedirs(os.environ["BY_SHOTS_DIR"], exist_ok=True)
        for name in ["loop_panel", "answer_mark", "fail_panel"]:
            if os.path.exists(os.path.join(work, name + ".png")):
                os.replace(os.path.join(work, name + ".png"), os.path.join(os.environ["BY_SHOTS_DIR"], name + ".png"))

for f in failures:
    print("video chapter:", f, file=sys.stderr)
sys.exit(1 if failures else 0)
