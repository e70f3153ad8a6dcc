#!/usr/bin/env bash
# Starts MURALO on a virtual X server, saves a screenshot of its gallery and ends it.
# Usage: headless-screenshot.sh PROGRAM OUTPUT.png
set -euo pipefail
program=$1
output=$2

# The server chooses a free display and writes its number once it accepts connections.
number_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$number_file"' EXIT
for _ in $(seq 100); do grep -q . "$number_file" 2>/dev/null && break; sleep 0.1; done
display=":$(head -n 1 "$number_file")"
[ "$display" != ":" ] || { echo "The virtual X server did not start" >&2; exit 1; }

export DISPLAY=$display
"$program" &
app=$!
for _ in $(seq 100); do
  xdotool search --name "ＭＵＲＡＬＯ" >/dev/null 2>&1 && break
  sleep 0.1
done
sleep 1.5
xwd -root -silent | convert xwd:- "$output"
kill -TERM "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
echo "No display here: MURALO ran on a virtual X server; its screenshot is $(realpath "$output")"
