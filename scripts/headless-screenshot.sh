#!/usr/bin/env bash
# Starts MURALO on a virtual X server, saves a screenshot of its gallery and ends it.
# Usage: headless-screenshot.sh PROGRAM OUTPUT.png
set -euo pipefail
program=$1
output=$2

display=""
for n in $(seq 90 120); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "No free X display number found" >&2; exit 1; }

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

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
