#!/usr/bin/env bash
# Opens a game binary's window on a scene under a virtual X server (Xvfb) and checks from outside the
# game, with a screenshot of the X screen, that the window shows what a golden picture shows.
#
#   xvfb_window_check.sh BINARY SCENE GOLDEN.png CHECK_TOOL
#
# The binary is started as `BINARY --scene SCENE --size WxH`, WxH being the golden picture's size; the X
# screen has that size too, so the window (the output size fits) covers it exactly. Content comes from
# $BORANYELLI_CONTENT. CHECK_TOOL is render_check_tool from the build.
set -euo pipefail

if [ $# -ne 4 ]; then
  echo "usage: $0 BINARY SCENE GOLDEN.png CHECK_TOOL" >&2
  exit 2
fi
bin=$1 scene=$2 golden=$3 tool=$4
size=$("$tool" size "$golden")
work=$(mktemp -d)
xvfb_pid= game_pid=
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"

SDL_VIDEODRIVER=x11 "$bin" --scene "$scene" --size "$size" >"$work/game.log" 2>&1 &
game_pid=$!

kept=${TMPDIR:-/tmp}/by-xvfb-screen.png
for _ in $(seq 1 80); do
  sleep 0.25
  if ! kill -0 "$game_pid" 2>/dev/null; then
    echo "the game exited before its window showed the scene:" >&2
    cat "$work/game.log" >&2
    exit 1
  fi
  "$tool" xshot "$work/screen.png" >/dev/null || continue
  if result=$("$tool" compare "$work/screen.png" "$golden" 0.02); then
    echo "window shows the scene: $result"
    exit 0
  fi
done
cp "$work/screen.png" "$kept" 2>/dev/null || true
echo "the screen never matched $golden (last: $result); screenshot kept at $kept" >&2
cat "$work/game.log" >&2
exit 1
