#!/usr/bin/env bash
# The game plays a clip in its window: under a virtual X server and a sound driver without a card (so
# the mixer really runs), the intro is shot 2 s in from the window and compared with a headless shot of
# the same moment; the window run must play the clip with its sound device open and log no error.
#
#   xvfb_video_check.sh BINARY CHECK_TOOL
set -euo pipefail
bin=$1 tool=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'wait 2\nshot %s\nquit\n' "$work/window.png" >"$work/window.scenario"
printf 'wait 2\nshot %s\nquit\n' "$work/headless.png" >"$work/headless.scenario"

SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 540x960x24" \
  "$bin" --scene Intro --size 540x960 --data-dir "$work/window-store" --script "$work/window.scenario" \
  --trace "$work/window.jsonl" >"$work/window.log" 2>&1 || { cat "$work/window.log" >&2; exit 1; }
"$bin" --headless --scene Intro --size 540x960 --data-dir "$work/headless-store" \
  --script "$work/headless.scenario" >"$work/headless.log" 2>&1 || { cat "$work/headless.log" >&2; exit 1; }

grep -q '"ev":"video","op":"play","clip":"Videos/intro"' "$work/window.jsonl" || {
  echo "the window run never played the intro" >&2; exit 1; }
if grep -q '"ev":"log","level":"error"' "$work/window.jsonl"; then
  echo "the window run logged errors:" >&2
  grep '"level":"error"' "$work/window.jsonl" >&2
  exit 1
fi
# The two runs' clocks differ by a few frames; what moves in them may differ, the rest must not.
"$tool" compare "$work/window.png" "$work/headless.png" 0.15
