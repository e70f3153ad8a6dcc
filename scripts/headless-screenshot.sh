#!/usr/bin/env bash
# Starts MURALO on a virtual X server with the 24-picture layout over thirty copies of its
# sample wallpapers (the README's picture), saves a screenshot of its window and ends it. Fails,
# with what the program printed, when it does not start or shows no window.
# Usage: headless-screenshot.sh PROGRAM OUTPUT.png [SAMPLES-DIRECTORY]
set -euo pipefail
program=$1
output=$2
samples=${3:-${MURALO_SAMPLES:-$(dirname "$program")/samples}}
ls "$samples"/*.BMP >/dev/null 2>&1 || { echo "No sample wallpapers in $samples" >&2; exit 1; }

work=$(mktemp -d)
xvfb=""
app=""
cleanup() {
  if [ -n "$app" ]; then kill -TERM "$app" 2>/dev/null || true; wait "$app" 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "$1" >&2
  [ -s "$work/muralo.log" ] && { echo "MURALO printed:" >&2; cat "$work/muralo.log" >&2; }
  exit 1
}

# Three copies of each sample under 8.3 names, A, B and C before the name: 30 pictures, so the
# first page of 24 is full and the scroll bar has a second page.
mkdir -p "$work/pics" "$work/windows"
for prefix in A B C; do
  for file in "$samples"/*.BMP; do
    base=$(basename "$file" .BMP)
    name="$prefix$base"
    cp "$file" "$work/pics/${name:0:8}.BMP"
  done
done
printf '[Environment]\r\nDataPath=C:%s\r\nImageValue= 4\r\n[WindowPosition]\r\nMainLeft= 0\r\nMainTop= 0\r\n' \
  "${work//\//\\}\\pics" >"$work/windows/MURALO.INI"

# The server chooses a free display and writes its number once it accepts connections.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do grep -q . "$work/display" 2>/dev/null && break; sleep 0.1; done
display=":$(head -n 1 "$work/display")"
[ "$display" != ":" ] || fail "The virtual X server did not start"

export DISPLAY=$display
MURALO_WINDIR="$work/windows" MURALO_DESKTOP=x11 "$program" >"$work/muralo.log" 2>&1 &
app=$!
window=""
for _ in $(seq 150); do
  if ! kill -0 "$app" 2>/dev/null; then
    status=0
    wait "$app" || status=$?
    app=""
    fail "MURALO ended at start (exit status $status)"
  fi
  window=$(xdotool search --name "ＭＵＲＡＬＯ" 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "MURALO showed no window"
# Until the thumbnails of the first page are drawn.
sleep 1.5
kill -0 "$app" 2>/dev/null || fail "MURALO ended before its screenshot"
xwd -id "$window" -silent | convert xwd:- "$output"
echo "No display here: MURALO ran on a virtual X server; its screenshot is $(realpath "$output")"
